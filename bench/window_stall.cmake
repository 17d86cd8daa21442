# The window thread's longest stall while a room is joined, made and left and
# the network is browsed: the windows as they work now, beside the same network
# calls made on the window thread as the windows once made them.
add_executable(window_stall ${CMAKE_CURRENT_LIST_DIR}/WindowStallBench.cpp)
target_link_libraries(window_stall PRIVATE tw_chat tw_contactsui tw_test_fakes)
# The frozen room host of the leave figure is the tests' play_peer program.
target_compile_definitions(window_stall PRIVATE PLAY_PEER="$<TARGET_FILE:play_peer>")
add_dependencies(window_stall play_peer)
