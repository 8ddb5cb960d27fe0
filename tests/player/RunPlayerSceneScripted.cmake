# One scripted player scene test: TOOL writes the package of CASE, the headless host runs it for FRAMES
# frames of 1/60 s with the input of SCRIPT and --report, and the case's own check reads the report.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{XDG_DATA_HOME} "${WORK}/data")

execute_process(COMMAND "${TOOL}" write "${CASE}" "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "writing the package of ${CASE} failed (${result}):\n${output}${errors}")
endif()

execute_process(COMMAND "${HEADLESS}" --frames ${FRAMES} --delta 0.0166667 --script "${SCRIPT}" --report
                        "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors TIMEOUT 240)
file(WRITE "${WORK}/report.txt" "${report}")
message("${report}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tavrel-headless exited with ${result}")
endif()

execute_process(COMMAND "${TOOL}" check "${CASE}" "${WORK}/report.txt"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check of ${CASE} failed:\n${output}${errors}")
endif()
