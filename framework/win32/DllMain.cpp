// The loader's attach and detach notifications drive the module's start-up
// and tear-down; the entry point (Startup.cpp) has built the static objects
// before attach. Attach runs under the loader lock, so it only seeds the stack
// guard and remembers the module and the thread. Thread notifications pass
// through and do nothing.
#include "framework/Framework.h"
#include "framework/win32/StackGuard.h"

// No canary here: this frame is live while the guard changes.
extern "C" __attribute__((no_stack_protector)) BOOL WINAPI DllMain(HINSTANCE module, DWORD reason,
                                                                   LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        fw::SeedStackGuard();
        return fw::ModuleAttach(module) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        fw::ModuleDetach();
        return TRUE;
    default:
        return TRUE;
    }
}
