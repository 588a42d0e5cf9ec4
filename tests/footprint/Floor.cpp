// The least a plug-in with Tervik's boundary can cost its host: it binds the
// same host names, registers the same two commands and shows the same save
// dialog, and does nothing else. Tervik's footprint is measured against it.
#include "hostapi/HostFunctions.h"
#include "hostapi/HostTypes.h"

#include <windows.h>

#include <commdlg.h>

namespace {

const char* const kNames[] = {
#define FLOOR_NAME(name, ident) name,
    TERVIK_HOST_FUNCTIONS(FLOOR_NAME)
#undef FLOOR_NAME
};
const unsigned kNameCount = sizeof kNames / sizeof kNames[0];

void* g_fn[kNameCount];

using LoadFuncFn = uint32_t(HOSTCALL*)(HostHandle, const char*, HostTypeID, uint32_t);
using InsertItemFn = HostBool(HOSTCALL*)(HostHandle, const char*, const char*);

void* Bound(const char* name) {
    for (unsigned i = 0; i < kNameCount; ++i)
        if (lstrcmpA(kNames[i], name) == 0)
            return g_fn[i];
    return nullptr;
}

} // namespace

extern "C" bool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id) {
    if (!lookup || !id)
        return false;
    for (unsigned i = 0; i < kNameCount; ++i)
        g_fn[i] = lookup(id, kNames[i]);
    const auto loadFunc = reinterpret_cast<LoadFuncFn>(Bound("kivfunc.LoadFunc"));
    const auto insertItem = reinterpret_cast<InsertItemFn>(Bound("menu.InsertItem"));
    if (!loadFunc || !insertItem)
        return false;
    loadFunc(id, "ExtTervik", HostType::Bool, 0);
    loadFunc(id, "ExtAbout", HostType::Result, 0);
    insertItem(id, "ExtTervik", "Tervik");
    insertItem(id, "ExtAbout", "About");
    return true;
}

extern "C" bool HOSTCALL ExtAbout(HostHandle, HostHandle) {
    return true;
}

// The dialog as Tervik asks for it, so its own cost is counted on both sides.
extern "C" bool HOSTCALL ExtTervik(HostHandle, HostHandle) {
    char path[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.lpstrFilter = "Bitmap images (*.bmp)\0*.bmp\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = "bmp";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    GetSaveFileNameA(&ofn);
    return true;
}

extern "C" const char* HOSTCALL ExtGetApiVersion() {
    return "1.6";
}
