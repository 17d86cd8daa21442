# The buddy pickers, offscreen, driven by clicks and keys in a program
# directory holding a copy of the default skin.
tw_add_test(buddy_pickers_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BuddyPickersTest.cpp
    LIBS tw_ui_test_main tw_buddy tw_contactsui tw_contactscore tw_controls tw_core)
target_compile_definitions(buddy_pickers_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(buddy_pickers_test tw_default_skin)
