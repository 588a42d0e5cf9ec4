// The DLL's own entry point, in place of mingw-w64's start-up code, which is
// not compiled with Control Flow Guard and calls through pointers it keeps in
// writable memory: the exit table on the heap, the thread-key destructors, and
// a frame registration it looks up in whatever libgcc_s_dw2-1.dll the host has
// loaded. Here the linker's constructor list runs before DllMain, and its
// destructor list after DllMain's detach: both lists are read-only, and with
// Control Flow Guard every call through them is checked like the rest. No
// atexit: the static objects register no destructor (TervikApp.cpp). Nothing
// here needs a TLS directory or the pseudo-relocation run-time.
#include "framework/win32/StackGuard.h"

#include <windows.h>

extern "C" {

using Routine = void (*)();

// Both linkers write these lists: -1 or a count, the routines, then a null.
extern const Routine __CTOR_LIST__[];
extern const Routine __DTOR_LIST__[];

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

} // extern "C"

namespace {

bool g_attached = false;

// In the order GNU's start-up code runs them: constructors the last first,
// destructors the first first.
void Construct() {
    unsigned count = 0;
    while (__CTOR_LIST__[count + 1])
        ++count;
    for (; count > 0; --count)
        __CTOR_LIST__[count]();
}

void Destroy() {
    for (const Routine* routine = __DTOR_LIST__ + 1; *routine; ++routine)
        (*routine)();
}

} // namespace

// No canary: the guard is seeded while this frame is live.
extern "C" __attribute__((no_stack_protector)) BOOL WINAPI DllMainCRTStartup(HINSTANCE module,
                                                                             DWORD reason,
                                                                             LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // Before the first constructor, as MSVC's and mingw-w64's start-up
        // code do: a constructor's frame may hold a canary, and one built on
        // the unseeded guard would hold the public default.
        fw::SeedStackGuard();
        Construct();
        g_attached = DllMain(module, reason, reserved) != FALSE;
        if (!g_attached) {
            // Windows then sends a detach, a loader need not: the module is
            // torn down here, and a later detach finds nothing to do.
            DllMain(module, DLL_PROCESS_DETACH, reserved);
            Destroy();
        }
        return g_attached ? TRUE : FALSE;
    case DLL_PROCESS_DETACH: {
        if (!g_attached)
            return TRUE;
        g_attached = false;
        const BOOL result = DllMain(module, reason, reserved);
        Destroy();
        return result;
    }
    default:
        return DllMain(module, reason, reserved);
    }
}
