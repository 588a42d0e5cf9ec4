// Plug-ins that a real Quarn would refuse, to see the host program's error exits.
#include "hostapi/HostTypes.h"

#ifdef FAKE_INIT_RESULT
// Registers one command, then says that init failed: the host must not go on.
extern "C" __declspec(dllexport) bool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id) {
    using LoadFunc = std::uint32_t(HOSTCALL*)(HostHandle, const char*, HostTypeID, std::uint32_t);
    if (void* load = lookup(id, "kivfunc.LoadFunc"))
        reinterpret_cast<LoadFunc>(load)(id, "ExtAbout", HostType::Result, 0);
    return FAKE_INIT_RESULT;
}
#endif

// Present in both, so the missing one is the only thing wrong.
extern "C" __declspec(dllexport) bool HOSTCALL ExtAbout(HostHandle, HostHandle) {
    return true;
}
