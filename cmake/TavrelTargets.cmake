# Every source folder builds in two variants: the player build and the editor build (TVR_EDITOR_BUILD=1).
# TVR_VARIANTS narrows a build tree to one of them (the ThreadSanitizer tree builds the player only).
set(TVR_VARIANTS "player;editor" CACHE STRING "Variants to build: player, editor or both")
# tvr_add_library(core SOURCES a.cpp b.cpp PUBLIC_DEPS ... PRIVATE_DEPS ... LIBS ...)
#   creates tvr_core and tvr_core_editor. DEPS name other Tavrel folders (without the tvr_ prefix) and
#   are linked in the matching variant; LIBS are outside libraries linked as they are.
function(tvr_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    foreach(variant ${TVR_VARIANTS})
        if(variant STREQUAL "editor")
            set(target tvr_${name}_editor)
            set(suffix _editor)
        else()
            set(target tvr_${name})
            set(suffix "")
        endif()
        add_library(${target} STATIC ${ARG_SOURCES})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        if(variant STREQUAL "editor")
            target_compile_definitions(${target} PUBLIC TVR_EDITOR_BUILD=1)
        endif()
        foreach(dep ${ARG_PUBLIC_DEPS})
            target_link_libraries(${target} PUBLIC tvr_${dep}${suffix})
        endforeach()
        foreach(dep ${ARG_PRIVATE_DEPS})
            target_link_libraries(${target} PRIVATE tvr_${dep}${suffix})
        endforeach()
        target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    endforeach()
endfunction()

# tvr_add_tests(core SOURCES a_test.cpp ... DEPS core ... LIBS ...)
#   builds tvr_tests_core (player) and tvr_tests_core_editor. Each binary runs as TVR_TEST_SHARDS
#   processes (GoogleTest's own sharding), not one process per case: start-up and sanitizer set-up are
#   paid a handful of times per binary. CTest names the shards "player.core.1/4" … and labels them with
#   the variant and the folder, so `ctest -L editor` or `ctest -L core` picks a slice; GTEST_FILTER in the
#   environment narrows the cases inside every shard.
set(TVR_TEST_SHARDS 4 CACHE STRING "Processes each test binary is split into")
# Leaks inside Debian's libraries that tests reach on purpose (tests/lsan.supp says which and why).
set(TVR_LSAN_OPTIONS "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:intercept_tls_get_addr=0")
# For test programs whose code loads the HTTP library at run time (the update feed, network storage): that
# brings thirty-odd dependencies, and the leak checker of this compiler's sanitizer can misread the
# thread-local storage they bring, its tracer crashing at exit depending on the process's layout. Linked
# from the start, they are in place before any thread runs and the run-time load only finds them.
set(TVR_TEST_HTTP_PRELOAD "-Wl,--no-as-needed,-lcurl,--as-needed")

# Every test program reads GoogleTest through one precompiled header (tests/support's tvr_test_pch), not a
# header of its own each: some sixty copies of it cost minutes of build and gigabytes of a sanitizer tree.
function(tvr_use_test_pch target)
    target_precompile_headers(${target} REUSE_FROM tvr_test_pch)
endfunction()

function(tvr_add_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
    foreach(variant ${TVR_VARIANTS})
        if(variant STREQUAL "editor")
            set(target tvr_tests_${name}_editor)
            set(suffix _editor)
        else()
            set(target tvr_tests_${name})
            set(suffix "")
        endif()
        add_executable(${target} ${ARG_SOURCES})
        foreach(dep ${ARG_DEPS})
            target_link_libraries(${target} PRIVATE tvr_${dep}${suffix})
        endforeach()
        target_link_libraries(${target} PRIVATE tvr_test_support${suffix} ${ARG_LIBS} GTest::gtest GTest::gmock
                                                GTest::gtest_main Threads::Threads)
        tvr_use_test_pch(${target})
        target_compile_definitions(${target} PRIVATE TVR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
        math(EXPR last "${TVR_TEST_SHARDS} - 1")
        foreach(shard RANGE ${last})
            math(EXPR number "${shard} + 1")
            set(test ${variant}.${name}.${number}/${TVR_TEST_SHARDS})
            add_test(NAME ${test} COMMAND ${target} --gtest_brief=1)
            set_tests_properties(${test} PROPERTIES
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${TVR_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};${TVR_LSAN_OPTIONS}"
                LABELS "${variant};${name}" TIMEOUT 900)
        endforeach()
    endforeach()
endfunction()
