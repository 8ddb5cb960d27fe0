# tvr_run_playthrough(NAME program [WORKING_DIRECTORY dir] [ARGS extra...]): plays the scripted playthrough
# SCRIPT headless in the program, with the data folder WORK/data of its own (no earlier save is found) and
# its screenshots in WORK/screenshots. The program must exit 0 (every check of the script held, every wait
# for a scene ended in time) and write every screenshot the script names; NAME says who failed.
function(tvr_run_playthrough program)
    cmake_parse_arguments(ARG "" "NAME;WORKING_DIRECTORY" "ARGS" ${ARGN})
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
    if(NOT ARG_WORKING_DIRECTORY)
        set(ARG_WORKING_DIRECTORY "${WORK}")
    endif()
    execute_process(COMMAND "${program}" --headless --script "${SCRIPT}" --screenshots "${shots}" ${ARG_ARGS}
                    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    message("${output}${errors}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the playthrough failed: ${ARG_NAME} exited with ${result}")
    endif()
    foreach(name IN LISTS screenshots)
        if(NOT EXISTS "${shots}/${name}")
            message(FATAL_ERROR "the playthrough wrote no screenshot ${name}")
        endif()
    endforeach()
endfunction()
