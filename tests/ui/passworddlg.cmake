# The password and notice dialogs, offscreen, run modally and answered by
# simulated keys and clicks.
tw_add_test(password_dlg_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PasswordDlgTest.cpp
    LIBS tw_ui_test_main tw_app)
target_compile_definitions(password_dlg_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(password_dlg_test tw_default_skin)
