# The address book window and its editors, offscreen, driven by clicks and
# keys in a program directory holding a copy of the default skin. The person
# editor's computer finder asks the name service, on an address of its own.
tw_add_test(address_book_window_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddressBookWindowTest.cpp
    LIBS tw_ui_test_main tw_contacts tw_contactsui tw_contactscore tw_core
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.214 TANDEMWISP_COMPUTERNAME=booktest)
target_compile_definitions(address_book_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(address_book_window_test tw_default_skin)
