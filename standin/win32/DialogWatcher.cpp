/*
 * Hooks window activation on the current thread and passes message boxes and file dialogs to a
 * handler. The hook callback has no context argument, so it finds its watcher through t_watcher.
 * Watchers can nest: each remembers the one before it and restores it when destroyed, so they must
 * end in reverse order, on the thread that made them.
 */
#include "standin/win32/DialogWatcher.h"

#include <cstring>

namespace standin {

namespace {

thread_local DialogWatcher* t_watcher = nullptr;

// "#32770" is the window class of standard Windows dialogs, which message boxes share; the
// controls inside then tell the kinds apart.
bool IsDialog(HWND window) {
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    return std::strcmp(cls, "#32770") == 0;
}

} // namespace

DialogWatcher::DialogWatcher(Handler handler)
    : handler_(std::move(handler)), previous_(t_watcher),
      hook_(SetWindowsHookExA(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) {
    t_watcher = this;
}

DialogWatcher::~DialogWatcher() {
    if (hook_)
        UnhookWindowsHookEx(hook_);
    t_watcher = previous_;
}

LRESULT CALLBACK DialogWatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    // Runs while the window is being activated. Dialogs with none of the known controls are
    // ignored, and the event is always passed on so that activation goes ahead.
    if (code == HCBT_ACTIVATE && t_watcher && IsDialog(window)) {
        if (GetDlgItem(window, kBoxTextId))
            t_watcher->handler_(window, DialogKind::Box);
        else if (GetDlgItem(window, kFileNameComboId) || GetDlgItem(window, kFileNameEditId))
            t_watcher->handler_(window, DialogKind::FileDialog);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Posted, not sent: the click waits in the queue until the dialog's own loop fetches it, so a
// handler can call this from inside the hook.
void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string WindowText(HWND window) {
    char text[4096] = {};
    if (window)
        GetWindowTextA(window, text, sizeof text);
    return text;
}

} // namespace standin
