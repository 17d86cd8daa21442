tw_add_test(popup_packet_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PopupPacketTest.cpp
    LIBS tw_unit_main tw_appcore)
