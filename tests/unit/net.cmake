# The network component (platform/net) and the UDP channels (core/Net.cmake).
# net_test binds only ports the system picks, on 127.0.0.40-47. The channel
# tests bind the fixed ports 7871/7872, 7891/7892 and 7893/7894 (on 127.0.0.48,
# and 127.0.0.2 and 127.0.0.3 between processes), so each runs in a network
# namespace of its own (FIXED_PORTS).
tw_add_test(net_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/NetUdpPortTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TcpClientServerTest.cpp
    LIBS tw_unit_main tw_net tw_asio)

tw_add_test(udp_channel_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UdpChannelTest.cpp
    LIBS tw_unit_main tw_transports tw_asio)

# Two real processes, on 127.0.0.2 and 127.0.0.3, over all three port pairs.
add_executable(udp_peer ${CMAKE_CURRENT_LIST_DIR}/UdpPeer.cpp)
target_link_libraries(udp_peer PRIVATE tw_transports)

tw_add_test(udp_process_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UdpProcessTest.cpp
    LIBS tw_unit_main)
target_compile_definitions(udp_process_test PRIVATE UDP_PEER="$<TARGET_FILE:udp_peer>")
add_dependencies(udp_process_test udp_peer)
