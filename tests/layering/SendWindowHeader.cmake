# Fails when a source of the program outside the send window's own files
# includes the send window's header: a window that needs a command number or
# a service of the send window takes it from a header of its own (the tray
# commands, the services/ roles), not from the whole window.
# Run as cmake -DSOURCE_ROOT=... -P SendWindowHeader.cmake
set(allowed
    # The send window itself, in its parts.
    "app/WspDlg\\.(h|cpp)"
    "app/WspDlg[A-Za-z]+\\.cpp"
    # The application that makes it, and the hidden frame that belongs to it
    # and ends it.
    "app/Wsp\\.cpp"
    "app/MainFrm\\.cpp"
    # The test hooks, which drive the send window as a user would.
    "app/TestControl\\.cpp")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_ROOT}"
    "${SOURCE_ROOT}/*.h" "${SOURCE_ROOT}/*.cpp")
set(offenders)
foreach(source IN LISTS sources)
    if(source MATCHES "^(build[^/]*|tests|bench|fuzz|tools|\\.git)/")
        continue()
    endif()
    file(STRINGS "${SOURCE_ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/WspDlg\\.h\"")
    if(NOT includes)
        continue()
    endif()
    set(ok FALSE)
    foreach(pattern IN LISTS allowed)
        if(source MATCHES "^${pattern}$")
            set(ok TRUE)
        endif()
    endforeach()
    if(NOT ok)
        list(APPEND offenders "${source}")
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " listed)
    message(FATAL_ERROR "These files include app/WspDlg.h but are not the send window's own:\n  ${listed}")
endif()
message(STATUS "Only the send window's own files include app/WspDlg.h")
