add_executable(record_store ${CMAKE_CURRENT_LIST_DIR}/RecordStoreBench.cpp)
target_link_libraries(record_store PRIVATE tw_core)
