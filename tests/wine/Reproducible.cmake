# Builds Tervik.dll afresh in a scratch folder and compares it with the reference bytes.
foreach(var SOURCE SCRATCH TOOLCHAIN BUILD_TYPE GENERATOR REFERENCE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} not given")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}" -G "${GENERATOR}"
        "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configure failed:\n${out}")
endif()
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(
    COMMAND ${CMAKE_COMMAND} --build "${SCRATCH}" --target Tervik --parallel ${jobs}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "build failed:\n${out}")
endif()

set(rebuilt "${SCRATCH}/Tervik.dll")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${REFERENCE}" "${rebuilt}"
    RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
    file(SHA256 "${REFERENCE}" a)
    file(SHA256 "${rebuilt}" b)
    message(FATAL_ERROR "a second build differs:\n  ${REFERENCE} ${a}\n  ${rebuilt} ${b}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "rebuilt Tervik.dll is byte for byte the same")
