# Pop-up-sized datagrams through a sending and a receiving UDP channel to an
# owner window in a Qt event loop, beside a plain asio socket pair.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_executable(udp_channel_bench ${CMAKE_CURRENT_LIST_DIR}/UdpChannelBench.cpp)
set_target_properties(udp_channel_bench PROPERTIES OUTPUT_NAME udp_channel)
target_link_libraries(udp_channel_bench PRIVATE tw_transports tw_uicore tw_asio Qt6::Core)
