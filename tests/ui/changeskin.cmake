# The skin chooser over a send window, offscreen, in a program directory
# holding the default skin and a second one drawn by the skin generator. Its
# transports bind the fixed UDP ports and the mailslot on an address of its own.
tw_add_test(change_skin_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChangeSkinTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.212 TANDEMWISP_COMPUTERNAME=changeskintest)
target_compile_definitions(change_skin_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}"
                                                    TW_SECOND_SKIN_DIR="${TW_SECOND_SKIN_DIR}")
add_dependencies(change_skin_test tw_default_skin tw_second_skin)
