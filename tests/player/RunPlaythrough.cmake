# Plays the sample game's scripted playthrough (SCRIPT) in tavrel-player headless, on the sample game packed
# as the demo packs it, with a data folder of its own so that no earlier save is found. The player must
# exit 0 and write every screenshot the script names.
#
# A player without --script (scripted expectations) gets the script's input lines only, each wait for a
# scene replaced by a fixed allowance of frames, and the scene it ends in is read from its --report.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PackSample.cmake")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(shots "${WORK}/screenshots")
file(MAKE_DIRECTORY "${shots}")

file(STRINGS "${SCRIPT}" lines)
set(screenshots)
set(last_scene)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9]+ screenshot (.+)$")
        list(APPEND screenshots "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[0-9]+ wait-scene (.+)$")
        set(last_scene "${CMAKE_MATCH_1}")
    endif()
endforeach()

execute_process(COMMAND "${PLAYER}" --no-such-option RESULT_VARIABLE ignored OUTPUT_VARIABLE usage ERROR_VARIABLE usage)
string(FIND "${usage}" "--script" scripted)
if(NOT scripted EQUAL -1)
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
    return()
endif()

# Input lines only: frames count from the start of the run, a scene wait becomes an allowance.
set(allowance 400)
set(base 0)
set(previous 0)
set(input "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) wait-scene ")
        math(EXPR base "${base} + ${previous} + ${allowance}")
        set(previous 0)
    elseif(line MATCHES "^([0-9]+) (mouse-down|mouse-up|mouse-move|key-down|key-up) (.*)$")
        math(EXPR frame "${base} + ${CMAKE_MATCH_1}")
        set(previous ${CMAKE_MATCH_1})
        string(APPEND input "${frame} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}\n")
    elseif(line MATCHES "^([0-9]+) ")
        set(previous ${CMAKE_MATCH_1})
    endif()
endforeach()
file(WRITE "${WORK}/input.txt" "${input}")
execute_process(COMMAND "${PLAYER}" --headless --frames ${base} --input-script "${WORK}/input.txt" --screenshot
                        "${shots}/end.png" --report "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the playthrough failed: tavrel-player exited with ${result}")
endif()
string(FIND "${output}" "scene: ${last_scene}\n" at)
if(NOT at EQUAL 0 OR NOT EXISTS "${shots}/end.png")
    message(FATAL_ERROR "the playthrough did not end in ${last_scene}, or wrote no screenshot")
endif()
