#include "framework/Platform.h"

#include <commdlg.h>

#include <cstring>

namespace {

DWORD g_loadThread = 0;

// The box's owner: the last active pop-up of the calling thread's active
// top-level window, so the box comes up in front of the host and disables it.
HWND OwnerWindow() {
    if (GetCurrentThreadId() != g_loadThread)
        return nullptr;
    HWND active = GetActiveWindow();
    if (!active)
        return nullptr;
    HWND top = GetAncestor(active, GA_ROOT);
    return GetLastActivePopup(top ? top : active);
}

} // namespace

namespace fw::platform {

void ModuleLoaded() {
    g_loadThread = GetCurrentThreadId();
}

int ShowMessageBox(const char* caption, const char* text, UINT flags) {
    return MessageBoxA(OwnerWindow(), text, caption, flags);
}

int ShowFileDialog(const FileDialogRequest& request, std::string& path) {
    static_assert(sizeof(OPENFILENAMEA) == 88 && kOpenFileNameOldSize == 76, "older record size");
    char buffer[kPathBufferChars] = {};
    std::strncpy(buffer, request.initialName.c_str(), sizeof buffer - 1);

    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = request.structSize;
    ofn.hwndOwner = OwnerWindow();
    ofn.lpstrFilter = request.filter.empty() ? nullptr : request.filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = request.bufferChars < sizeof buffer ? request.bufferChars : sizeof buffer;
    ofn.lpstrDefExt = request.defaultExt.empty() ? nullptr : request.defaultExt.c_str();
    ofn.Flags = request.flags;

    const BOOL chosen = request.openForm ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
    if (!chosen)
        return IDCANCEL;
    path = buffer;
    return IDOK;
}

} // namespace fw::platform
