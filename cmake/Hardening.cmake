# What a review of an in-process DLL reads first, for every Windows module that
# links tervik_hardening: Tervik.dll and, through its link libraries, the floor.
# - NO_SEH: the DLL registers no SEH handler, and a SafeSEH table cannot be
#   linked (the resource and the import stubs lack one).
# - Stack canaries, with the DLL's own guard and failure handler (StackGuard),
#   not libssp: -fstack-protector-strong on compiling only, as gcc's driver
#   would add libssp to a link that names it.
# - No auto-import: a change that would need the pseudo-relocation run-time
#   fails to link, and nothing in the DLL runs that run-time (Startup, below).
#   Not --disable-runtime-pseudo-reloc: GNU ld then takes a linker script that
#   puts .rdata into .data.
# - The DLL's own start-up code (Startup), not mingw-w64's: that code calls
#   through pointers in writable memory unchecked, and brings a TLS directory
#   and the pseudo-relocation run-time with it.
# - No CET flag: Windows has no shadow stacks for 32-bit processes.
add_library(tervik_hardening INTERFACE)
target_sources(tervik_hardening INTERFACE
    ${CMAKE_SOURCE_DIR}/framework/win32/StackGuard.cpp
    ${CMAKE_SOURCE_DIR}/framework/win32/Startup.cpp)
target_compile_options(tervik_hardening INTERFACE -fstack-protector-strong)
target_link_options(tervik_hardening INTERFACE -nostartfiles -Wl,--no-seh -Wl,--disable-auto-import)
# Control Flow Guard and the load config that carries it and the guard's
# address, from clang and lld only: GCC has no CFG, and GNU ld writes no load
# config.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_sources(tervik_hardening INTERFACE ${CMAKE_SOURCE_DIR}/framework/win32/LoadConfig.cpp)
    target_compile_options(tervik_hardening INTERFACE -mguard=cf)
    target_link_options(tervik_hardening INTERFACE -mguard=cf)
endif()
