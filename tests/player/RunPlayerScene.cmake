# One player scene test (see cmake/PlayerSceneTests.cmake): TOOL writes the package of CASE, PLAYER runs it
# RUNS times for FRAMES frames with --report, the reports must agree, match every regex of the EXPECT file,
# and pass the case's own check. FRAMES "script" runs the case's script to its end instead, with its
# screenshots in WORK/shots: each of SHOTS must be written, the player must exit with EXIT (default 0) and its
# errors must match every regex of the ERRORS file.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{XDG_DATA_HOME} "${WORK}/data")

execute_process(COMMAND "${TOOL}" write "${CASE}" "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "writing the package of ${CASE} failed (${result}):\n${output}${errors}")
endif()

# A case with scripted input has its events beside the package.
set(input)
if(EXISTS "${WORK}/input.txt")
    # A folder the player has to make.
    set(input --script "${WORK}/input.txt" --screenshots "${WORK}/shots")
endif()
set(count --frames ${FRAMES})
if(FRAMES STREQUAL "script")
    set(count)
endif()
if(NOT EXIT)
    set(EXIT 0)
endif()

foreach(run RANGE 1 ${RUNS})
    set(shot)
    if(GOLDEN AND run EQUAL 1)
        set(shot --screenshot "${WORK}/shot.png")
    endif()
    execute_process(COMMAND "${PLAYER}" --headless ${count} --report ${shot} ${input} "${WORK}/data.tvk"
                    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors TIMEOUT 240)
    file(WRITE "${WORK}/report-${run}.txt" "${report}")
    if(NOT result EQUAL EXIT)
        message(FATAL_ERROR "tavrel-player exited with ${result} on run ${run}:\n${report}${errors}")
    endif()
    if(run EQUAL 1)
        message("${report}")
        set(first "${report}")
    elseif(NOT report STREQUAL first)
        message(FATAL_ERROR "run ${run} reported otherwise than run 1:\n${report}")
    endif()
endforeach()

string(REPLACE "," ";" SHOTS "${SHOTS}")
foreach(name IN LISTS SHOTS)
    if(NOT EXISTS "${WORK}/shots/${name}")
        message(FATAL_ERROR "the script's screenshot ${name} was not written:\n${errors}")
    endif()
endforeach()
if(ERRORS)
    file(STRINGS "${ERRORS}" patterns)
    foreach(pattern IN LISTS patterns)
        if(NOT pattern STREQUAL "" AND NOT errors MATCHES "${pattern}")
            message(FATAL_ERROR "the errors lack a match for \"${pattern}\":\n${errors}")
        endif()
    endforeach()
endif()

file(STRINGS "${EXPECT}" patterns)
foreach(pattern IN LISTS patterns)
    if(pattern STREQUAL "")
        continue()
    endif()
    if(NOT first MATCHES "${pattern}")
        message(FATAL_ERROR "the report lacks a match for \"${pattern}\"")
    endif()
endforeach()

execute_process(COMMAND "${TOOL}" check "${CASE}" "${WORK}/report-1.txt"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check of ${CASE} failed:\n${output}${errors}")
endif()

if(GOLDEN)
    if("$ENV{TVR_UPDATE_GOLDENS}" STREQUAL "1")
        file(COPY_FILE "${WORK}/shot.png" "${GOLDEN}")
    endif()
    if(NOT FUZZ)
        set(FUZZ 2)
    endif()
    if(NOT MAX_DIFF)
        set(MAX_DIFF 0)
    endif()
    find_program(COMPARE compare REQUIRED)
    # compare writes the count of differing pixels to stderr and exits 1 when there are any.
    execute_process(COMMAND "${COMPARE}" -metric AE -fuzz ${FUZZ}% "${GOLDEN}" "${WORK}/shot.png" "${WORK}/diff.png"
                    RESULT_VARIABLE result ERROR_VARIABLE differing)
    string(STRIP "${differing}" differing)
    if(result GREATER 1 OR NOT differing MATCHES "^[0-9]+$" OR differing GREATER MAX_DIFF)
        message(FATAL_ERROR "the screenshot differs from ${GOLDEN} in ${differing} pixels (see ${WORK}/diff.png)")
    endif()
endif()
