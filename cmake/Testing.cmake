find_package(GTest REQUIRED)

# tw_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [FIXED_PORTS] [LABELS x] [ENVIRONMENT K=V ...])
# One test executable per unit or window; registered with CTest as a whole so that
# a binary's cases share one process (and one event loop where they need it).
# FIXED_PORTS: the test binds the program's fixed ports (UDP 7871-7872, 7891-7894,
# the mailslot and name-service ports, TCP 7751). Such tests run one at a time:
# each binds its own 127.0.0.x address, but the name service's broadcast socket
# and any socket bound to every address would collide across tests. A window
# test that builds a send window opens them; one that builds its window with the
# fakes of tests/support does not.
function(tw_add_test name)
    cmake_parse_arguments(T "FIXED_PORTS" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest Threads::Threads)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TIMEOUT 300)
    if(T_FIXED_PORTS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK fixed_ports)
    endif()
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
endfunction()
