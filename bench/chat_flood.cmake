# One hostile member of a chat room (127.0.0.207) flooding another member's
# chat-room window (127.0.0.206, offscreen) with lines of line breaks and with
# lines in the largest font size, then one hostile private-chat peer
# (127.0.0.209) flooding a messenger's private-chat window (127.0.0.208) with
# the same large lines: how long the window thread is busy and the memory it
# holds.
add_executable(chat_flood_bench ${CMAKE_CURRENT_LIST_DIR}/ChatFloodBench.cpp)
set_target_properties(chat_flood_bench PROPERTIES OUTPUT_NAME chat_flood)
target_link_libraries(chat_flood_bench PRIVATE tw_chat tw_chatcore tw_messenger tw_transports tw_core tw_test_support)
