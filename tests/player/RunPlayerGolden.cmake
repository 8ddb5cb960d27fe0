# Writes a player scene case's package with its scene tool (see cmake/PlayerSceneTests.cmake), runs
# tavrel-player headless on it with --screenshot and compares the screenshot with the golden PNG through
# ImageMagick: at most LIMIT pixels may differ by more than FUZZ. TVR_UPDATE_GOLDENS=1 rewrites the golden.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{XDG_DATA_HOME} "${WORK}/data")

execute_process(COMMAND "${TOOL}" write "${CASE}" "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "writing the package of ${CASE} failed (${result}):\n${output}${errors}")
endif()
execute_process(COMMAND "${PLAYER}" --headless --frames ${FRAMES} --screenshot "${WORK}/actual.png" "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 240)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/actual.png")
    message(FATAL_ERROR "tavrel-player exited with ${result}:\n${output}${errors}")
endif()

if("$ENV{TVR_UPDATE_GOLDENS}" STREQUAL "1")
    file(COPY_FILE "${WORK}/actual.png" "${GOLDEN}")
    message("rewrote ${GOLDEN}")
    return()
endif()
execute_process(COMMAND compare -metric AE -fuzz ${FUZZ} "${GOLDEN}" "${WORK}/actual.png" "${WORK}/difference.png"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE differing)
# compare: 0 alike, 1 different (the count says by how much), anything else an error (sizes differ, …).
if(result GREATER 1 OR NOT differing MATCHES "^[0-9]+")
    message(FATAL_ERROR "compare failed (${result}): ${differing}; the screenshot is ${WORK}/actual.png")
endif()
string(REGEX MATCH "^[0-9]+" differing "${differing}")
if(differing GREATER ${LIMIT})
    message(FATAL_ERROR "${differing} pixels differ from ${GOLDEN} (at most ${LIMIT}): see ${WORK}/actual.png "
                        "and ${WORK}/difference.png")
endif()
message("${differing} pixels differ from the golden (at most ${LIMIT})")
