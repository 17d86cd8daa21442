# Start-up pieces offscreen: the first-run dialog, and the single-instance
# probe between a listener and probes on threads of their own.
tw_add_test(first_run_dialog_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InitPersonalInfoDlgTest.cpp
    LIBS tw_ui_test_main tw_startup tw_controls tw_core)
target_compile_definitions(first_run_dialog_test PRIVATE TW_DEFAULT_SKIN_DIR="${CMAKE_BINARY_DIR}/default-skin")
add_dependencies(first_run_dialog_test tw_default_skin)
tw_add_test(single_instance_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceTest.cpp
    LIBS tw_ui_test_main tw_ui tw_asio)
