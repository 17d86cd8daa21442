# The send window with its messenger opened on purpose, offscreen: sending
# (the recent-recipient history, the sent box, recipients that are this
# computer or cannot exist, e-mail recipients, the mailslot's length warning
# and unreached names, the rows of a file send), private chat (the request
# windows, the chat window and the tags between them), the received window's
# file area and the buddy window's presence. Most cases open the messenger
# over the fake network and bind no port. Each fixture takes an address of
# its own for this copy, and a few exchange real datagrams and streams, which
# bind the fixed ports (FIXED_PORTS): the buddy window's poll on 127.0.0.58
# with a real peer on 127.0.0.59; the room list one private-chat test opens
# from 127.0.0.20 binds a link port of the chat engine; one reception of the
# file area on 127.0.0.80 from a real file sender on 127.0.0.86; a recipient
# on 127.0.0.64 taking a file stream from 127.0.0.63.
tw_add_test(send_window_messenger_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BuddyPresenceOfSendWindowTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PrivateChatTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ReceiveWindowFilesTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SendingTest.cpp
    LIBS tw_ui_test_main tw_app tw_buddy tw_contactsui tw_contactscore tw_core tw_transfer tw_transfercore)
target_compile_definitions(send_window_messenger_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(send_window_messenger_test tw_default_skin)
