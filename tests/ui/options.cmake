# The options sheet over a send window, offscreen, in a program directory
# holding a copy of the default skin. The send window's messenger is never
# opened: no port.
tw_add_test(options_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OptionsTest.cpp
    LIBS tw_ui_test_main tw_app tw_contactsui
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.213 TANDEMWISP_COMPUTERNAME=optionstest)
target_compile_definitions(options_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(options_test tw_default_skin)

# The options sheet alone, over settings in memory: no send window, no ports.
tw_add_test(option_sheet_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/OptionSheetTest.cpp
    LIBS tw_ui_test_main tw_app tw_contactsui)
# Get IP once more where this computer has no address but loopback: it says so.
if(TW_TEST_NETNS)
    add_test(NAME option_sheet_test_loopback_only
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/in-own-netns $<TARGET_FILE:option_sheet_test>
                     --gtest_filter=OptionSheetTest.GetIp*)
    set_tests_properties(option_sheet_test_loopback_only PROPERTIES
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} TIMEOUT 300)
endif()
