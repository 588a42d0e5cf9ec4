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
# The release tree is built by ./run, through cmake/ReleaseTree.cmake, after
# this tree: not by a target here, as CMake refuses a custom target, and
# ExternalProject's stamps, in a build folder whose path holds "#".

# Each Wine test of the DLL runs once for each compiler's DLL.
set(TERVIK_COMPILERS gcc clang)
set(TERVIK_DLL_gcc $<TARGET_FILE:Tervik>)
set(TERVIK_DLL_clang ${TERVIK_RELEASE_DIR}/Tervik.dll)
