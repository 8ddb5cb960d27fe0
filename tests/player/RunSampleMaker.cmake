# Runs tavrel-make-sample (MAKER) into an empty folder that holds only the committed game's pictures (the
# scenes read their sizes), and checks that every file it writes (project, scenes, text databases, the
# waves' flipbook) is byte for byte the committed one in SAMPLE: the committed game cannot drift from its
# maker.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB pictures "${SAMPLE}/*.png")
file(COPY ${pictures} DESTINATION "${WORK}")
execute_process(COMMAND "${MAKER}" "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tavrel-make-sample exited with ${result}: ${output}${errors}")
endif()
file(GLOB written RELATIVE "${WORK}" "${WORK}/*.sne" "${WORK}/*.txt" "${WORK}/*.tvp" "${WORK}/*.flip")
list(LENGTH written count)
if(count LESS 8)
    message(FATAL_ERROR "tavrel-make-sample wrote only ${written}")
endif()
foreach(name IN LISTS written)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}" "${SAMPLE}/${name}"
                    RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        message(FATAL_ERROR "\"${name}\" differs from the committed game: run scripts/make-sample and commit")
    endif()
endforeach()
# A folder without the pictures: the maker says which is missing and fails.
file(REMOVE_RECURSE "${WORK}/bare")
execute_process(COMMAND "${MAKER}" "${WORK}/bare" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(FIND "${errors}" "the picture \"title-night.png\" is missing" at)
if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "a folder without pictures gave ${result}: ${errors}")
endif()
