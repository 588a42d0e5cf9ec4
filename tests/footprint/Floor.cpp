// The least a plug-in with Tervik's boundary can cost its host: it binds the
// same host names, registers the same two commands and shows the same save
// dialog, and does nothing else. Tervik's footprint is measured against it.
#include "hostapi/Boundary.h"
#include "hostapi/HostFunctions.h"
#include "hostapi/HostTypes.h"

#include <windows.h>

#include <commdlg.h>

namespace {

const char* const kNames[] = {
#define FLOOR_NAME(name, ...) name,
    TERVIK_HOST_FUNCTIONS(FLOOR_NAME)
#undef FLOOR_NAME
};

void* g_fn[kHostFunctionCount];

template <HostFn F> HostFnPtr<F> Bound() {
    return reinterpret_cast<HostFnPtr<F>>(g_fn[static_cast<unsigned>(F)]);
}

} // namespace

// Attach does nothing more: the entry point, Tervik's own, seeds the stack guard.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

extern "C" HostBool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id) {
    if (!lookup || id == HostHandle::None)
        return false;
    for (size_t i = 0; i < kHostFunctionCount; ++i)
        g_fn[i] = lookup(id, kNames[i]);
    const auto loadFunc = Bound<HostFn::kivfunc_LoadFunc>();
    const auto insertItem = Bound<HostFn::menu_InsertItem>();
    if (!loadFunc || !insertItem)
        return false;
    loadFunc(id, "ExtTervik", HostType::Bool, 0);
    loadFunc(id, "ExtAbout", HostType::Result, 0);
    insertItem(id, "ExtTervik", "Tervik");
    insertItem(id, "ExtAbout", "About");
    return true;
}

extern "C" HostBool HOSTCALL ExtAbout(HostHandle, HostHandle) {
    return true;
}

// The dialog as Tervik asks for it, so its own cost is counted on both sides.
extern "C" HostBool HOSTCALL ExtTervik(HostHandle, HostHandle) {
    WCHAR path[MAX_PATH] = L"";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.lpstrFilter = L"Bitmap images (*.bmp)\0*.bmp\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"bmp";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    GetSaveFileNameW(&ofn);
    return true;
}

extern "C" const char* HOSTCALL ExtGetApiVersion() {
    return "1.6";
}

TERVIK_CHECK_EXPORT_SHAPES();
