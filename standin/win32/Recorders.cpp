/*
 * Prints what the plug-in asks of two system functions and what came of it. RecordPluginImports
 * puts the recorders into the plug-in's import table and keeps the addresses it replaced, through
 * which they make the real calls. It has to run after the plug-in is loaded; an address the
 * plug-in fetches with GetProcAddress is not covered.
 */
#include "standin/win32/Recorders.h"

#include "standin/Transcript.h"
#include "standin/win32/Answers.h"
#include "standin/win32/Console.h"
#include "standin/win32/ImportHook.h"

#include <commdlg.h>

#include <cwchar>

namespace quarnhost {

namespace {

using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
using GetSaveFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEW);
MessageBoxFn g_messageBox = nullptr;
GetSaveFileNameFn g_getSaveFileName = nullptr;

std::string Filter(const wchar_t* filter) {
    if (!filter)
        return "null";
    std::string out = "\"";
    // The filter is a run of null-terminated texts closed by an empty one. L"Bitmaps\0*.bmp\0" is
    // printed as "Bitmaps\0*.bmp\0", with each null written out.
    for (const wchar_t* entry = filter; *entry; entry += std::wcslen(entry) + 1)
        out += Utf8(entry) + "\\0";
    return out + "\"";
}

int WINAPI PluginMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    const AskedBox asked("plug-in", flags);
    const int answer = g_messageBox(owner, text, caption, flags);
    if (!asked.Shown()) {
        // The box never became active: name it anyway, so nothing goes unseen.
        Print("plug-in box " + standin::Quote(caption) + " flags=" + Hex(flags) + " not shown (" +
              LastErrorText(GetLastError()) + ")");
    }
    return answer;
}

BOOL WINAPI PluginGetSaveFileName(LPOPENFILENAMEW ofn) {
    // Printed before the call, as the dialog writes the chosen path over the text in lpstrFile.
    Print("save dialog request: size=" + std::to_string(ofn->lStructSize) +
          " flags=" + Hex(ofn->Flags) + " owner=" + OwnerName(ofn->hwndOwner) + " filter=" +
          Filter(ofn->lpstrFilter) + " filter-index=" + std::to_string(ofn->nFilterIndex) +
          " defext=" + QuoteWide(ofn->lpstrDefExt) + " buffer=" + std::to_string(ofn->nMaxFile) +
          " file=" + QuoteWide(ofn->lpstrFile) + " title=" + QuoteWide(ofn->lpstrTitle) +
          " folder=" + QuoteWide(ofn->lpstrInitialDir));
    SaveDialogOpening();
    const BOOL chosen = g_getSaveFileName(ofn);
    // A false return means either a cancelled dialog or a failure; only the extended error tells
    // them apart, being 0 for a cancel.
    const DWORD error = chosen ? 0 : CommDlgExtendedError();
    if (chosen)
        Print("save dialog = OK " + QuoteWide(ofn->lpstrFile));
    else
        Print(std::string("save dialog = ") + (error ? "failed" : "dismissed") +
              " (CommDlgExtendedError " + Hex(static_cast<unsigned>(error)) + ")");
    SaveDialogClosed();
    return chosen;
}

} // namespace

void RecordPluginImports(HMODULE plugin) {
    g_messageBox = reinterpret_cast<MessageBoxFn>(standin::ReplaceImport(
        plugin, "USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&PluginMessageBox)));
    if (!g_messageBox)
        Print("note: the plug-in does not import MessageBoxA; its boxes are seen only as windows");
    g_getSaveFileName = reinterpret_cast<GetSaveFileNameFn>(
        standin::ReplaceImport(plugin, "COMDLG32.dll", "GetSaveFileNameW",
                               reinterpret_cast<void*>(&PluginGetSaveFileName)));
    if (!g_getSaveFileName)
        Print("note: the plug-in does not import GetSaveFileNameW; its dialog is seen only as a "
              "window");
}

} // namespace quarnhost
