# Run by `cmake --install`: writes the desktop entry for the prefix being
# installed into, known only then, from TW_DESKTOP_ENTRY_IN to
# TW_DESKTOP_ENTRY. The entry starts the program by its installed path, since
# <prefix>/bin (~/.local/bin above all) need not be on the desktop session's
# search path.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
# The path stands in double quotes in the entry's Exec key, where these
# characters would need escapes of their own.
if(prefix MATCHES "[\"\\`$%]")
    message(FATAL_ERROR "The desktop entry cannot start a program under ${prefix}: "
                        "choose a prefix without quotes, backslashes, $ or %.")
endif()
set(TW_EXECUTABLE "${prefix}/bin/tandemwisp")
configure_file("${TW_DESKTOP_ENTRY_IN}" "${TW_DESKTOP_ENTRY}" @ONLY)
