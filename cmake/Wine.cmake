# Tests of the win32 build run under Wine, in a prefix of their own inside the
# build folder, never the user's ~/.wine.
set(TERVIK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TERVIK_LOCALES ${CMAKE_BINARY_DIR}/locales)
configure_file(${CMAKE_SOURCE_DIR}/tools/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# GoogleTest for mingw, from Debian's sources.
find_path(TERVIK_GOOGLETEST_DIR googletest/include/gtest/gtest.h PATHS /usr/src/googletest
    NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${TERVIK_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Creates the prefix once, before any test needs it.
add_test(NAME wine.prefix COMMAND ${CMAKE_BINARY_DIR}/wine-run --prepare)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
# The same for each other system code page the tests run under, set through the
# locale: fixture wine-932 and wine-65001.
set(TERVIK_LOCALE_932 ja_JP.UTF-8)
set(TERVIK_LOCALE_65001 ka_GE.UTF-8)
foreach(codepage 932 65001)
    add_test(NAME wine.prefix.${codepage} COMMAND ${CMAKE_BINARY_DIR}/wine-run --prepare)
    set_tests_properties(wine.prefix.${codepage} PROPERTIES FIXTURES_SETUP wine-${codepage}
        TIMEOUT 300 ENVIRONMENT TERVIK_LOCALE=${TERVIK_LOCALE_${codepage}})
endforeach()

# Test programs link everything statically so Wine needs no mingw DLLs.
# WMAIN: the program takes its paths from the wide command line (wmain), whole
# in any code page, as the 8-bit argv is not.
function(tervik_wine_test_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WMAIN" "" "")
    target_link_libraries(${target} PRIVATE tervik_warnings tervik_static_runtime)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    if(arg_WMAIN)
        target_link_options(${target} PRIVATE -municode)
    endif()
endfunction()
