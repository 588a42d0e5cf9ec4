// Plug-ins that a real Quarn would refuse or that misbehave, to see the host
// program's error exits.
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
extern "C" __declspec(dllexport) bool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id) {
    if (auto load = HostFunction<LoadFunc>(lookup, id, "kivfunc.LoadFunc"))
        load(id, "ExtAbout", HostType::Result, 0);
    return FAKE_INIT_RESULT;
}
#endif

#ifdef FAKE_HANG
// A command that never returns: only the host's fallback timer ends the run.
extern "C" __declspec(dllexport) bool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id) {
    auto load = HostFunction<LoadFunc>(lookup, id, "kivfunc.LoadFunc");
    auto insert = HostFunction<InsertItem>(lookup, id, "menu.InsertItem");
    if (!load || !insert)
        return false;
    load(id, "ExtHang", HostType::Bool, 0);
    insert(id, "ExtHang", "Hang");
    return true;
}

extern "C" __declspec(dllexport) bool HOSTCALL ExtHang(HostHandle, HostHandle) {
    for (;;)
        Sleep(1000);
}
#endif

// Present in every variant, so a missing ExtInitPlugin is the only thing wrong.
extern "C" __declspec(dllexport) bool HOSTCALL ExtAbout(HostHandle, HostHandle) {
    return true;
}
