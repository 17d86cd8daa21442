# Pop-up messages between two real copies: time from Send to the receipt line
# in the sender's confirm window, and how many messages a copy receives and
# shows per second before it drops any.
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    add_executable(popup_roundtrip_bench ${CMAKE_CURRENT_LIST_DIR}/PopupRoundtripBench.cpp)
    set_target_properties(popup_roundtrip_bench PROPERTIES OUTPUT_NAME popup_roundtrip)
    target_link_libraries(popup_roundtrip_bench PRIVATE tw_program_process)
    target_compile_definitions(popup_roundtrip_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(popup_roundtrip_bench tandemwisp)
endif()
