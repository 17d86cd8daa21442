# Start-up of the real program: time from spawning it to the send window's
# first paint, and resident memory at idle, over several starts.
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp)
    set_target_properties(startup_bench PROPERTIES OUTPUT_NAME startup)
    target_link_libraries(startup_bench PRIVATE tw_program_process)
    target_compile_definitions(startup_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(startup_bench tandemwisp)
endif()
