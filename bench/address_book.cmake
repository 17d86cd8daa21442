# The address book window opening, searching and saving a book of 5,000
# persons in 200 groups.
add_executable(address_book ${CMAKE_CURRENT_LIST_DIR}/AddressBookBench.cpp)
target_link_libraries(address_book PRIVATE tw_contacts tw_contactscore tw_core)
