# Read by CTest, not CMake: what each Wine test is handed. A test given
# tervik_wine_test(NAME) holds one Wine slot while it runs and is told its
# own name in TERVIK_WINE_TEST, as NAME/RUN: RUN is new at each start of
# ctest, so wine-run tells a test's own later calls (the same prefix) from the
# next test in its slot, and from this test in an earlier run (a fresh one).
# NO_SLOT: named, but no slot (the tests that make the prepared prefixes).
string(RANDOM LENGTH 16 ALPHABET 0123456789abcdef TERVIK_WINE_RUN)
function(tervik_wine_test name)
    set(properties ENVIRONMENT_MODIFICATION "TERVIK_WINE_TEST=set:${name}/${TERVIK_WINE_RUN}")
    if(NOT "${ARGN}" STREQUAL "NO_SLOT")
        list(APPEND properties RESOURCE_GROUPS wine:1)
    endif()
    set_tests_properties("${name}" PROPERTIES ${properties})
endfunction()
