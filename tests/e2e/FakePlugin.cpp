// Plug-ins that a real Quarn would refuse or that misbehave, to see the host
// program's error exits.
#include "hostapi/Boundary.h"
#include "hostapi/HostFunctions.h"

#include <windows.h>

namespace {

template <class F> F HostFunction(HostLookupFn lookup, HostHandle id, const char* name) {
    return reinterpret_cast<F>(lookup(id, name));
}

using LoadFunc = HostFnPtr<HostFn::kivfunc_LoadFunc>;
using InsertItem = HostFnPtr<HostFn::menu_InsertItem>;

} // namespace

#ifdef FAKE_INIT_RESULT
// Registers one command, then says that init failed: the host must not go on.
extern "C" __declspec(dllexport) HostBool HOSTCALL ExtInitPlugin(HostLookupFn lookup,
                                                                 HostHandle id) {
    if (auto load = HostFunction<LoadFunc>(lookup, id, "kivfunc.LoadFunc"))
        load(id, "ExtAbout", HostType::Result, 0);
    return FAKE_INIT_RESULT;
}
#endif

#if defined(FAKE_HANG) || defined(FAKE_CRASH)
// One command in the menu, which misbehaves when run.
extern "C" __declspec(dllexport) HostBool HOSTCALL ExtInitPlugin(HostLookupFn lookup,
                                                                 HostHandle id) {
    auto load = HostFunction<LoadFunc>(lookup, id, "kivfunc.LoadFunc");
    auto insert = HostFunction<InsertItem>(lookup, id, "menu.InsertItem");
    if (!load || !insert)
        return false;
    load(id, "ExtMisbehave", HostType::Bool, 0);
    insert(id, "ExtMisbehave", FAKE_CAPTION);
    return true;
}

extern "C" __declspec(dllexport) HostBool HOSTCALL ExtMisbehave(HostHandle, HostHandle) {
#ifdef FAKE_HANG
    // Only the host's fallback timer ends the run.
    for (;;)
        Sleep(1000);
#else
    // An access violation that nothing handles: the process must end at once.
    *static_cast<volatile int*>(nullptr) = 1;
    return true;
#endif
}
#endif

// Present in every variant, so a missing ExtInitPlugin is the only thing wrong.
extern "C" __declspec(dllexport) HostBool HOSTCALL ExtAbout(HostHandle, HostHandle) {
    return true;
}
