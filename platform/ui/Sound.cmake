# Sounds through libcanberra, which plays through whatever sound server or
# device the desktop has and stays quiet without one.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TW_CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
target_sources(tw_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Sound.cpp)
target_link_libraries(tw_ui PRIVATE PkgConfig::TW_CANBERRA)
