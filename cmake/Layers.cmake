# tw_publish_headers(<target> [HEADERS <h>...] [PRIVATE_HEADERS <h>...])
#
# Gives a target an include folder that holds its own headers and nothing
# else, so that code sees only the headers of the target itself and of the
# libraries it links: including a header of a layer above, or of a library
# not linked, fails to compile. Includes keep the path from the top of the
# source tree ("platform/base/String.h"); each header is linked (symbolically,
# so edits are seen at once) as
#     ${CMAKE_BINARY_DIR}/include/<target>/<folder>/<Header>.h
# and that folder is the target's PUBLIC include directory (PRIVATE for an
# executable, INTERFACE for an interface library).
#
# A target's headers are the .h files beside its .cpp sources with the same
# base name (so adding a class means adding its .cpp to the target's list),
# plus the header-only files named under HEADERS, paths relative to the
# calling list file. PRIVATE_HEADERS are for the target's own sources only
# (asio-bound internals, say): they go to include-private/<target>, which only
# the target itself sees, even when a .cpp of the same name is a source.
#
# The headers are gathered when the calling directory is done, so sources
# added later with target_sources count too. A header belongs to one library;
# two libraries publishing the same header is an error. (An executable may
# compile a library's source itself and so publish that one header again.)
get_filename_component(TW_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(tw_publish_headers target)
    cmake_parse_arguments(P "" "" "HEADERS;PRIVATE_HEADERS" ${ARGN})
    foreach(kind HEADERS PRIVATE_HEADERS)
        set(absolute)
        foreach(header IN LISTS P_${kind})
            get_filename_component(header "${header}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_LIST_DIR}")
            list(APPEND absolute "${header}")
        endforeach()
        set_property(TARGET ${target} APPEND PROPERTY TW_${kind} "${absolute}")
    endforeach()

    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set(scope INTERFACE)
    elseif(type STREQUAL "EXECUTABLE")
        set(scope PRIVATE)
    else()
        set(scope PUBLIC)
    endif()
    target_include_directories(${target} ${scope} "${CMAKE_BINARY_DIR}/include/${target}")
    if(P_PRIVATE_HEADERS)
        target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/include-private/${target}")
    endif()
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tw_link_headers [[${target}]])")
endfunction()

function(_tw_link_header target header folder)
    file(RELATIVE_PATH path "${TW_SOURCE_ROOT}" "${header}")
    if(path MATCHES "^\\.\\./")
        message(FATAL_ERROR "${target}: header ${header} lies outside the source tree")
    endif()
    get_filename_component(parent "${folder}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${header}" "${folder}/${path}" SYMBOLIC)

    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
        get_property(owner GLOBAL PROPERTY "TW_HEADER_OWNER:${path}")
        if(owner AND NOT owner STREQUAL target)
            message(FATAL_ERROR "${path} is published by both ${owner} and ${target}")
        endif()
        set_property(GLOBAL PROPERTY "TW_HEADER_OWNER:${path}" ${target})
    endif()
endfunction()

function(_tw_link_headers target)
    set(public_folder "${CMAKE_BINARY_DIR}/include/${target}")
    set(private_folder "${CMAKE_BINARY_DIR}/include-private/${target}")
    # Start empty so that a header taken off the target is no longer reachable.
    file(REMOVE_RECURSE "${public_folder}" "${private_folder}")
    file(MAKE_DIRECTORY "${public_folder}")

    get_target_property(private_headers ${target} TW_PRIVATE_HEADERS)
    get_target_property(headers ${target} TW_HEADERS)
    if(NOT headers)
        set(headers)
    endif()
    if(NOT private_headers)
        set(private_headers)
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$")
                continue()
            endif()
            get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
            string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
            if(EXISTS "${header}" AND NOT header IN_LIST private_headers)
                list(APPEND headers "${header}")
            endif()
        endforeach()
    endif()

    list(REMOVE_DUPLICATES headers)
    foreach(header IN LISTS headers)
        if(NOT EXISTS "${header}")
            message(FATAL_ERROR "${target}: no header ${header}")
        endif()
        _tw_link_header(${target} "${header}" "${public_folder}")
    endforeach()
    foreach(header IN LISTS private_headers)
        if(NOT EXISTS "${header}")
            message(FATAL_ERROR "${target}: no header ${header}")
        endif()
        _tw_link_header(${target} "${header}" "${private_folder}")
    endforeach()
endfunction()
