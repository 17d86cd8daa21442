# Private chat from a send window on 127.0.0.20, its peers played by plain
# sockets on 127.0.0.21 and 127.0.0.22: the request windows, the chat window
# and the tags between them.
tw_add_test(private_chat_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrivateChatTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.20 TANDEMWISP_COMPUTERNAME=privatechattest)
target_compile_definitions(private_chat_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(private_chat_test tw_default_skin)
