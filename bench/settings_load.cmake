# Loading and saving the settings from a settings file of about 5 MB, every
# load a cold parse, beside Qt's own ini reader on the same file.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_executable(settings_load ${CMAKE_CURRENT_LIST_DIR}/SettingsLoadBench.cpp)
target_link_libraries(settings_load PRIVATE tw_appcore Qt6::Core)
