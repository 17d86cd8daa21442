# Skinned controls, offscreen, with simulated input and pixel checks.
tw_add_test(dib_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DibTest.cpp
    LIBS tw_ui_test_main tw_controls)
tw_add_test(new_button_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NewButtonTest.cpp
    LIBS tw_ui_test_main tw_controls)
tw_add_test(gradient_progress_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GradientProgressCtrlTest.cpp
    LIBS tw_ui_test_main tw_controls)
tw_add_test(resizing_dlg_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResizingDlgTest.cpp
    LIBS tw_ui_test_main tw_controls tw_core)
tw_add_test(system_tray_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemTrayTest.cpp
    LIBS tw_ui_test_main tw_controls)
tw_add_test(hyper_link_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HyperLinkTest.cpp
    LIBS tw_ui_test_main tw_controls)
# The flat look of the standard controls, offscreen, with pixel checks.
tw_add_test(flat_style_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlatStyleTest.cpp
    LIBS tw_ui_test_main tw_controls tw_contactsui)
# The folder picker over a scripted prompt and real folders.
tw_add_test(dir_dialog_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DirDialogTest.cpp
    LIBS tw_ui_test_main tw_controls)
# The tree with check states: a table of clicks and keys and the states they leave.
tw_add_test(tree_ctrl_ex_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TreeCtrlExTest.cpp
    LIBS tw_ui_test_main tw_controls)
# The chat transcript and log, and the coloured label and edit line.
tw_add_test(chat_controls_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChatControlsTest.cpp
    LIBS tw_ui_test_main tw_controls)
# The colour picker and its pop-up: clicks, keys, the custom dialog, placement.
tw_add_test(colour_picker_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ColourPickerTest.cpp
    LIBS tw_ui_test_main tw_controls)
