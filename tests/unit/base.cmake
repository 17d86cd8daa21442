tw_add_test(base_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AnswerSharesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/IniFileTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TextFieldTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FileTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StringTest.cpp
    LIBS tw_unit_main tw_base tw_core)
