# The received-message window and its switcher strip, offscreen, with the send
# window played by fakes in a program directory holding a copy of the default
# skin: no send window, no port.
tw_add_test(receive_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceiveWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SwitcherStripTest.cpp
    LIBS tw_ui_test_main tw_app)
target_compile_definitions(receive_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(receive_window_test tw_default_skin)

# The received window as the send window fills it (arrivals while it is built,
# bursts, a full list, skin changes, replies into the send window). The send
# window's messenger is opened over the fake network, which hands it the
# peers' pop-ups: no port. Its file area with a real file sender is in
# send_window_messenger_test.
tw_add_test(receive_window_of_send_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceiveWindowOfSendWindowTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.80 TANDEMWISP_COMPUTERNAME=receivetest)
target_compile_definitions(receive_window_of_send_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(receive_window_of_send_window_test tw_default_skin)
