# Cross-compiles the 32-bit Windows DLL with clang and lld against Debian's
# mingw-w64 headers and libraries; the release DLL and its PDB come from here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
# The one LLVM version of both Debian releases, named once in tools/llvm-version.
if(NOT TERVIK_LLVM_VERSION)
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tools/llvm-version TERVIK_LLVM_VERSION LIMIT_COUNT 1)
endif()
set(CMAKE_C_COMPILER clang-${TERVIK_LLVM_VERSION})
set(CMAKE_CXX_COMPILER clang++-${TERVIK_LLVM_VERSION})
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
# LLVM's windres: GNU windres hands the include folders to the preprocessor
# through a shell, unquoted, and a folder with "&" or "'" breaks it.
set(CMAKE_RC_COMPILER llvm-windres-${TERVIK_LLVM_VERSION})
set(CMAKE_RC_FLAGS_INIT --target=pe-i386)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# lld-14 would give an ordinal base of 0; the mingw gcc's folder has libgcc.
find_program(TERVIK_LLD ld.lld-${TERVIK_LLVM_VERSION} REQUIRED)
execute_process(COMMAND i686-w64-mingw32-gcc-posix -print-libgcc-file-name
    OUTPUT_VARIABLE TERVIK_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(TERVIK_GCC_LIBDIR "${TERVIK_LIBGCC}" DIRECTORY)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld --ld-path=${TERVIK_LLD} -L${TERVIK_GCC_LIBDIR}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${CMAKE_SHARED_LINKER_FLAGS_INIT}")
