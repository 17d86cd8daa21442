# The windows of file sends and e-mail, offscreen.
tw_add_test(file_transfer_dlg_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileTransferDlgTest.cpp
    LIBS tw_ui_test_main tw_transfer)
