# The network window, the computer finder and the recipient pickers beside a
# send window on 127.0.0.204, offscreen; they browse name-service copies on
# 127.0.0.205-208.
tw_add_test(network_window_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkWindowTest.cpp
    LIBS tw_ui_test_main tw_app tw_contactsui tw_mailslot
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.204 TANDEMWISP_COMPUTERNAME=networktest
                TANDEMWISP_PEERS=127.0.0.205,127.0.0.206,127.0.0.207)
target_compile_definitions(network_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(network_window_test tw_default_skin)
