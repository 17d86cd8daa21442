# Standalone asio (without Boost; its headers come from libasio-dev) for
# whoever includes <asio.hpp>: the sources of the network, mailslot and
# single-instance code, and the tests and benchmarks that measure against a
# plain asio socket. Linked PRIVATE by libraries, whose public headers name no
# asio type.
find_path(TW_ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(tw_asio INTERFACE)
target_include_directories(tw_asio SYSTEM INTERFACE ${TW_ASIO_INCLUDE_DIR})
target_compile_definitions(tw_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(tw_asio INTERFACE Threads::Threads)
