# The confirm list window offscreen, beside a send window played by a fake:
# it builds no send window and opens no port.
tw_add_test(confirm_dlg_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfirmDlgTest.cpp
    LIBS tw_ui_test_main tw_app)
target_compile_definitions(confirm_dlg_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(confirm_dlg_test tw_default_skin)
