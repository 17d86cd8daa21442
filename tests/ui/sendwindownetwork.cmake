# A send window whose messenger is opened on purpose, offscreen, exchanging
# real datagrams with plain sockets standing for its peers. Each fixture takes
# an address of its own for this copy: the buddy window's presence on
# 127.0.0.58 with a peer on 127.0.0.59; private chat from 127.0.0.20 with
# peers on 127.0.0.21 and 127.0.0.22 played through the fake network instead
# (the request windows, the chat window and the tags between them; the room
# list one of its tests opens binds a link port of the chat engine); the
# received window's file area on 127.0.0.80 with a file sender on 127.0.0.86
# and a peer on 127.0.0.87; sending from
# 127.0.0.63 (the recent-recipient history, the sent box, recipients that are
# this computer, e-mail recipients, the mailslot's length warning and the rows
# of a file send) with a peer on 127.0.0.64. The messenger binds the fixed
# ports (FIXED_PORTS).
tw_add_test(send_window_network_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BuddyPresenceOfSendWindowTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PrivateChatTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ReceiveWindowFilesTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SendingTest.cpp
    LIBS tw_ui_test_main tw_app tw_buddy tw_contactsui tw_contactscore tw_core tw_transfer tw_transfercore)
target_compile_definitions(send_window_network_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(send_window_network_test tw_default_skin)
