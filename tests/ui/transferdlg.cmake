# The windows of file sends and e-mail, offscreen, their buttons skinned from
# a copy of the default skin.
tw_add_test(file_transfer_dlg_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileTransferDlgTest.cpp
    LIBS tw_ui_test_main tw_transfer)
target_compile_definitions(file_transfer_dlg_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(file_transfer_dlg_test tw_default_skin)
