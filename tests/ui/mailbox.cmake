# The printing of a message, offscreen.
tw_add_test(mail_box_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessagePrinterTest.cpp
    LIBS tw_ui_test_main tw_app)
