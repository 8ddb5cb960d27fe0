# Packs the sample game as the demo does (GNU tar, ustar, the project file as "project.tvp"), then runs
# tavrel-headless on the package, on the folder itself and on a package that does not exist.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PackSample.cmake")

foreach(input "${WORK}/data.tvk" "${SAMPLE}")
    execute_process(COMMAND "${HEADLESS}" --frames 90 --delta 0.0166667 --script "${SCRIPT}" --report "${input}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    message("${output}${errors}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "tavrel-headless on ${input} exited with ${result}")
    endif()
    # The package carries the built-in font under "__Internal/" (when scripts/install-deps placed it), and the
    # text boxes of both scenes use it: it must load from there.
    if(input STREQUAL "${WORK}/data.tvk" AND EXISTS "${internal_font}")
        string(FIND "${errors}" "Loading of asset failed: __Internal/" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "the built-in font in the package was not found: ${errors}")
        endif()
    endif()
    foreach(expected "frames run:      90" "\nscene: Shore.sne\n" "scene changes:   1 (0 failed)" "input events:    5"
                     "object \"Brass Key\" position -120.0000 -300.0000 rotation 0.0000 components RDIM OUTL DRAG"
                     "object \"Door\" position 470.0000 -95.0000 rotation 0.0000 components RDIM")
        string(FIND "${output}" "${expected}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the report of ${input} lacks \"${expected}\"")
        endif()
    endforeach()
endforeach()

execute_process(COMMAND "${HEADLESS}" --frames 1 "${WORK}/missing.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(FIND "${errors}" "cannot open the data package" at)
if(NOT result EQUAL 3 OR at EQUAL -1)
    message(FATAL_ERROR "a missing package gave ${result}: ${errors}")
endif()

# One Latin-1 "é" in the second line of the text database (the title's tagline): that line shows a mark in its
# place and every other text is there, in the folder's game as in the editor.
file(COPY "${SAMPLE}/" DESTINATION "${WORK}/latin1")
file(READ "${WORK}/latin1/Text Database.txt" texts)
string(ASCII 233 latin1)
string(REPLACE "short tale" "short t${latin1}le" texts "${texts}")
file(WRITE "${WORK}/latin1/Text Database.txt" "${texts}")
execute_process(COMMAND "${HEADLESS}" --frames 5 --report "${WORK}/latin1"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
foreach(expected "  text \"A short t�le of the sea at night\"\n" "  text \"Start\"\n")
    string(FIND "${output}" "${expected}" at)
    if(NOT result EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "the game with a stray byte lacks ${expected} (${result}):\n${output}${errors}")
    endif()
endforeach()
string(FIND "${errors}" "Text Database.txt is damaged: line 2 holds a byte" said)
if(said EQUAL -1)
    message(FATAL_ERROR "the stray byte was not said:\n${errors}")
endif()

# Straight to the keeper's room, with fewer frames than its files take to load on any machine: each frame
# waits for the loads under way, so the dialog starts in every run and every run reports the same. A dialog
# script with a stray byte is said every time too (the run no longer ends before it was read).
file(WRITE "${WORK}/keeper.script" "frame 1 load-scene Lighthouse.sne\n")
file(COPY "${SAMPLE}/" DESTINATION "${WORK}/keeper-damaged")
file(READ "${WORK}/keeper-damaged/Keeper.txt" keeper)
string(REPLACE ":: choices" ":: choices${latin1}" keeper "${keeper}")
file(WRITE "${WORK}/keeper-damaged/Keeper.txt" "${keeper}")
set(first_report "")
foreach(run RANGE 1 4)
    foreach(input "${SAMPLE}" "${WORK}/keeper-damaged")
        execute_process(COMMAND "${HEADLESS}" --frames 6 --script "${WORK}/keeper.script" --report "${input}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
        string(FIND "${output}" "object \"Dialog Text\" position 0.0000 -258.0000 rotation 0.0000 components TEXT\n  text \"<ref KeeperGreeting>\"\n" shown)
        if(NOT result EQUAL 0 OR shown EQUAL -1)
            message(FATAL_ERROR "run ${run} of ${input}: the keeper's dialog did not start (${result}):\n${output}${errors}")
        endif()
        if(input STREQUAL "${SAMPLE}")
            if(run EQUAL 1)
                set(first_report "${output}")
            elseif(NOT output STREQUAL first_report)
                message(FATAL_ERROR "run ${run} reported otherwise than run 1:\n${output}\nrun 1:\n${first_report}")
            endif()
        else()
            string(FIND "${errors}" "Dialog script Keeper.txt is damaged" said)
            if(said EQUAL -1)
                message(FATAL_ERROR "run ${run}: the damaged dialog script was not said:\n${errors}")
            endif()
        endif()
    endforeach()
endforeach()

# The sample with an export target whose own first scene is Lighthouse.sne: the folder and a package of the
# whole project still start on the project's first scene (the target's is its exported game's alone).
if(DEFINED OVERRIDE)
    file(COPY "${SAMPLE}/" DESTINATION "${WORK}/override")
    file(COPY_FILE "${OVERRIDE}" "${WORK}/override/sample-game.tvp")
    tvr_pack_game("${WORK}/override" "${WORK}/override.tvk")
    foreach(input "${WORK}/override" "${WORK}/override.tvk")
        execute_process(COMMAND "${HEADLESS}" --frames 2 --report "${input}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
        string(FIND "${output}" "\nscene: Title.sne\n" at)
        if(NOT result EQUAL 0 OR at EQUAL -1)
            message(FATAL_ERROR "${input} did not start on Title.sne (${result}):\n${output}${errors}")
        endif()
    endforeach()
endif()
