# Mailslots, the LAN name service, and texts by computer name between processes.
# Tests bind the mailslot and name-service ports (7885, 7886) on 127.0.0.20-29,
# one address range per executable; the test between processes uses 127.0.0.2
# and 127.0.0.3. Each runs in a network namespace of its own (FIXED_PORTS).
tw_add_test(mailslot_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailSlotTest.cpp
    LIBS tw_unit_main tw_transports)

tw_add_test(nameservice_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NameServiceTest.cpp
    LIBS tw_unit_main tw_mailslot)

# Workgroups and their computers as copies on 127.0.0.200-203 report them.
tw_add_test(laninfo_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanInfoTest.cpp
    LIBS tw_unit_main tw_mailslot)

add_executable(mailslot_peer ${CMAKE_CURRENT_LIST_DIR}/MailSlotPeer.cpp)
target_link_libraries(mailslot_peer PRIVATE tw_transports)

tw_add_test(mailslot_process_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailSlotProcessTest.cpp
    LIBS tw_unit_main)
target_compile_definitions(mailslot_process_test PRIVATE MAILSLOT_PEER="$<TARGET_FILE:mailslot_peer>")
add_dependencies(mailslot_process_test mailslot_peer)

# Runs itself again inside a network namespace of its own, where broadcast works.
tw_add_test(nameservice_broadcast_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NameServiceBroadcastTest.cpp
    LIBS tw_unit_main tw_mailslot)
