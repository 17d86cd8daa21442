# The message box (its sheet and pages over the box files) and the printing of
# a message, offscreen, in a program directory holding a copy of the default skin.
tw_add_test(mail_box_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MailBoxTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MessagePrinterTest.cpp
    LIBS tw_ui_test_main tw_app)
target_compile_definitions(mail_box_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(mail_box_test tw_default_skin)

# The send window's Mailbox button and printing; its messenger is never
# opened: no port.
tw_add_test(send_mailbox_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SendWindowMailBoxTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.64 TANDEMWISP_COMPUTERNAME=mailboxtest)
target_compile_definitions(send_mailbox_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(send_mailbox_test tw_default_skin)
