# The received-message window and its switcher strip, offscreen, with a send
# window as owner in a program directory holding a copy of the default skin;
# its file area with a file sender on 127.0.0.86 and a peer on 127.0.0.87.
# The send window binds the fixed ports on an address of its own.
tw_add_test(receive_window_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceiveWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SwitcherStripTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ReceiveWindowFilesTest.cpp
    LIBS tw_ui_test_main tw_app tw_transfer
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.80 TANDEMWISP_COMPUTERNAME=receivetest)
target_compile_definitions(receive_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(receive_window_test tw_default_skin)
