# For test scripts run with cmake -P: empties WORK and packs the sample game in SAMPLE into
# WORK/data.tvk as the demo does (tvr_pack_game).

# Packs the game in FOLDER into PACKAGE as the demo does (GNU tar, ustar, members by their names, the
# project file as "project.tvp").
function(tvr_pack_game folder package)
    file(GLOB members RELATIVE "${folder}" "${folder}/*")
    list(SORT members)
    execute_process(COMMAND tar --format=ustar -cf "${package}" -C "${folder}"
                            "--transform=s,^sample-game\\.tvp$,project.tvp," ${members}
                    RESULT_VARIABLE packed)
    if(NOT packed EQUAL 0)
        message(FATAL_ERROR "tar failed: ${packed}")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
tvr_pack_game("${SAMPLE}" "${WORK}/data.tvk")
# An exported game carries the built-in assets it uses under "__Internal/": the sample's text box uses
# the built-in font, which scripts/install-deps places in assets/internal.
set(internal_font "${CMAKE_CURRENT_LIST_DIR}/../assets/internal/KleeOne-SemiBold.ttf")
if(EXISTS "${internal_font}")
    execute_process(COMMAND tar --format=ustar --dereference -rf "${WORK}/data.tvk" -C "${CMAKE_CURRENT_LIST_DIR}/../assets/internal"
                            "--transform=s,^,__Internal/," KleeOne-SemiBold.ttf
                    RESULT_VARIABLE packed)
    if(NOT packed EQUAL 0)
        message(FATAL_ERROR "tar could not add the built-in font: ${packed}")
    endif()
endif()
