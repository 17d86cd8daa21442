# The buddy window of a send window, offscreen, with its sheet and pages and
# the buddy files in a program directory of its own. The send window's
# messenger is opened over the fake network, which hands it the presence
# answers the tests play: no port (its presence datagrams with a real peer are
# in send_window_messenger_test).
tw_add_test(buddy_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BuddyWindowTest.cpp
    LIBS tw_ui_test_main tw_app tw_buddy tw_contactsui tw_contactscore tw_core
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.58 TANDEMWISP_COMPUTERNAME=buddytest)
target_compile_definitions(buddy_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(buddy_window_test tw_default_skin)
