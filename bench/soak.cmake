# Twenty real copies with each other as buddies, for minutes: pop-ups with
# receipts, a chat room, file offers, a flood of malformed traffic and a copy
# killed and restarted every minute; per copy the pop-ups lost, the files
# intact, the resident memory and the processor time.
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    find_package(Qt6 REQUIRED COMPONENTS Core)
    add_executable(soak_bench ${CMAKE_CURRENT_LIST_DIR}/SoakBench.cpp)
    set_target_properties(soak_bench PROPERTIES OUTPUT_NAME soak)
    target_link_libraries(soak_bench PRIVATE tw_program_process tw_contactscore tw_core tw_base Qt6::Core)
    target_compile_definitions(soak_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(soak_bench tandemwisp)
endif()
