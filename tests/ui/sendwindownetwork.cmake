# A send window whose messenger is opened on purpose, offscreen. Each fixture
# takes an address of its own for this copy: the buddy window's presence on
# 127.0.0.58 with a real peer on 127.0.0.59; private chat from 127.0.0.20 with
# peers on 127.0.0.21 and 127.0.0.22 played through the fake network (the
# request windows, the chat window and the tags between them; the room list
# one of its tests opens binds a link port of the chat engine); the received
# window's file area on 127.0.0.80 with a real file sender on 127.0.0.86, its
# pop-ups and tags real datagrams too; a recipient on 127.0.0.64 taking a file
# stream from 127.0.0.63. Those bind the fixed ports (FIXED_PORTS). The other
# cases of the file area and of sending (the recent-recipient history, the
# sent box, recipients that are this computer, e-mail recipients, the
# mailslot's length warning and unreached names, the rows of a file send)
# open their messenger over the fake network and bind none.
tw_add_test(send_window_network_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BuddyPresenceOfSendWindowTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PrivateChatTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ReceiveWindowFilesTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SendingTest.cpp
    LIBS tw_ui_test_main tw_app tw_buddy tw_contactsui tw_contactscore tw_core tw_transfer tw_transfercore)
target_compile_definitions(send_window_network_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(send_window_network_test tw_default_skin)
