# A flooded copy answering its user: clicks posted into the send window's
# event loop every 100 ms while malformed and well-formed pop-ups arrive at
# 50,000 a second each; the click delays, what was received, kept and dropped,
# and the resident memory over time.
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    add_executable(flood_click_bench ${CMAKE_CURRENT_LIST_DIR}/FloodClickBench.cpp)
    set_target_properties(flood_click_bench PROPERTIES OUTPUT_NAME flood_click)
    target_link_libraries(flood_click_bench PRIVATE tw_program_process)
    target_compile_definitions(flood_click_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(flood_click_bench tandemwisp)
endif()
