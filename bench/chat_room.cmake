# A chat room of 16 engines on 127.0.0.170-185: line latency and the lines per
# second the room carries with none lost or reordered, beside raw ENet in the
# same run: between two bare hosts (127.0.0.186-187), and from one bare host to
# 15 (127.0.0.188-203).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
add_executable(chat_room_bench ${CMAKE_CURRENT_LIST_DIR}/ChatRoomBench.cpp)
set_target_properties(chat_room_bench PROPERTIES OUTPUT_NAME chat_room)
target_link_libraries(chat_room_bench PRIVATE tw_chatcore tw_core PkgConfig::ENET)
