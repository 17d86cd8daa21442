tw_add_test(mailbox_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageBoxFilesTest.cpp
    LIBS tw_unit_main tw_appcore)
