# The messenger without any window: a messenger on 127.0.0.170 and plain
# sockets on 127.0.0.171 and 127.0.0.172 for its peers; what it answers, which
# events it tells, the private-chat handshake and the e-mail queue.
tw_add_test(messenger_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessengerTest.cpp
    LIBS tw_unit_main tw_messenger tw_appcore tw_transfercore
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.170 TANDEMWISP_COMPUTERNAME=messengertest)
# Its e-mails go to the SMTP test server (aiosmtpd) on 127.0.0.170 port 2525.
target_compile_definitions(messenger_test PRIVATE
    SMTP_TEST_SERVER="${CMAKE_CURRENT_LIST_DIR}/SmtpTestServer.py")
