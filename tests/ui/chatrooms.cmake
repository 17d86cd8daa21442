# The chat-room windows offscreen over engines without a network, the send
# window played by fakes: no send window, no port.
tw_add_test(chat_room_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChatRoomWindowTest.cpp
    LIBS tw_ui_test_main tw_app tw_chat tw_chatcore tw_contactsui tw_core)
target_compile_definitions(chat_room_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(chat_room_window_test tw_default_skin)

# The chat-room windows beside a send window on 127.0.0.31, whose messenger is
# opened over the fake network, with chat engines on 127.0.0.32 to 127.0.0.34:
# the engines (the session layer) bind fixed ports (FIXED_PORTS).
tw_add_test(chat_room_send_window_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChatRoomOfSendWindowTest.cpp
    LIBS tw_ui_test_main tw_app tw_chat tw_chatcore tw_contactsui tw_core
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.31 TANDEMWISP_COMPUTERNAME=roomtest)
target_compile_definitions(chat_room_send_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(chat_room_send_window_test tw_default_skin)
