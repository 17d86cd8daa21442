# The send window and its animation control, offscreen, in a program directory holding a copy of the
# default skin. Its transports bind the fixed UDP ports and the mailslot on an
# address of its own.
tw_add_test(send_window_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SendWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AnimateCtrlTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.61 TANDEMWISP_COMPUTERNAME=sendwindowtest)
target_compile_definitions(send_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(send_window_test tw_default_skin)
