# Builds TARGET in the release tree BINARY, configuring it first when it has
# no cache yet: cmake -DSOURCE= -DBINARY= -DGENERATOR= -DTOOLCHAIN= -DLLVM= -DTARGET= -P
if(NOT EXISTS "${BINARY}/CMakeCache.txt")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
            "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DCMAKE_BUILD_TYPE=Release -DTERVIK_DLL_ONLY=ON
            "-DTERVIK_LLVM_VERSION=${LLVM}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        file(REMOVE "${BINARY}/CMakeCache.txt")
        message(FATAL_ERROR "the release tree does not configure")
    endif()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY}" --target "${TARGET}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the release tree's ${TARGET} does not build")
endif()
