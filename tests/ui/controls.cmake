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
tw_add_test(tree_ctrl_ex_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TreeCtrlExTest.cpp
    LIBS tw_ui_test_main tw_controls)
