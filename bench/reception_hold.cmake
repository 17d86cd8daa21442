# How long a sender that trickles a byte now and then holds a file reception,
# what storing a file costs when many numbered copies of its name exist, and
# how long a few addresses holding every reception place keep a real copy
# from taking another sender's offer.
add_executable(reception_hold_bench ${CMAKE_CURRENT_LIST_DIR}/ReceptionHoldBench.cpp)
set_target_properties(reception_hold_bench PROPERTIES OUTPUT_NAME reception_hold)
target_link_libraries(reception_hold_bench PRIVATE tw_transfercore)
if(TARGET tandemwisp AND TW_TEST_HOOKS)
    target_link_libraries(reception_hold_bench PRIVATE tw_program_process)
    target_compile_definitions(reception_hold_bench PRIVATE TW_PROGRAM="$<TARGET_FILE:tandemwisp>")
    add_dependencies(reception_hold_bench tandemwisp)
endif()
