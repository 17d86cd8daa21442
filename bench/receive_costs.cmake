# What received pop-ups cost a real copy: one wide pop-up, a flood, and the
# memory before and after they are deleted.
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    add_executable(receive_costs_bench ${CMAKE_CURRENT_LIST_DIR}/ReceiveCostsBench.cpp)
    set_target_properties(receive_costs_bench PROPERTIES OUTPUT_NAME receive_costs)
    target_link_libraries(receive_costs_bench PRIVATE tw_program_process)
    target_compile_definitions(receive_costs_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(receive_costs_bench tandemwisp)
endif()
