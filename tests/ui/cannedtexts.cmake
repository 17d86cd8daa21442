# The canned-text choosers and editors offscreen, driven by simulated clicks
# and keys, over the draft of a send window played by fakes: no send window,
# no port. (The send window's own AutoWrite button and auto-reply command are
# tested with the send window, in sendwindow.cmake.)
tw_add_test(canned_texts_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CannedTextsWindowTest.cpp
    LIBS tw_ui_test_main tw_app)
target_compile_definitions(canned_texts_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(canned_texts_window_test tw_default_skin)
