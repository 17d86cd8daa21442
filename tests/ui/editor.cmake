# The message editor, the completing recipient box and the multi-file dialog.
tw_add_test(message_editor_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessageEditorTest.cpp
    LIBS tw_ui_test_main tw_controls)
