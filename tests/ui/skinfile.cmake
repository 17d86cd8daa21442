# The skin file: its description parser and pictures against real files, and,
# with a send window as owner, that a skin's gaps are reported once. The send
# window binds the fixed ports on an address of its own.
tw_add_test(skin_file_test FIXED_PORTS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkinFileTest.cpp
    LIBS tw_ui_test_main tw_app
    ENVIRONMENT TANDEMWISP_ADDRESS=127.0.0.132 TANDEMWISP_COMPUTERNAME=skinfiletest)
target_compile_definitions(skin_file_test PRIVATE TW_DEFAULT_SKIN_DIR="${TW_DEFAULT_SKIN_DIR}")
add_dependencies(skin_file_test tw_default_skin)
