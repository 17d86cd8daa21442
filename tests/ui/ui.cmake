# The window layer: string table, prompts, timers, control ids, the window base.
tw_add_test(string_table_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StringTableTest.cpp
    LIBS tw_ui_test_main tw_ui)
tw_add_test(prompt_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PromptTest.cpp
    LIBS tw_ui_test_main tw_ui)
tw_add_test(window_base_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowBaseTest.cpp
    LIBS tw_ui_test_main tw_ui)
