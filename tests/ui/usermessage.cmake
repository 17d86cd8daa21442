tw_add_test(user_message_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserMessageTargetTest.cpp
    LIBS tw_ui_test_main tw_ui)
