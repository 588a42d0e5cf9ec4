// The loader's attach and detach notifications drive the module's start-up
// and tear-down; the entry point (Startup.cpp) has seeded the stack guard and
// built the static objects before attach. Attach runs under the loader lock,
// so it only remembers the module and the thread and runs the application's
// start-up. Thread notifications pass through and do nothing.
#include "framework/Framework.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return fw::ModuleAttach(module) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        fw::ModuleDetach();
        return TRUE;
    default:
        return TRUE;
    }
}
