# The sample game exported from the editor as a Linux game (ExportTest, with the editor's own player build in
# PLAYERS), then started from its folder: the exported program plays the sample playthrough (SCRIPT) headless
# and must exit 0 with every screenshot the script names written.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/exports")
set(ENV{TVR_EXPORT_OUT} "${WORK}/exports")
set(ENV{TVR_EXPORT_PLAYERS} "${PLAYERS}")
# The tests that play the games they export (a target's own first scene, a stray byte in the texts) run with the
# same player build.
execute_process(COMMAND "${TESTS}"
                        --gtest_filter=ExportTest.ALinuxGame*:ExportTest.AnExportedGameStarts*:ExportTest.AStrayByte*
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(game "${WORK}/exports/The Lighthouse Keeper")
if(NOT result EQUAL 0 OR NOT EXISTS "${game}/The Lighthouse Keeper")
    message(FATAL_ERROR "exporting the game failed (${result}):\n${output}${errors}")
endif()

# No package argument: the game finds its own package in Assets/ beside the program.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Playthrough.cmake")
tvr_run_playthrough("${game}/The Lighthouse Keeper" NAME "the exported game")
# The copied player takes room; the game has been checked.
file(REMOVE_RECURSE "${WORK}/exports")
