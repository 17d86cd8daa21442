# A copy waiting in the tray with no window shown: its processor use and
# wake-ups a second before any chat room, after the room list was opened and
# closed, and after a room was used and closed.
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    add_executable(idle_bench ${CMAKE_CURRENT_LIST_DIR}/IdleBench.cpp)
    set_target_properties(idle_bench PROPERTIES OUTPUT_NAME idle)
    target_link_libraries(idle_bench PRIVATE tw_program_process)
    target_compile_definitions(idle_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(idle_bench tandemwisp)
endif()
