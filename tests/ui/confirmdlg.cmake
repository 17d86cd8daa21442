# The confirm list window beside a send window, offscreen. The send window
# binds the fixed ports on an address of its own.
tw_add_test(confirm_dlg_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfirmDlgTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.81 TANDEMWISP_COMPUTERNAME=confirmtest)
target_compile_definitions(confirm_dlg_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(confirm_dlg_test tw_default_skin)
