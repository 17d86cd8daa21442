# The six UDP channels over the network component (platform/net).
# Never links Qt.
add_library(tw_core_net STATIC
    ${CMAKE_CURRENT_LIST_DIR}/UdpPort.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UdpChannel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReceiveUDPMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendUDPMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReceiveBuddyMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendBuddyMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReceivePrivateChatMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendPrivateChatMessage.cpp)
tw_publish_headers(tw_core_net HEADERS UdpPortEvents.h)
# Its owners get the messages of core/UserMessages.h (tw_core).
target_link_libraries(tw_core_net PUBLIC tw_core tw_net tw_base)
