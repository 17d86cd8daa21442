# The application logic below the windows: where a message goes, the recent
# recipients, the received messages, which senders join the address book and
# which receipts count, and who this computer is.
tw_add_test(recipient_router_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecipientRouterTest.cpp
    LIBS tw_unit_main tw_appcore)
tw_add_test(recipient_history_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecipientHistoryTest.cpp
    LIBS tw_unit_main tw_appcore)
tw_add_test(received_list_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceivedListTest.cpp
    LIBS tw_unit_main tw_appcore)
tw_add_test(sender_book_policy_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SenderBookPolicyTest.cpp
    LIBS tw_unit_main tw_appcore tw_contactscore)
tw_add_test(answer_limiter_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnswerLimiterTest.cpp
    LIBS tw_unit_main tw_appcore)
tw_add_test(receipt_matcher_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceiptMatcherTest.cpp
    LIBS tw_unit_main tw_appcore)
tw_add_test(buddy_presence_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BuddyPresenceTest.cpp
    LIBS tw_unit_main tw_appcore)
tw_add_test(local_identity_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocalIdentityTest.cpp
    LIBS tw_unit_main tw_appcore)
tw_add_test(known_senders_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KnownSendersTest.cpp
    LIBS tw_unit_main tw_appcore tw_contactscore tw_test_support)
tw_add_test(unread_messages_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UnreadMessagesTest.cpp
    LIBS tw_unit_main tw_appcore tw_test_support)
