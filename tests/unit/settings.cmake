tw_add_test(settings_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
    LIBS tw_unit_main tw_appcore)
