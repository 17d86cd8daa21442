# The messenger without any window: a messenger on 127.0.0.170 and plain
# sockets on 127.0.0.171 and 127.0.0.172 for its peers; what it answers, which
# events it tells and the private-chat handshake.
tw_add_test(messenger_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessengerTest.cpp
    LIBS tw_unit_main tw_messenger tw_appcore
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.170 TANDEMWISP_COMPUTERNAME=messengertest)
