# The sample game exported from the editor as a Linux game (ExportTest, with the editor's own player build in
# PLAYERS), then started from its folder: the exported program plays the sample playthrough (SCRIPT) headless
# and must exit 0 with every screenshot the script names written.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/exports")
set(ENV{TVR_EXPORT_OUT} "${WORK}/exports")
set(ENV{TVR_EXPORT_PLAYERS} "${PLAYERS}")
execute_process(COMMAND "${TESTS}" --gtest_filter=ExportTest.ALinuxGame*
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(game "${WORK}/exports/The Lighthouse Keeper")
if(NOT result EQUAL 0 OR NOT EXISTS "${game}/The Lighthouse Keeper")
    message(FATAL_ERROR "exporting the game failed (${result}):\n${output}${errors}")
endif()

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
# No package argument: the game finds its own package in Assets/ beside the program.
execute_process(COMMAND "${game}/The Lighthouse Keeper" --headless --script "${SCRIPT}" --screenshots "${shots}"
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the exported game failed the playthrough: it exited with ${result}")
endif()
foreach(name IN LISTS screenshots)
    if(NOT EXISTS "${shots}/${name}")
        message(FATAL_ERROR "the playthrough wrote no screenshot ${name}")
    endif()
endforeach()
# The copied player takes room; the game has been checked.
file(REMOVE_RECURSE "${WORK}/exports")
