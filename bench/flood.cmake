# A running copy flooded by a peer: for bursts of every kind of datagram a
# peer can send, the time until a pop-up sent right after gets its receipt,
# and the resident memory; the cost of one large pop-up; the memory after
# many pop-ups and after they are deleted.
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    add_executable(flood_bench ${CMAKE_CURRENT_LIST_DIR}/FloodBench.cpp)
    set_target_properties(flood_bench PROPERTIES OUTPUT_NAME flood)
    target_link_libraries(flood_bench PRIVATE tw_program_process tw_contactscore tw_core)
    target_compile_definitions(flood_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(flood_bench tandemwisp)
endif()
