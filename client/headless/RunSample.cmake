# Packs the sample game as the demo does (GNU tar, ustar, the project file as "project.tvp"), then runs
# tavrel-headless on the package, on the folder itself and on a package that does not exist.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PackSample.cmake")

foreach(input "${WORK}/data.tvk" "${SAMPLE}")
    execute_process(COMMAND "${HEADLESS}" --frames 90 --delta 0.0166667 --script "${SCRIPT}" --report "${input}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    message("${output}${errors}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "tavrel-headless on ${input} exited with ${result}")
    endif()
    # The package carries the built-in font under "__Internal/" (when scripts/install-deps placed it), and the
    # text boxes of both scenes use it: it must load from there.
    if(input STREQUAL "${WORK}/data.tvk" AND EXISTS "${internal_font}")
        string(FIND "${errors}" "Loading of asset failed: __Internal/" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "the built-in font in the package was not found: ${errors}")
        endif()
    endif()
    foreach(expected "frames run:      90" "\nscene: Shore.sne\n" "scene changes:   1 (0 failed)" "input events:    5"
                     "object \"Brass Key\" position -120.0000 -300.0000 rotation 0.0000 components RDIM OUTL DRAG"
                     "object \"Door\" position 470.0000 -95.0000 rotation 0.0000 components RDIM")
        string(FIND "${output}" "${expected}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the report of ${input} lacks \"${expected}\"")
        endif()
    endforeach()
endforeach()

execute_process(COMMAND "${HEADLESS}" --frames 1 "${WORK}/missing.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(FIND "${errors}" "cannot open the data package" at)
if(NOT result EQUAL 3 OR at EQUAL -1)
    message(FATAL_ERROR "a missing package gave ${result}: ${errors}")
endif()
