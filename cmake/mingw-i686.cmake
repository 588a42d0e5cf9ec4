# Cross-compiles the 32-bit Windows product with Debian's mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
# The one LLVM version of both Debian releases, named once in tools/llvm-version.
if(NOT TERVIK_LLVM_VERSION)
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tools/llvm-version TERVIK_LLVM_VERSION LIMIT_COUNT 1)
endif()
# LLVM's windres: GNU windres hands the include folders to the preprocessor
# through a shell, unquoted, and a folder with "&" or "'" breaks it.
set(CMAKE_RC_COMPILER llvm-windres-${TERVIK_LLVM_VERSION})
set(CMAKE_RC_FLAGS_INIT --target=pe-i386)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
