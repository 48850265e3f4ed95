# SPDX-FileCopyrightText: 2026 The Ashvault developers
# SPDX-License-Identifier: GPL-3.0-or-later

# One Qt Test executable per tst_*.cpp in a folder, linked to the given targets.
# The tests named in GUI_TESTS (file names without extension) also link GUI_LIBS; the
# others link no widgets, which keeps that code honestly GUI-free.
# Every test runs offscreen in a fresh temporary home (see tests/testmain.h).
function(ashvault_add_tests)
    cmake_parse_arguments(ARG "" "" "LIBS;GUI_TESTS;GUI_LIBS;EXTRA_SOURCES;LABELS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(src IN LISTS tests)
        get_filename_component(name ${src} NAME_WE)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
        string(REPLACE "/" "_" prefix "${rel}")
        set(target ${prefix}_${name})
        add_executable(${target} ${src} ${ARG_EXTRA_SOURCES})
        target_link_libraries(${target} PRIVATE ashvault_options ashvault_testsupport Qt6::Test ${ARG_LIBS})
        if(name IN_LIST ARG_GUI_TESTS)
            target_link_libraries(${target} PRIVATE ${ARG_GUI_LIBS})
        endif()
        # Its texts' plural forms, and the translated texts it checks, come from the catalogues.
        add_dependencies(${target} ashvault_translations)
        add_test(NAME ${rel}/${name} COMMAND ${target})
        set_tests_properties(${rel}/${name} PROPERTIES
            TIMEOUT 300
            LABELS "${ARG_LABELS}"
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASHVAULT_BUILD_DIR=${CMAKE_BINARY_DIR};ASHVAULT_TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-homes;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    endforeach()
endfunction()
