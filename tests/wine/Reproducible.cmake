# Builds Tervik.dll afresh from a copy of the source in a scratch folder, so
# that neither the checkout's path nor the build folder's may reach the bytes,
# and compares each named file with the one in the reference build folder.
# The copy lies where a newcomer's clone might (FOLDER, tools/newcomer-folder:
# a space, accents, Cyrillic, CJK and & ' # % ( ) [ ] $ ` ! ~ { } @ = , +,
# over 120 characters), its build in
# build/win32 inside it, as ./run builds.
foreach(var SOURCE SCRATCH FOLDER TOOLCHAIN GENERATOR REFERENCE FILES)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} not given")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
set(copy "${SCRATCH}/${FOLDER}")
set(build "${copy}/build/win32")
# The checkout's own path escaped: "c++" is no regular expression.
string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" source "${SOURCE}")
file(COPY "${SOURCE}/" DESTINATION "${copy}" REGEX "^${source}/(build|dist|out|\\.git)$" EXCLUDE)
get_filename_component(toolchain "${TOOLCHAIN}" NAME)
execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${copy}" -B "${build}" -G "${GENERATOR}"
        "-DCMAKE_TOOLCHAIN_FILE=${copy}/cmake/${toolchain}" -DCMAKE_BUILD_TYPE=Release
        -DTERVIK_DLL_ONLY=ON
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configure failed:\n${out}")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} --build "${build}" --target Tervik
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "build failed:\n${out}")
endif()

string(REPLACE "," ";" FILES "${FILES}")
foreach(name IN LISTS FILES)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${REFERENCE}/${name}" "${build}/${name}"
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        file(SHA256 "${REFERENCE}/${name}" a)
        file(SHA256 "${build}/${name}" b)
        message(FATAL_ERROR "a second build differs:\n  ${REFERENCE}/${name} ${a}\n  ${build}/${name} ${b}")
    endif()
    message(STATUS "rebuilt ${name} is byte for byte the same")
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
