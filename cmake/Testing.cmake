find_package(GTest REQUIRED)

# Tests that bind the program's fixed ports (UDP 7871-7872, 7891-7894, the
# mailslot and name-service ports, TCP 7751) each run in a network namespace of
# their own, with only a loopback link, so any number of them run side by side.
# Where namespaces cannot be made (no unshare, user namespaces switched off),
# they fall back to running one at a time under a CTest resource lock.
execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tests/support/in-own-netns true
    RESULT_VARIABLE tw_netns_result
    OUTPUT_QUIET ERROR_QUIET)
if(tw_netns_result EQUAL 0)
    set(TW_TEST_NETNS ON)
else()
    set(TW_TEST_NETNS OFF)
    message(STATUS "No network namespace can be made here: the tests that bind "
                   "the fixed ports will run one at a time")
endif()

# tw_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [FIXED_PORTS] [LABELS x] [ENVIRONMENT K=V ...])
# One test executable per unit or window; registered with CTest as a whole so that
# a binary's cases share one process (and one event loop where they need it).
# FIXED_PORTS: the test binds the program's fixed ports. A window test binds
# them only where it opens the send window's messenger on purpose to exchange
# real datagrams (tests/ui/SendWindowFixture.h); a send window over a messenger
# never opened, or a window built with the fakes of tests/support, binds none. Each binds its own 127.0.0.x address, but the name
# service's broadcast socket and any socket bound to every address would collide
# between two such tests in one network namespace, so each gets its own (above).
function(tw_add_test name)
    cmake_parse_arguments(T "FIXED_PORTS" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest Threads::Threads)
    if(T_FIXED_PORTS AND TW_TEST_NETNS)
        add_test(NAME ${name}
                 COMMAND ${PROJECT_SOURCE_DIR}/tests/support/in-own-netns $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TIMEOUT 300)
    if(T_FIXED_PORTS AND NOT TW_TEST_NETNS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK fixed_ports)
    endif()
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    # Run by hand, a test of the fixed ports says what it needs
    # (tests/support/FixedPortsNotice.cpp); CTest tells it that it runs it.
    if(T_FIXED_PORTS)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/FixedPortsNotice.cpp)
        list(JOIN T_ENVIRONMENT " " environment_text)
        target_compile_definitions(${name} PRIVATE TW_TEST_NAME="${name}"
                                                   TW_TEST_ENVIRONMENT="${environment_text}")
        list(APPEND T_ENVIRONMENT TW_TEST_UNDER_CTEST=1)
    endif()
    if(T_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
endfunction()
