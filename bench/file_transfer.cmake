# One large file from a file sender to one receiver on loopback, beside a
# plain TCP copy of the same file, with the resident memory of both sides.
add_executable(file_transfer_bench ${CMAKE_CURRENT_LIST_DIR}/FileTransferBench.cpp)
set_target_properties(file_transfer_bench PROPERTIES OUTPUT_NAME file_transfer)
target_link_libraries(file_transfer_bench PRIVATE tw_transfercore)
