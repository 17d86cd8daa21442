# The network window, the computer finder and the recipient pickers offscreen,
# with the send window played by fakes; they browse name-service copies on
# 127.0.0.230-233 that answer on those addresses only and never broadcast, so
# the test opens none of the program's shared ports and runs beside others.
tw_add_test(network_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkWindowTest.cpp
    LIBS tw_ui_test_main tw_app tw_contactsui tw_mailslot)
target_compile_definitions(network_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(network_window_test tw_default_skin)

# The send window's Address menu browsing through the program's own name
# service: the send window on 127.0.0.204 binds the fixed ports; it browses
# name-service copies on 127.0.0.205-207.
tw_add_test(network_browse_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkBrowseOfSendWindowTest.cpp
    LIBS tw_ui_test_main tw_app tw_contactsui tw_mailslot
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.204 TANDEMWISP_COMPUTERNAME=networktest
                TANDEMWISP_PEERS=127.0.0.205,127.0.0.206,127.0.0.207)
target_compile_definitions(network_browse_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(network_browse_test tw_default_skin)
