tw_add_test(mailbox_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageBoxFilesTest.cpp
    LIBS tw_unit_main tw_appcore)
# The canned texts: the auto-reply and auto-write lists in their record files.
tw_add_test(canned_texts_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CannedTextsTest.cpp
    LIBS tw_unit_main tw_appcore)
