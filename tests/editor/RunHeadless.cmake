# tavrel-editor headless on the sample game: the start-up steps in order, the project loaded, 60 frames, exit 0;
# then a scene opened at start (named three ways), and paths outside the project refused.
#   cmake -DEDITOR=... -DSAMPLE=... -DWORK=... -P RunHeadless.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(COMMAND ${EDITOR} --headless --frames 60 ${SAMPLE}
                RESULT_VARIABLE status ERROR_VARIABLE log OUTPUT_VARIABLE out TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tavrel-editor exited with ${status}:\n${log}")
endif()
set(expected "DEBUG: Start-up: file system" "DEBUG: Start-up: crash reports" "DEBUG: Start-up: engine callbacks"
             "DEBUG: Start-up: engine instance" "DEBUG: Start-up: window" "DEBUG: Start-up: interface renderer"
             "DEBUG: Start-up: internal assets"
             "DEBUG: Start-up: local data tree" "DEBUG: Start-up: host hooks" "DEBUG: Start-up: show window"
             "DEBUG: Start-up: project" "INFO: Project ${SAMPLE}/sample-game.tvp: loaded")
set(from 0)
foreach(line ${expected})
    string(FIND "${log}" "${line}" at)
    if(at LESS from)
        message(FATAL_ERROR "missing or out of order: ${line}\n${log}")
    endif()
    set(from ${at})
endforeach()
string(FIND "${log}" "ERROR: " error)
if(NOT error EQUAL -1)
    message(FATAL_ERROR "an error was logged:\n${log}")
endif()
if(NOT EXISTS ${WORK}/config/tavrel/.sentry)
    message(FATAL_ERROR "no crash-report folder in the local data folder")
endif()

# A scene of the project by its path in the project, by an absolute path and by a path from the current folder.
get_filename_component(examples "${SAMPLE}" DIRECTORY)
foreach(given "Shore.sne" "${SAMPLE}/Shore.sne" "sample-game/Shore.sne")
    execute_process(COMMAND ${EDITOR} --headless --frames 5 --scene ${given} ${SAMPLE} WORKING_DIRECTORY ${examples}
                    RESULT_VARIABLE status ERROR_VARIABLE log OUTPUT_VARIABLE out TIMEOUT 120)
    string(FIND "${log}" "INFO: Scene Shore.sne: opened" opened)
    if(NOT status EQUAL 0 OR opened EQUAL -1)
        message(FATAL_ERROR "--scene ${given}: exit ${status}:\n${log}")
    endif()
endforeach()
# Files outside the project, and one that is not there, are refused with the reason.
foreach(row "../sample-playthrough.txt|outside the project folder" "/etc/passwd|outside the project folder"
            "Missing.sne|no such file in the project folder")
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 outside)
    list(GET row 1 reason)
    execute_process(COMMAND ${EDITOR} --headless --frames 600 --scene ${outside} ${SAMPLE}
                    RESULT_VARIABLE status ERROR_VARIABLE log OUTPUT_VARIABLE out TIMEOUT 120)
    string(FIND "${log}" "tavrel-editor: the scene \"${outside}\" was not opened: " refused)
    string(FIND "${log}" "${reason}" said)
    if(NOT status EQUAL 3 OR refused EQUAL -1 OR said EQUAL -1)
        message(FATAL_ERROR "--scene ${outside}: exit ${status}:\n${log}")
    endif()
endforeach()
