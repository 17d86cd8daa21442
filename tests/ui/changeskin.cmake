# The skin chooser offscreen, in a program directory holding the default skin
# and a second one drawn by the skin generator, with the send window's skin
# and place played by fakes: no send window, no port. (What a chosen skin does
# to the send window and its windows is tested with the send window, in
# sendwindow.cmake.)
tw_add_test(change_skin_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChangeSkinTest.cpp
    LIBS tw_ui_test_main tw_app)
target_compile_definitions(change_skin_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}"
                                                    TW_SECOND_SKIN_DIR="${TW_SECOND_SKIN_DIR}")
add_dependencies(change_skin_test tw_default_skin tw_second_skin)
