# How long a sender that trickles a byte now and then holds a file reception,
# and what storing a file costs when many numbered copies of its name exist.
add_executable(reception_hold_bench ${CMAKE_CURRENT_LIST_DIR}/ReceptionHoldBench.cpp)
set_target_properties(reception_hold_bench PROPERTIES OUTPUT_NAME reception_hold)
target_link_libraries(reception_hold_bench PRIVATE tw_transfercore)
