# Scenes run in the real tavrel-player from ctest (cases: tests/support/PlayerSceneCase.h).
#
# tvr_add_player_scenes(<tool> SOURCES Cases.cpp ...)
#   builds the scene tool <tool> from the shared tool main and the case files (player build only).
# tvr_add_player_scene_test(<case> TOOL <tool> FRAMES <n>|script [RUNS <r>] [EXPECT <regex> ...]
#                           [EXIT <code>] [SHOTS <file> ...] [ERRORS <regex> ...])
#   adds the test player.program.scene-<case>: the tool writes the case's package, tavrel-player runs it
#   `--headless --frames <n> --report` <r> times (default 1; the reports of all runs must be the same),
#   every EXPECT regex must match the report, and the case's own check must pass. FRAMES script plays the
#   case's script to its end: the player must exit with EXIT (default 0), write each of SHOTS and print
#   errors matching every ERRORS regex.
set(TVR_PLAYER_SCENE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../tests/player/RunPlayerScene.cmake")

function(tvr_add_player_scenes tool)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    if(NOT "player" IN_LIST TVR_VARIANTS)
        return()
    endif()
    add_executable(${tool} ${PROJECT_SOURCE_DIR}/tests/player/PlayerSceneTool.cpp ${ARG_SOURCES})
    target_link_libraries(${tool} PRIVATE tvr_test_support tvr_setup tvr_processors tvr_components tvr_actions
                                          tvr_scene tvr_game tvr_data tvr_assets tvr_render tvr_app tvr_core
                                          Threads::Threads)
endfunction()

function(tvr_add_player_scene_test name)
    cmake_parse_arguments(ARG "" "TOOL;FRAMES;RUNS;GOLDEN;FUZZ;MAX_DIFF;EXIT" "EXPECT;SHOTS;ERRORS" ${ARGN})
    if(NOT TARGET ${ARG_TOOL} OR NOT TARGET tavrel-player)
        return()
    endif()
    if(NOT ARG_RUNS)
        set(ARG_RUNS 1)
    endif()
    # One regex per line in a file, which keeps them out of the test's command line and its quoting.
    set(expect "${CMAKE_CURRENT_BINARY_DIR}/player-scene-${name}.expect")
    string(REPLACE ";" "\n" lines "${ARG_EXPECT}")
    file(WRITE "${expect}" "${lines}\n")
    set(errors "${CMAKE_CURRENT_BINARY_DIR}/player-scene-${name}.errors")
    string(REPLACE ";" "\n" lines "${ARG_ERRORS}")
    file(WRITE "${errors}" "${lines}\n")
    # Commas between the names: a semicolon would split the test's argument.
    string(REPLACE ";" "," shots "${ARG_SHOTS}")
    add_test(NAME player.program.scene-${name}
             COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${ARG_TOOL}> -DPLAYER=$<TARGET_FILE:tavrel-player>
                     -DCASE=${name} -DFRAMES=${ARG_FRAMES} -DRUNS=${ARG_RUNS} -DEXPECT=${expect}
                     -DGOLDEN=${ARG_GOLDEN} -DFUZZ=${ARG_FUZZ} -DMAX_DIFF=${ARG_MAX_DIFF} -DEXIT=${ARG_EXIT}
                     -DSHOTS=${shots} -DERRORS=${errors}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/player-scene-${name} -P ${TVR_PLAYER_SCENE_SCRIPT})
    set_tests_properties(player.program.scene-${name} PROPERTIES LABELS "player;program" TIMEOUT 300)
endfunction()
