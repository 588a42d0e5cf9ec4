# The release DLL comes from clang and lld (they write Tervik.pdb), built here
# beside this build's own g++ DLL so that the Wine tests run on both.
set(TERVIK_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
# A tree keeps the compilers of its first configure, so a tree made by another
# LLVM version, or with GNU windres, is started afresh.
set(stamp ${TERVIK_RELEASE_DIR}/llvm-version)
set(built_with "")
if(EXISTS ${stamp})
    file(READ ${stamp} built_with)
endif()
set(tools "${TERVIK_LLVM_VERSION} llvm-windres")
if(EXISTS ${TERVIK_RELEASE_DIR}/CMakeCache.txt AND NOT built_with STREQUAL tools)
    file(REMOVE_RECURSE ${TERVIK_RELEASE_DIR} ${CMAKE_BINARY_DIR}/tervik_release-prefix)
endif()
file(WRITE ${stamp} ${tools})
# The release tree's own build, configured on its first run (its build.ninja
# configures it again when its cmake files change) and run on every build. Not
# ExternalProject: its stamps are outputs in this build folder, and CMake
# refuses an output whose path holds "#". One at a time, as they share a tree.
set_property(GLOBAL APPEND PROPERTY JOB_POOLS tervik_release_tree=1)
function(tervik_release_tree target name comment)
    add_custom_target(${target} ${ARGN}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DBINARY=${TERVIK_RELEASE_DIR}
            -DGENERATOR=${CMAKE_GENERATOR} -DTOOLCHAIN=${CMAKE_SOURCE_DIR}/cmake/clang-i686.cmake
            -DLLVM=${TERVIK_LLVM_VERSION} -DTARGET=${name} -P ${CMAKE_SOURCE_DIR}/cmake/ReleaseTree.cmake
        COMMENT "The release tree's ${comment}"
        JOB_POOL tervik_release_tree
        VERBATIM)
endfunction()
tervik_release_tree(tervik_release all Tervik.dll ALL)
# The release tree's DLLs for the tests, each a target of its own, so the
# release and the demo build no test.
tervik_release_tree(tervik_release-floor footprint_floor tests/footprint/Floor.dll)
tervik_release_tree(tervik_release-overrun hardening_overrun tests/hardening/Overrun.dll)
add_dependencies(tervik_release-floor tervik_release)
add_dependencies(tervik_release-overrun tervik_release)

# Each Wine test of the DLL runs once for each compiler's DLL.
set(TERVIK_COMPILERS gcc clang)
set(TERVIK_DLL_gcc $<TARGET_FILE:Tervik>)
set(TERVIK_DLL_clang ${TERVIK_RELEASE_DIR}/Tervik.dll)
