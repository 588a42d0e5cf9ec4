# Tests of the win32 build run under Wine, in a prefix of their own inside the
# build folder, never the user's ~/.wine.
set(TERVIK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TERVIK_LOCALES ${CMAKE_BINARY_DIR}/locales)
# The prefixes of the Wine slots, one for each test running at a time.
set(TERVIK_WINE_SLOTS ${CMAKE_BINARY_DIR}/wine-slots)
# What every file of a prepared prefix holds, listed by --prepare.
set(TERVIK_TREE_STATE ${CMAKE_SOURCE_DIR}/tools/tree-state.sh)
set(TERVIK_PREFIX_COPY ${CMAKE_SOURCE_DIR}/tools/prefix-copy.py)
foreach(var TERVIK_WINEPREFIX TERVIK_LOCALES TERVIK_WINE_SLOTS TERVIK_TREE_STATE TERVIK_PYTHON TERVIK_PREFIX_COPY)
    string(REPLACE "'" "'\\''" ${var}_SH "${${var}}")
endforeach()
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

# Test programs link everything statically so Wine needs no mingw DLLs, and
# each waits as it ends for its threads still starting (StartingThreads.h).
# WMAIN: the program takes its paths from the wide command line (wmain), whole
# in any code page, as the 8-bit argv is not.
function(tervik_wine_test_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WMAIN" "" "")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/wine/StartingThreads.cpp)
    target_link_libraries(${target} PRIVATE tervik_warnings tervik_static_runtime)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    if(arg_WMAIN)
        target_link_options(${target} PRIVATE -municode)
    endif()
endfunction()

# Every test of this build holds one Wine slot while it runs: a prefix of its
# own, made afresh from the prepared one, and a display of its own when ./run
# gives one (tools/wine-run). CTest hands the slots out, never one to two tests
# at once, and tells each test its slot and, through cmake/wine-slots/slot.cmake,
# its name; `ctest --preset win32` reads the slots from wine-slots.json, ./run
# writes one with a slot for each job. Set at the end of the top folder, on the
# tests of every folder, so a test added anywhere has its slot; the folder
# cmake/wine-slots, added last, hands them to CTest.
cmake_host_system_information(RESULT TERVIK_CORES QUERY NUMBER_OF_LOGICAL_CORES)
function(tervik_wine_slots_json file count)
    set(slots "")
    foreach(id RANGE 1 ${count})
        math(EXPR id "${id} - 1")
        list(APPEND slots "{ \"id\": \"${id}\", \"slots\": 1 }")
    endforeach()
    list(JOIN slots ", " slots)
    file(WRITE ${file} "{ \"version\": { \"major\": 1, \"minor\": 0 }, \"local\": [ { \"wine\": [ ${slots} ] } ] }\n")
endfunction()
tervik_wine_slots_json(${CMAKE_BINARY_DIR}/wine-slots.json ${TERVIK_CORES})
function(tervik_give_wine_slots)
    set(dirs ${CMAKE_SOURCE_DIR})
    set(tests "")
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(in_dir DIRECTORY ${dir} PROPERTY TESTS)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND tests ${in_dir})
        list(APPEND dirs ${subdirs})
    endwhile()
    # The tests that make the prepared prefixes are named but hold no slot.
    set(text "include([==[${CMAKE_SOURCE_DIR}/cmake/wine-slots/slot.cmake]==])\n")
    foreach(test IN LISTS tests)
        set(slot "")
        if(test MATCHES "^wine\\.prefix")
            set(slot " NO_SLOT")
        endif()
        string(APPEND text "tervik_wine_test([==[${test}]==]${slot})\n")
    endforeach()
    # CTest reads a folder's included files before its tests, and its folders
    # in turn: the folder cmake/wine-slots, added last, sees every test.
    get_property(subdirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
    list(POP_BACK subdirs last)
    if(NOT last STREQUAL "${CMAKE_SOURCE_DIR}/cmake/wine-slots")
        message(FATAL_ERROR "cmake/wine-slots must be the last folder added, not ${last}")
    endif()
    file(WRITE ${TERVIK_WINE_SLOT_TESTS}.in "${text}")
    configure_file(${TERVIK_WINE_SLOT_TESTS}.in ${TERVIK_WINE_SLOT_TESTS} COPYONLY)
endfunction()
set(TERVIK_WINE_SLOT_TESTS ${CMAKE_BINARY_DIR}/cmake/wine-slots/slots.cmake)
cmake_language(DEFER CALL tervik_give_wine_slots)
