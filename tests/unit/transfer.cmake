# File transfer and e-mail (transfer/). The stream reader needs no network.
# ftp_transfer_test binds the fixed port TCP 7751 on 127.0.0.160-169, so it
# runs one at a time with the other tests of fixed ports.
tw_add_test(file_stream_reader_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileStreamReaderTest.cpp
    LIBS tw_unit_main tw_transfercore)

tw_add_test(ftp_transfer_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FTPTransferTest.cpp
    LIBS tw_unit_main tw_transfercore tw_asio)
