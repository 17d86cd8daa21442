# The hidden frame and its tray menu over a send window, offscreen, with a
# pretended tray; the send window's messenger is never opened: no port.
tw_add_test(main_frame_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainFrameTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.62 TANDEMWISP_COMPUTERNAME=mainframetest)
target_compile_definitions(main_frame_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(main_frame_test tw_default_skin)
