# The program: the first-run dialog, start-up and the executable `tandemwisp`.
# Included at the end of app/CMakeLists.txt, after the windows of the
# application (tw_app) are defined.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)

add_library(tw_startup STATIC ${CMAKE_CURRENT_LIST_DIR}/InitPersonalInfoDlg.cpp)
set_target_properties(tw_startup PROPERTIES AUTOMOC ON)
tw_publish_headers(tw_startup)
target_link_libraries(tw_startup PUBLIC tw_ui tw_base Qt6::Widgets PRIVATE tw_controls tw_core)

if(TARGET tw_app)
    add_executable(tandemwisp ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/Wsp.cpp)
    set_target_properties(tandemwisp PROPERTIES
        AUTOMOC ON
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)
    tw_publish_headers(tandemwisp)
    target_link_libraries(tandemwisp PRIVATE tw_startup tw_app tw_messenger tw_appcore tw_controls tw_ui tw_core tw_base)
    # Run from the build, the program installs the default skin from
    # <build>/default-skin, found beside its own folder <build>/app. The icons
    # are drawn with it, so that a build of the program can be installed.
    add_dependencies(tandemwisp tw_default_skin tw_program_icons)
    if(TW_TEST_HOOKS)
        target_compile_definitions(tandemwisp PRIVATE TW_TEST_HOOKS=1)
    endif()
endif()

# Installed (`cmake --install <build> --prefix ~/.local`) as a desktop
# program: the executable in <prefix>/bin; the default skin, sounds and help,
# which it copies into the program folder at start, in
# <prefix>/share/tandemwisp/default-skin, where it looks for them from its own
# place; its desktop entry and its icon where the desktop's menu finds them.
# Nothing installed names the build folder.
if(TARGET tandemwisp)
    install(TARGETS tandemwisp RUNTIME DESTINATION bin)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/default-skin/ DESTINATION share/tandemwisp/default-skin)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor)
    # The entry is written for the prefix being installed into (see
    # cmake/DesktopEntry.cmake).
    install(CODE "set(TW_DESKTOP_ENTRY_IN [[${PROJECT_SOURCE_DIR}/res/tandemwisp.desktop.in]])
                  set(TW_DESKTOP_ENTRY [[${CMAKE_BINARY_DIR}/tandemwisp.desktop]])")
    install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake)
    install(FILES ${CMAKE_BINARY_DIR}/tandemwisp.desktop DESTINATION share/applications)
endif()
