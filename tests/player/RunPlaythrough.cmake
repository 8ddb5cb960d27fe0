# Plays the sample game's scripted playthrough (SCRIPT) in tavrel-player headless, on the sample game packed
# as the demo packs it, with a data folder of its own so that no earlier save is found. The player must
# exit 0 (every check of the script held, every wait for a scene ended in time) and write every screenshot
# the script names.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PackSample.cmake")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(shots "${WORK}/screenshots")
file(MAKE_DIRECTORY "${shots}")

file(STRINGS "${SCRIPT}" lines)
set(screenshots)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9]+ screenshot (.+)$")
        list(APPEND screenshots "${CMAKE_MATCH_1}")
    endif()
endforeach()

execute_process(COMMAND "${PLAYER}" --headless --script "${SCRIPT}" --screenshots "${shots}" "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the playthrough failed: tavrel-player exited with ${result}")
endif()
foreach(name IN LISTS screenshots)
    if(NOT EXISTS "${shots}/${name}")
        message(FATAL_ERROR "the playthrough wrote no screenshot ${name}")
    endif()
endforeach()
