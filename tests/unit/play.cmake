# The multiplayer session layer (platform/play) and the chat-room engine
# (chat/). Real sessions on 127.0.0.150-159 (session layer) and 127.0.0.160-165
# (engine); they bind the discovery port 7960 and the link ports 7961-7990 on
# those addresses, so each runs in a network namespace of its own (FIXED_PORTS).
# Time-outs are shortened through the session settings.
add_executable(play_peer ${CMAKE_CURRENT_LIST_DIR}/PlayPeer.cpp)
target_link_libraries(play_peer PRIVATE tw_play)

find_package(PkgConfig REQUIRED)
pkg_check_modules(TW_TEST_ENET REQUIRED IMPORTED_TARGET libenet)

tw_add_test(play_session_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaySessionTest.cpp
    LIBS tw_unit_main tw_play PkgConfig::TW_TEST_ENET)
target_compile_definitions(play_session_test PRIVATE PLAY_PEER="$<TARGET_FILE:play_peer>")
add_dependencies(play_session_test play_peer)

tw_add_test(chat_engine_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DPChatTest.cpp
    LIBS tw_unit_main tw_chatcore tw_core)
