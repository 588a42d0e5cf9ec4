# Builds TARGETS (a list) in the release tree BINARY, the clang DLL and its
# PDB, configuring the tree first when it has no cache yet; ./run calls it.
#   cmake -DSOURCE= -DBINARY= -DLLVM= -DTARGETS= -P cmake/ReleaseTree.cmake
if(NOT EXISTS "${BINARY}/CMakeCache.txt")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G Ninja
            "-DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/clang-i686.cmake" -DCMAKE_BUILD_TYPE=Release
            -DTERVIK_DLL_ONLY=ON "-DTERVIK_LLVM_VERSION=${LLVM}"
        OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        file(REMOVE "${BINARY}/CMakeCache.txt")
        message(FATAL_ERROR "the release tree does not configure")
    endif()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY}" --target ${TARGETS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the release tree does not build ${TARGETS}")
endif()
