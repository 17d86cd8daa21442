# The canned-text choosers and editors, opened from the send window offscreen
# and driven by simulated clicks and keys. The send window binds its fixed
# ports on an address of its own.
tw_add_test(canned_texts_window_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CannedTextsWindowTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.150 TANDEMWISP_COMPUTERNAME=cannedtest)
target_compile_definitions(canned_texts_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(canned_texts_window_test tw_default_skin)
