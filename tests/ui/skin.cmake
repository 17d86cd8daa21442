# The generated default skin: every file, size, frame layout, clip and sound.
tw_add_test(default_skin_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DefaultSkinTest.cpp
    LIBS tw_ui_test_main tw_controls)
target_compile_definitions(default_skin_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(default_skin_test tw_default_skin)
