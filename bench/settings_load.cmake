# Loading and saving the settings from a settings file of about 5 MB.
add_executable(settings_load ${CMAKE_CURRENT_LIST_DIR}/SettingsLoadBench.cpp)
target_link_libraries(settings_load PRIVATE tw_appcore)
