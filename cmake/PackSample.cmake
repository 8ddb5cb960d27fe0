# For test scripts run with cmake -P: empties WORK and packs the sample game in SAMPLE into
# WORK/data.tvk as the demo does (GNU tar, ustar, members by their names, the project file as
# "project.tvp").
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB members RELATIVE "${SAMPLE}" "${SAMPLE}/*")
list(SORT members)
execute_process(COMMAND tar --format=ustar -cf "${WORK}/data.tvk" -C "${SAMPLE}"
                        "--transform=s,^sample-game\\.tvp$,project.tvp," ${members}
                RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
    message(FATAL_ERROR "tar failed: ${packed}")
endif()
