tw_add_test(record_store_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WspDBTest.cpp
    LIBS tw_unit_main tw_core)
