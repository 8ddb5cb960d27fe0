# Runs tavrel-player headless on the sample game: it must draw the asked frames and write the last one as
# a PNG of the stage's size; packages it cannot use must end the run with exit code 3 and their message
# (and an empty scene report when one is asked for).
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PackSample.cmake")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
# What a player killed while saving left behind goes at the next start; the saves stay.
set(saves "${WORK}/data/tavrel-player")
file(WRITE "${saves}/The Lighthouse Keeper Slot 7.save.tmp-2147483646-0" "half a save")
file(WRITE "${saves}/The Lighthouse Keeper Slot 7.save" "a save")

execute_process(COMMAND "${PLAYER}" --headless --frames 3 --screenshot "${WORK}/shot.png" "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tavrel-player exited with ${result}")
endif()
if(EXISTS "${saves}/The Lighthouse Keeper Slot 7.save.tmp-2147483646-0" OR NOT EXISTS "${saves}/The Lighthouse Keeper Slot 7.save")
    message(FATAL_ERROR "the unfinished save was not removed, or the save was")
endif()
foreach(expected "Package set: true" "Project loaded: true" "Scene loaded: true" "Screenshot written:"
                 "Removed the unfinished save ${saves}/The Lighthouse Keeper Slot 7.save.tmp-2147483646-0")
    string(FIND "${errors}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the log lacks \"${expected}\"")
    endif()
endforeach()
# PNG: the IHDR chunk holds the width and the height as big-endian words at bytes 16 and 20.
file(READ "${WORK}/shot.png" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "00000500000002d0")
    message(FATAL_ERROR "the screenshot is not a 1280 x 720 PNG: ${header}")
endif()

file(WRITE "${WORK}/corrupt.tvk" "this is not a tar archive, only some text that is long enough to be read")
# A FIFO nothing writes to would hold a reader forever, a folder never ends: both are refused at once.
execute_process(COMMAND mkfifo "${WORK}/fifo.tvk" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "mkfifo failed: ${made}")
endif()
file(MAKE_DIRECTORY "${WORK}/folder.tvk")
foreach(case "missing.tvk|Initialize Unable to find a package at" "corrupt.tvk|Initialize Unable to Open Package!"
             "fifo.tvk|fifo.tvk is not a regular file" "folder.tvk|folder.tvk is not a regular file")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 expected)
    execute_process(COMMAND "${PLAYER}" --headless --frames 1 --report "${WORK}/${name}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
    string(FIND "${errors}" "${expected}" at)
    if(NOT result EQUAL 3 OR at EQUAL -1)
        message(FATAL_ERROR "${name} gave ${result}: ${errors}")
    endif()
    # The report still comes, and says there was no scene.
    if(NOT output STREQUAL "scene: -\nobjects: 0\n")
        message(FATAL_ERROR "${name} reported \"${output}\"")
    endif()
endforeach()

# Damaged game files: each is named with what is wrong. A start scene that cannot be used ends the run with
# exit code 3; a picture that cannot be used leaves the game running without it, and the headless run ends
# with exit code 7. A variant of the package replaces one member by appending a later one of the same name.
file(MAKE_DIRECTORY "${WORK}/variant")
string(RANDOM LENGTH 3000 RANDOM_SEED 65 noise)
file(WRITE "${WORK}/variant/noise" "${noise}")
file(SIZE "${SAMPLE}/Title.sne" titleSize)
math(EXPR half "${titleSize} / 2")
execute_process(COMMAND head -c ${half} "${SAMPLE}/Title.sne" OUTPUT_FILE "${WORK}/variant/half")
# A PNG whose header asks for 60000 x 60000 pixels.
execute_process(COMMAND printf "\\x89PNG\\r\\n\\x1a\\n\\0\\0\\0\\rIHDR\\0\\0\\xea\\x60\\0\\0\\xea\\x60\\x08\\x06\\0\\0\\0\\0\\0\\0\\0"
                OUTPUT_FILE "${WORK}/variant/huge")
foreach(case "noise|Title.sne|3|Scene Title.sne is damaged: it is not a scene file"
             "half|Title.sne|3|Scene Title.sne is damaged: it is cut short or corrupt"
             "noise|title-night.png|7|Loading of asset failed: title-night.png (damaged"
             "huge|title-night.png|7|Loading of asset failed: title-night.png (damaged")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 bytes)
    list(GET parts 1 member)
    list(GET parts 2 code)
    list(GET parts 3 expected)
    file(REMOVE_RECURSE "${WORK}/variant/member")
    file(MAKE_DIRECTORY "${WORK}/variant/member")
    file(COPY_FILE "${WORK}/variant/${bytes}" "${WORK}/variant/member/${member}")
    file(COPY_FILE "${WORK}/data.tvk" "${WORK}/variant.tvk")
    execute_process(COMMAND tar --format=ustar -rf "${WORK}/variant.tvk" -C "${WORK}/variant/member" "${member}"
                    RESULT_VARIABLE appended)
    execute_process(COMMAND "${PLAYER}" --headless --frames 5 "${WORK}/variant.tvk"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 120)
    string(FIND "${errors}" "${expected}" at)
    if(NOT appended EQUAL 0 OR NOT result EQUAL code OR at EQUAL -1)
        message(FATAL_ERROR "${member} as ${bytes} gave ${result} (expected ${code}): ${errors}")
    endif()
endforeach()
# The sample started in the keeper's room with a stray byte in its dialog script: one frame is over long before
# the script is read, and the run fails all the same, every time.
if(DEFINED MAKER)
    file(COPY "${SAMPLE}/" DESTINATION "${WORK}/keeper")
    execute_process(COMMAND "${MAKER}" "${WORK}/keeper" --start Lighthouse.sne RESULT_VARIABLE made OUTPUT_QUIET)
    if(NOT made EQUAL 0)
        message(FATAL_ERROR "the keeper's start could not be made: ${made}")
    endif()
    file(READ "${WORK}/keeper/Keeper.txt" script)
    string(ASCII 233 latin1)
    file(WRITE "${WORK}/keeper/Keeper.txt" "${script}${latin1}")
    tvr_pack_game("${WORK}/keeper" "${WORK}/keeper.tvk")
    foreach(run RANGE 1 4)
        execute_process(COMMAND "${PLAYER}" --headless --frames 1 "${WORK}/keeper.tvk"
                        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 120)
        string(FIND "${errors}" "Dialog script Keeper.txt is damaged" at)
        if(NOT result EQUAL 7 OR at EQUAL -1)
            message(FATAL_ERROR "run ${run} of the damaged dialog script gave ${result}: ${errors}")
        endif()
    endforeach()
endif()
# A package cut short anywhere says so by name, and the run fails: without its project or start scene
# (exit 3), or without the members after the cut, such as the font the texts use (exit 7).
file(SIZE "${WORK}/data.tvk" packageSize)
foreach(percent 10 50 90 99)
    math(EXPR keep "${packageSize} * ${percent} / 100")
    execute_process(COMMAND head -c ${keep} "${WORK}/data.tvk" OUTPUT_FILE "${WORK}/cut.tvk")
    execute_process(COMMAND "${PLAYER}" --headless --frames 5 "${WORK}/cut.tvk"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 120)
    string(FIND "${errors}" "Package ${WORK}/cut.tvk is damaged: it is cut short" at)
    if((NOT result EQUAL 3 AND NOT result EQUAL 7) OR at EQUAL -1)
        message(FATAL_ERROR "the package cut at ${percent} % gave ${result}: ${errors}")
    endif()
endforeach()

# In a window with no display to open it on, the player ends at once instead of running unseen: with no
# display named, with one that does not answer, and with a display driver named that finds none. SDL would
# otherwise fall back to a driver that shows nothing.
foreach(display "--unset=DISPLAY" "DISPLAY=:4711" "SDL_VIDEODRIVER=x11")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY --unset=DISPLAY ${display}
                            "${PLAYER}" "${WORK}/data.tvk"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
    string(FIND "${errors}" "Initialize Unable to open a window" at)
    if(NOT result EQUAL 1 OR at EQUAL -1)
        message(FATAL_ERROR "a window without a display (${display}) gave ${result}: ${errors}")
    endif()
endforeach()

execute_process(COMMAND "${PLAYER}" --frames x RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 2)
    message(FATAL_ERROR "a bad --frames gave ${result}")
endif()
