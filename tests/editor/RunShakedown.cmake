# tavrel-editor's capture mode on the sample game: exit 0, the log's lines in order, then CHECK compares the
# four pictures with the goldens.
#   cmake -DEDITOR=... -DCHECK=... -DSAMPLE=... -DWORK=... -P RunShakedown.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{SDL_AUDIODRIVER} dummy)
# The capture ends the process without the editor's shut-down: what is still held then is not a leak.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${EDITOR} --headless --shakedown-test ${SAMPLE} --shakedown-out ${WORK}/out
                RESULT_VARIABLE status ERROR_VARIABLE log OUTPUT_VARIABLE out TIMEOUT 240)
if(EXISTS ${WORK}/out/shakedown.log)
    file(READ ${WORK}/out/shakedown.log report)
else()
    set(report "(no shakedown.log)")
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tavrel-editor exited with ${status}:\n${report}\n${log}")
endif()
set(expected "[Shakedown] 4 scenes to capture; output: ${WORK}/out"
             "[Shakedown] Loading scene 1/4: ${SAMPLE}/Lamp Room.sne" "[Shakedown] Capture Lamp Room: 1280 x 720"
             "[Shakedown] Loading scene 4/4: ${SAMPLE}/Title.sne" "[Shakedown] Capture Title: 1280 x 720"
             "[Shakedown] Complete: 4 scenes captured")
set(from 0)
foreach(line ${expected})
    string(FIND "${report}" "${line}" at)
    if(at LESS from)
        message(FATAL_ERROR "missing or out of order: ${line}\n${report}")
    endif()
    set(from ${at})
endforeach()
set(ENV{TVR_SHAKEDOWN_OUT} ${WORK}/out)
execute_process(COMMAND ${CHECK} --gtest_filter=ShakedownProgramTest.*
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the pictures differ from the goldens:\n${out}${errors}")
endif()
