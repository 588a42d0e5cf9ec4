// The guard and failure handler that -fstack-protector-strong calls are the
// DLL's own: gcc's libssp would import ADVAPI32 and msvcrt's file functions,
// and Debian 13's mingwex others.
#include "framework/win32/StackGuard.h"

#include "framework/GuardMix.h"

#include <windows.h>

#include <cstdint>

namespace {

// The loader's default, which it replaces in an image whose load config points
// at the guard: the value to expect when nothing seeded it.
constexpr std::uintptr_t kUnseeded = 0xBB40E64E;
constexpr UINT kStackBufferOverrun = 0xC0000409;

} // namespace

extern "C" {

std::uintptr_t __stack_chk_guard = kUnseeded;

// The stack is not to be trusted here: no box, no exception that the host's
// handlers could unwind, no return to a smashed frame. Where the system has
// __fastfail (int 0x29, the code in ECX) it ends the process at once and
// Windows Error Reporting keeps a report and a dump; where it has not, the
// interrupt would raise an exception for the host's handlers, and
// TerminateProcess ends the process with the same code, unreported.
[[noreturn]] void __stack_chk_fail() {
    if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE))
        __asm__ volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "memory");
    for (;;)
        TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
}

} // extern "C"

namespace fw {

// What MSVC's start-up mixes: time, the process and thread, the performance
// counter, and a stack address, which ASLR moves. Mixed in even where the
// loader seeded the guard, by steps that lose nothing it gave: Wine's loader
// seeds from the tick count and the process ID alone, and gave two processes
// the same guard.
__attribute__((no_stack_protector, noinline)) void SeedStackGuard() {
    FILETIME time = {};
    GetSystemTimeAsFileTime(&time);
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    const std::uint32_t values[] = {
        time.dwLowDateTime,
        time.dwHighDateTime,
        GetCurrentProcessId(),
        GetCurrentThreadId(),
        GetTickCount(),
        counter.LowPart,
        static_cast<std::uint32_t>(counter.HighPart),
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&time))};
    std::uintptr_t seed = MixIntoGuard(static_cast<std::uint32_t>(__stack_chk_guard), values);
    if (seed == kUnseeded || seed == 0)
        seed = ~kUnseeded;
    __stack_chk_guard = seed;
}

} // namespace fw
