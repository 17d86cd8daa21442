tw_add_test(download_file_name_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DownloadFileNameTest.cpp
    LIBS tw_unit_main tw_transfercore)
