# The release DLL comes from clang and lld (they write Tervik.pdb), built here
# beside this build's own g++ DLL so that the Wine tests run on both.
include(ExternalProject)
set(TERVIK_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
# A tree keeps the compilers of its first configure, so a tree made by another
# LLVM version, or with GNU windres, is started afresh; the version among the
# arguments configures it again.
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
ExternalProject_Add(tervik_release
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    # No download: without it the module globs SOURCE_DIR to see that it is
    # there, and a folder with "[x]" reads as a set of characters.
    DOWNLOAD_COMMAND ""
    BINARY_DIR ${TERVIK_RELEASE_DIR}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/clang-i686.cmake
        -DCMAKE_BUILD_TYPE=Release
        -DTERVIK_DLL_ONLY=ON
        -DTERVIK_LLVM_VERSION=${TERVIK_LLVM_VERSION}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${TERVIK_RELEASE_DIR}/Tervik.dll ${TERVIK_RELEASE_DIR}/Tervik.pdb
        ${TERVIK_RELEASE_DIR}/INSTALL.txt)
# The release tree's DLLs for the tests, each a step of its own out of the
# release's own steps, so the release and the demo build no test.
function(tervik_release_test_dll step target byproduct)
    ExternalProject_Add_Step(tervik_release ${step}
        COMMAND ${CMAKE_COMMAND} --build ${TERVIK_RELEASE_DIR} --target ${target}
        DEPENDEES build
        ALWAYS ON
        EXCLUDE_FROM_MAIN ON
        BYPRODUCTS ${TERVIK_RELEASE_DIR}/${byproduct})
    ExternalProject_Add_StepTargets(tervik_release ${step})
endfunction()
# The floor, for the footprint program; the plug-in that overruns its stack,
# for the stack-guard tests.
tervik_release_test_dll(floor footprint_floor tests/footprint/Floor.dll)
tervik_release_test_dll(overrun hardening_overrun tests/hardening/Overrun.dll)

# Each Wine test of the DLL runs once for each compiler's DLL.
set(TERVIK_COMPILERS gcc clang)
set(TERVIK_DLL_gcc $<TARGET_FILE:Tervik>)
set(TERVIK_DLL_clang ${TERVIK_RELEASE_DIR}/Tervik.dll)
