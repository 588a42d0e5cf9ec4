#include "framework/Platform.h"

#include <stdio.h>
#include <string.h>

namespace {

HMODULE g_module = nullptr;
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

// ANSI text the plug-in hands the dialog, as the dialog's Unicode form wants it.
bool Widen(const char* text, int bytes, WCHAR* out, int chars) {
    if (bytes == 0) {
        out[0] = 0;
        return true;
    }
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, bytes, out, chars) > 0;
}

// The process's current folder, read at construction and set again at
// destruction. The dialog moves it to the folder it shows, and the host's
// relative names and LoadLibrary's search start there; OFN_NOCHANGEDIR would
// not do, as Windows ignores it in the open form.
//
// Setting it back fails only when the folder is gone or unreachable (deleted
// from the dialog itself, a share dropped while it was up): then nothing could
// give it back, and the process keeps the folder the dialog left, which
// exists. The dialog's outcome stands: the name the user chose is no worse for
// it, and the host's own relative names would fail as they would in its
// vanished folder. So the result is not read.
class CurrentFolderKept {
  public:
    CurrentFolderKept() {
        const DWORD length = GetCurrentDirectoryW(MAX_PATH, m_local);
        if (length == 0)
            return;
        if (length < MAX_PATH) {
            m_folder = m_local;
            return;
        }
        // Longer: the length it asks for counts the NUL. Kept only when the
        // second read filled the block: it answers 0 on failure, and more than
        // asked when the folder changed in between.
        m_heap = static_cast<WCHAR*>(fw::platform::Allocate(length * sizeof(WCHAR)));
        if (!m_heap)
            return;
        const DWORD read = GetCurrentDirectoryW(length, m_heap);
        if (read > 0 && read < length)
            m_folder = m_heap;
    }
    ~CurrentFolderKept() {
        if (m_folder)
            SetCurrentDirectoryW(m_folder);
        if (m_heap)
            fw::platform::Free(m_heap);
    }
    CurrentFolderKept(const CurrentFolderKept&) = delete;
    CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

    bool Kept() const { return m_folder != nullptr; }

  private:
    WCHAR m_local[MAX_PATH];
    WCHAR* m_heap = nullptr;
    const WCHAR* m_folder = nullptr;
};

} // namespace

namespace fw::platform {

void ModuleLoaded(void* module) {
    g_module = static_cast<HMODULE>(module);
    g_loadThread = GetCurrentThreadId();
}

size_t ModuleFileName(char16_t* path, size_t size) {
    // The wide form: the ANSI one can stop at a character without saying so.
    return GetModuleFileNameW(g_module, reinterpret_cast<WCHAR*>(path), static_cast<DWORD>(size));
}

void* Allocate(size_t bytes) {
    return HeapAlloc(GetProcessHeap(), 0, bytes);
}

void Free(void* block) {
    HeapFree(GetProcessHeap(), 0, block);
}

// msvcrt's own formatter: the DLL carries no printf of its own.
int FormatLength(const char* format, va_list args) {
    return _vscprintf(format, args);
}

void FormatInto(char* out, size_t size, const char* format, va_list args) {
    _vsnprintf(out, size, format, args);
    out[size - 1] = '\0';
}

int ShowMessageBox(const char* caption, const char* text, UINT flags) {
    return MessageBoxA(OwnerWindow(), text, caption, flags);
}

bool ShowFileDialog(const FileDialogRequest& request, char16_t (&path)[kPathBufferChars],
                    DWORD& error) {
    static_assert(sizeof(OPENFILENAMEW) == 88 && kOpenFileNameOldSize == 76, "older record size");
    static_assert(sizeof(WCHAR) == sizeof(char16_t), "UTF-16 both ways");
    error = 0;
    // The Unicode form gives the name as typed; the ANSI one would hand over
    // Windows' best-fit look-alikes ("s" for "ŝ", "/" for "∕").
    WCHAR* file = reinterpret_cast<WCHAR*>(path);
    WCHAR filter[kFilterBytes];
    WCHAR defaultExt[kDefaultExtBytes];
    if (!Widen(request.initialName, static_cast<int>(strlen(request.initialName)) + 1, file,
               kPathBufferChars) ||
        !Widen(request.filter, static_cast<int>(request.filterBytes), filter, kFilterBytes) ||
        !Widen(request.defaultExt, static_cast<int>(strlen(request.defaultExt)) + 1, defaultExt,
               kDefaultExtBytes)) {
        error = CDERR_INITIALIZATION;
        return false;
    }

    OPENFILENAMEW ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = request.structSize;
    ofn.hwndOwner = OwnerWindow();
    ofn.lpstrFilter = request.filterBytes ? filter : nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = request.bufferChars < kPathBufferChars ? request.bufferChars : kPathBufferChars;
    ofn.lpstrDefExt = defaultExt[0] ? defaultExt : nullptr;
    ofn.Flags = request.flags;

    // A folder that cannot be given back is not given to the dialog to move.
    const CurrentFolderKept folder;
    if (!folder.Kept()) {
        error = CDERR_MEMALLOCFAILURE;
        return false;
    }
    const BOOL chosen = request.openForm ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    if (!chosen) {
        error = CommDlgExtendedError();
        return false;
    }
    return true;
}

UINT CodePage() {
    return GetACP();
}

int WideToMultiByte(UINT codePage, DWORD flags, const char16_t* text, int units, char* out,
                    int size, BOOL* usedDefault, DWORD& error) {
    const int bytes = WideCharToMultiByte(codePage, flags, reinterpret_cast<const WCHAR*>(text),
                                          units, out, size, nullptr, usedDefault);
    error = bytes > 0 ? 0 : GetLastError();
    return bytes;
}

size_t ShortPathName(const char16_t* path, char16_t* out, size_t size) {
    return GetShortPathNameW(reinterpret_cast<const WCHAR*>(path), reinterpret_cast<WCHAR*>(out),
                             static_cast<DWORD>(size));
}

} // namespace fw::platform
