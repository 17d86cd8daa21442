# The owner-drawn tab strip and the page sheet, driven by clicks and keys.
tw_add_test(xtab_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/XTabCtrlTest.cpp
    LIBS tw_ui_test_main tw_controls)
