# One copy polling 200 simulated buddies for presence: its processor use and
# resident memory, and per buddy the queries, answers and missed polls.
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    add_executable(presence_bench ${CMAKE_CURRENT_LIST_DIR}/PresenceBench.cpp)
    set_target_properties(presence_bench PROPERTIES OUTPUT_NAME presence)
    target_link_libraries(presence_bench PRIVATE tw_program_process tw_contactscore tw_core tw_base)
    target_compile_definitions(presence_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(presence_bench tandemwisp)
endif()
