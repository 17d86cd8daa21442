# The address book window and its editors, offscreen, driven by clicks and
# keys in a program directory holding a copy of the default skin.
tw_add_test(address_book_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddressBookWindowTest.cpp
    LIBS tw_ui_test_main tw_contacts tw_contactscore tw_core)
target_compile_definitions(address_book_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(address_book_window_test tw_default_skin)
