tw_add_test(addressbook_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AddressBookFilesTest.cpp
    LIBS tw_unit_main tw_contactscore tw_core)

tw_add_test(buddyfiles_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BuddyFilesTest.cpp
    LIBS tw_unit_main tw_contactscore tw_core)
