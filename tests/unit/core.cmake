tw_add_test(record_store_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WspDBTest.cpp
    LIBS tw_unit_main tw_core)

tw_add_test(message_codec_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/WSPMessageTagTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WSPChatTagTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WSPMessageDataTest.cpp
    LIBS tw_unit_main tw_core)

# The order in which the record store's writes reach the system: the test
# executable stands in for fsync and rename itself.
tw_add_test(record_store_sync_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WspDBSyncTest.cpp
    LIBS tw_unit_main tw_core)
