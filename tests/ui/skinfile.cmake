# The skin file: its description parser and pictures against real files. (That
# the send window reads it once for all its windows is tested with the send
# window, in sendwindow.cmake.)
tw_add_test(skin_file_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkinFileTest.cpp
    LIBS tw_ui_test_main tw_app)
target_compile_definitions(skin_file_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(skin_file_test tw_default_skin)
