# Pop-up texts by computer name through mailslots.
add_library(tw_core_mailslot STATIC ${CMAKE_CURRENT_LIST_DIR}/MailSlot.cpp)
target_link_libraries(tw_core_mailslot PUBLIC tw_base tw_mailslot)
