# The messenger without any window and without a socket: packets and tags
# handed to it through the fake network of tests/support; what it answers,
# which events it tells, the private-chat handshake, the file receptions and
# offers, and the e-mail queue. Binds no port.
tw_add_test(messenger_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessengerTest.cpp
    LIBS tw_unit_main tw_messenger tw_fake_network tw_appcore tw_test_support)

# The same messenger over its real endpoints: a messenger on 127.0.0.170 and
# plain sockets on 127.0.0.171 and 127.0.0.172 for its peers, its mailslot,
# files over TCP both ways, and e-mails to the SMTP test server (aiosmtpd) on
# 127.0.0.170 port 2525.
tw_add_test(messenger_network_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessengerNetworkTest.cpp
    LIBS tw_unit_main tw_messenger tw_appcore tw_transfercore
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.170 TANDEMWISP_COMPUTERNAME=messengertest)
target_compile_definitions(messenger_network_test PRIVATE
    SMTP_TEST_SERVER="${CMAKE_CURRENT_LIST_DIR}/SmtpTestServer.py")
