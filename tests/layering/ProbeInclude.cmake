# Compiles a source holding one #include "HEADER" with the include folders
# INCLUDE_DIRS and checks the outcome against EXPECT:
#   compiles               the header is reachable and compiles;
#   compiles_without_asio  the same, and asio is not among what it brings in;
#   fails                  the compiler cannot find the header (any other
#                          error fails the case, so that it proves the layering).
# Run as cmake -DCOMPILER=... -DINCLUDE_DIRS=... -DHEADER=... -DEXPECT=...
#             -DPROBE=<source to write> -P ProbeInclude.cmake
set(source "#include \"${HEADER}\"\n")
if(EXPECT STREQUAL "compiles_without_asio")
    string(APPEND source "#ifdef ASIO_VERSION\n#error ${HEADER} brings in asio\n#endif\n")
endif()
file(WRITE "${PROBE}" "${source}")

set(flags)
foreach(dir IN LISTS INCLUDE_DIRS)
    list(APPEND flags "-I${dir}")
endforeach()
execute_process(
    COMMAND "${COMPILER}" -std=c++20 -fPIC -fsyntax-only ${flags} "${PROBE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)

if(EXPECT STREQUAL "fails")
    if(result EQUAL 0)
        message(FATAL_ERROR "${HEADER} is reachable from these include folders:\n${INCLUDE_DIRS}")
    endif()
    # The compiler must miss the header itself (GCC's and Clang's wording), not
    # something it includes.
    string(FIND "${errors}" "${HEADER}: No such file" gcc_missed)
    string(FIND "${errors}" "'${HEADER}' file not found" clang_missed)
    if(gcc_missed EQUAL -1 AND clang_missed EQUAL -1)
        message(FATAL_ERROR "The probe failed, but not for want of ${HEADER}:\n${errors}")
    endif()
    message(STATUS "${HEADER} is out of reach, as it should be")
elseif(EXPECT MATCHES "^compiles")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${HEADER} does not compile:\n${output}${errors}")
    endif()
    message(STATUS "${HEADER} compiles")
else()
    message(FATAL_ERROR "EXPECT must be compiles, compiles_without_asio or fails, not '${EXPECT}'")
endif()
