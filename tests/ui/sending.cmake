# Sending from the send window, offscreen: the recent-recipient history, the
# sent box, recipients that are this computer, e-mail recipients, the
# mailslot's length warning and the rows of a file send. Its transports bind
# the fixed ports on an address of its own; a plain socket on 127.0.0.64
# stands for the peer.
tw_add_test(sending_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SendingTest.cpp
    LIBS tw_ui_test_main tw_app tw_transfer tw_transfercore
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.63 TANDEMWISP_COMPUTERNAME=sendingtest)
target_compile_definitions(sending_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(sending_test tw_default_skin)
