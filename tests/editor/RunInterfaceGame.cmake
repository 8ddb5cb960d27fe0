# The game built through the editor interface (InterfaceGameTest) in the player: TESTS writes the project
# folder and the editor's report of its first scene into WORK, the folder is packed as the player's
# package (the project file as "project.tvp") and PLAYER must report the same scene.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{TVR_INTERFACE_GAME_OUT} "${WORK}")
execute_process(COMMAND "${TESTS}" --gtest_filter=InterfaceGameTest.*
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/expected.txt")
    message(FATAL_ERROR "building the game through the editor interface failed (${result}):\n${output}${errors}")
endif()

set(game "${WORK}/Harbour")
file(RENAME "${game}/Harbour.tvp" "${game}/project.tvp")
file(GLOB members RELATIVE "${game}" "${game}/*")
list(SORT members)
execute_process(COMMAND tar --format=ustar -cf "${WORK}/data.tvk" ${members} WORKING_DIRECTORY "${game}"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "packing the game failed:\n${errors}")
endif()

set(ENV{XDG_DATA_HOME} "${WORK}/data")
execute_process(COMMAND "${PLAYER}" --headless --frames 1 --report "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors TIMEOUT 240)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tavrel-player exited with ${result}:\n${report}${errors}")
endif()
file(READ "${WORK}/expected.txt" expected)
# The report's scene and object lines; anything the player prints before them is not compared.
string(FIND "${report}" "scene: " start)
if(start LESS 0)
    message(FATAL_ERROR "tavrel-player printed no report:\n${report}${errors}")
endif()
string(SUBSTRING "${report}" ${start} -1 report)
string(STRIP "${report}" report)
string(STRIP "${expected}" expected)
if(NOT report STREQUAL expected)
    message(FATAL_ERROR "the player shows another scene than the editor saved.\neditor:\n${expected}\nplayer:\n${report}")
endif()
message("${report}")
