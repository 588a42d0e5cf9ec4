// The loader's attach and detach notifications drive the module's start-up
// and tear-down; the run-time has built the static objects before attach and
// destroys them after detach. Attach runs under the loader lock, so it only
// remembers the module and the thread. Thread notifications are left on: the
// run-time's start-up code gives every module a TLS directory, and the loader
// refuses DisableThreadLibraryCalls to such a module.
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
