# The send window's buttons and menus, offscreen, in a program directory
# holding a copy of the default skin (and its help page). Its messenger is
# never opened: no port.
tw_add_test(send_commands_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SendCommandsTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.64 TANDEMWISP_COMPUTERNAME=sendcommandstest)
target_compile_definitions(send_commands_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(send_commands_test tw_default_skin)
