# Pop-up texts by computer name through mailslots.
add_library(tw_core_mailslot STATIC ${CMAKE_CURRENT_LIST_DIR}/MailSlot.cpp)
tw_publish_headers(tw_core_mailslot)
# Its owner gets the messages of core/UserMessages.h (tw_core).
target_link_libraries(tw_core_mailslot PUBLIC tw_core tw_mailslot tw_base)
