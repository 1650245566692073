# Test registration, one function for every test folder. Test names start with their area
# ("plugin.", "lanes.", "hosted.", "soak.", "render.", "benchmark."), and every test carries labels
# that say which runs take it (docs/DEVELOPING.md lists them):
#   fast      runs in seconds; the edit-build-test loop: ctest -L fast
#   slow      the long runs (threads hammering the processor for many seconds)
#   hosted    the built plug-in formats as hosts load and read them
#   asan      what scripts/sanitize.sh runs under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan      what scripts/sanitize.sh runs under ThreadSanitizer
#   package   what checks the binaries the Debian package ships
#
# corvane_add_test(<name> AREA <area> LABELS <label>...
#                  [SOURCES <file>...]        a GoogleTest program linked to the plug-in's shared code
#                  [TARGET]                   <name> is a GoogleTest program built elsewhere
#                  [COMMAND <command>...]     a command that passes when it exits with 0
#                  [FILTER <gtest filter>]    only these tests of the program (to label them apart)
#                  [EXTRA_ARGS <arg>...] [ENVIRONMENT <VAR=value>...])
if(CMAKE_CROSSCOMPILING)
    # No GoogleTest built for the target: compile Debian's sources (googletest) with the tests. The
    # tests are listed when ctest runs, through the emulator, rather than at build time.
    set(CORVANE_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for a cross-build")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory("${CORVANE_GOOGLETEST_DIR}" googletest EXCLUDE_FROM_ALL)
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

function(corvane_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TARGET" "AREA;FILTER" "LABELS;SOURCES;COMMAND;EXTRA_ARGS;ENVIRONMENT")

    if(NOT arg_AREA OR NOT arg_LABELS)
        message(FATAL_ERROR "corvane_add_test(${name}): every test needs an AREA and LABELS")
    endif()

    if(arg_COMMAND)
        add_test(NAME "${arg_AREA}.${name}" COMMAND ${arg_COMMAND})
        set_tests_properties("${arg_AREA}.${name}" PROPERTIES LABELS "${arg_LABELS}")
        if(arg_ENVIRONMENT)
            set_tests_properties("${arg_AREA}.${name}" PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
        endif()
        return()
    endif()

    if(arg_SOURCES)
        add_executable(${name} ${arg_SOURCES})
        target_link_libraries(${name} PRIVATE CorvaneMasteringTapeSaturator GTest::gtest GTest::gtest_main)
    elseif(NOT arg_TARGET)
        message(FATAL_ERROR "corvane_add_test(${name}): give SOURCES, TARGET or COMMAND")
    endif()

    set(filter)
    if(arg_FILTER)
        set(filter TEST_FILTER "${arg_FILTER}")
    endif()

    # A program may be registered twice with different filters: each registration lists its own tests,
    # named by its filter, not by its place among the folder's registrations: the list a build
    # discovered keeps its name when registrations are added or moved, and so keeps its labels.
    string(MD5 filter_key "${arg_FILTER}")
    string(SUBSTRING "${filter_key}" 0 8 filter_key)
    set(test_list "${name}_${filter_key}_tests")

    gtest_discover_tests(${name}
        TEST_PREFIX "${arg_AREA}."
        ${filter}
        EXTRA_ARGS ${arg_EXTRA_ARGS}
        TEST_LIST ${test_list}
        DISCOVERY_TIMEOUT 120)

    # Discovery hands a list inside PROPERTIES on as separate words, so the labels and the
    # environment are set by a script that ctest reads after the discovered tests.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${test_list}_properties.cmake")
    set(properties "LABELS [==[${arg_LABELS}]==]")
    if(arg_ENVIRONMENT)
        string(APPEND properties " ENVIRONMENT [==[${arg_ENVIRONMENT}]==]")
    endif()
    file(WRITE "${script}" "if(${test_list})\n  set_tests_properties(\${${test_list}} PROPERTIES ${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
