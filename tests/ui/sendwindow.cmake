# The send window and its animation control, offscreen, in a program directory
# holding a copy of the default skin, and the windows the send window keeps
# beside it or opens from its buttons (its confirm window, the canned-text
# choosers, the skin chooser with a second skin drawn by the skin generator, the
# skin file read once for all of them). Its messenger is never opened, or
# opened over the fake network for a test that has a message arrive: no port.
tw_add_test(send_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SendWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AnimateCtrlTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ConfirmWindowOfSendWindowTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CannedTextsOfSendWindowTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SkinChangeOfSendWindowTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SkinFileOfSendWindowTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.61 TANDEMWISP_COMPUTERNAME=sendwindowtest)
target_compile_definitions(send_window_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}"
                                                    TW_SECOND_SKIN_DIR="${TW_SECOND_SKIN_DIR}")
add_dependencies(send_window_test tw_default_skin tw_second_skin)
