# File transfer and e-mail (transfer/). The stream reader needs no network.
# ftp_transfer_test binds the fixed port TCP 7751 on 127.0.0.160-169, so it
# runs in a network namespace of its own (FIXED_PORTS).
tw_add_test(file_stream_reader_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileStreamReaderTest.cpp
    LIBS tw_unit_main tw_transfercore)

tw_add_test(ftp_transfer_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FTPTransferTest.cpp
    LIBS tw_unit_main tw_transfercore tw_asio)

# E-mail through a real SMTP server (aiosmtpd, /usr/bin/python3) on
# 127.0.0.170 port 2525; 127.0.0.171 stands for a server that is not there.
tw_add_test(email_message_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmailMessageTest.cpp
    LIBS tw_unit_main tw_transfercore)
target_compile_definitions(email_message_test PRIVATE
    SMTP_TEST_SERVER="${CMAKE_CURRENT_LIST_DIR}/SmtpTestServer.py")

# The shares of the download folder and the files an address may bring in.
tw_add_test(reception_quota_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceptionQuotaTest.cpp
    LIBS tw_unit_main tw_transfercore)
