# One large file from a file sender to one receiver on loopback, without and
# with a real peer's pauses, beside a two-process sendfile copy of the same
# file and the loopback limit, with the resident memory of both sides.
add_executable(file_transfer_bench ${CMAKE_CURRENT_LIST_DIR}/FileTransferBench.cpp)
set_target_properties(file_transfer_bench PROPERTIES OUTPUT_NAME file_transfer)
target_link_libraries(file_transfer_bench PRIVATE tw_transfercore)
