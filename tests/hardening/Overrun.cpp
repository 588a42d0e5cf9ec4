// A plug-in whose command overruns a stack buffer, built with every one of
// Tervik's compile and link options: the canary, not the smashed return
// address, must end the host.
#include "hostapi/Boundary.h"
#include "hostapi/HostFunctions.h"
#include "hostapi/HostTypes.h"

#include <string.h>

namespace {

// Read at run time, so the compiler cannot see the overrun coming.
volatile size_t g_past = 64;

} // namespace

extern "C" HostBool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id) {
    if (!lookup || id == HostHandle::None)
        return false;
    const auto loadFunc =
        reinterpret_cast<HostFnPtr<HostFn::kivfunc_LoadFunc>>(lookup(id, "kivfunc.LoadFunc"));
    const auto insertItem =
        reinterpret_cast<HostFnPtr<HostFn::menu_InsertItem>>(lookup(id, "menu.InsertItem"));
    if (!loadFunc || !insertItem)
        return false;
    loadFunc(id, "ExtTervik", HostType::Bool, 0);
    insertItem(id, "ExtTervik", "Overrun");
    return true;
}

extern "C" HostBool HOSTCALL ExtAbout(HostHandle, HostHandle) {
    return true;
}

// Past the buffer, the canary and the return address.
extern "C" HostBool HOSTCALL ExtTervik(HostHandle, HostHandle) {
    char buffer[16];
    memset(buffer, 'x', sizeof buffer + g_past);
    return buffer[0] == 'x';
}

extern "C" const char* HOSTCALL ExtGetApiVersion() {
    return "1.6";
}

TERVIK_CHECK_EXPORT_SHAPES();
