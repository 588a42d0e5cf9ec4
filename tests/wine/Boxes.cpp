/*
 * Replaces a module's MessageBoxA import with Record, which notes what was asked for and then
 * calls the real function. While that call blocks, activation of the box brings OnActivate on the
 * same thread, which adds what the window really showed and presses OK; a timer closes a box that
 * is not activated. Both find their entry by thread id through Current. Watch must run before the
 * first box, and an Answerer must live on the thread that shows it.
 */
#include "tests/wine/Boxes.h"

#include "standin/win32/ImportHook.h"

#include <mutex>

namespace boxes {

namespace {

using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);

// Guards g_boxes, which several threads may fill.
std::mutex g_mutex;
std::vector<Box> g_boxes;
MessageBoxFn g_real = nullptr;
constexpr UINT kFallbackMs = 5000;

// The last box asked for on this thread, still open.
Box* Current() {
    // The caller must hold g_mutex and drop the pointer before releasing it: another thread's
    // push_back may move the elements.
    for (auto it = g_boxes.rbegin(); it != g_boxes.rend(); ++it)
        if (it->thread == GetCurrentThreadId())
            return &*it;
    return nullptr;
}

bool IsBox(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    // "#32770" is the system's window class for dialogs, message boxes included.
    return std::string(name) == "#32770";
}

BOOL CALLBACK CloseBox(HWND window, LPARAM) {
    if (IsBox(window))
        PostMessageA(window, WM_COMMAND, IDOK, 0);
    // TRUE keeps the enumeration going to the thread's other windows.
    return TRUE;
}

// No test may hang on a box that never activates.
void CALLBACK Fallback(HWND, UINT, UINT_PTR, DWORD) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (Box* box = Current())
            box->timedOut = true;
    }
    EnumThreadWindows(GetCurrentThreadId(), &CloseBox, 0);
}

int WINAPI Record(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    {
        // The lock must end before g_real is called: that call returns only once the box is
        // answered, and OnActivate takes the same mutex on this thread to answer it.
        std::lock_guard<std::mutex> lock(g_mutex);
        Box box;
        box.owner = owner;
        box.text = text ? text : "";
        box.caption = caption ? caption : "";
        box.flags = flags;
        box.thread = GetCurrentThreadId();
        box.activeAtCall = GetActiveWindow();
        g_boxes.push_back(box);
    }
    // With no window given, the timer belongs to this thread and is served by the box's own
    // message loop.
    const UINT_PTR timer = SetTimer(nullptr, 0, kFallbackMs, &Fallback);
    const int answer = g_real(owner, text, caption, flags);
    KillTimer(nullptr, timer);
    return answer;
}

// The answerer of the calling thread: records the box as it came up, then OK.
void OnActivate(HWND window, standin::DialogKind kind) {
    if (kind != standin::DialogKind::Box)
        return;
    bool answer = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Box* box = Current();
        // Only the first activation is recorded and answered.
        if (box && !box->shown) {
            box->shown = true;
            box->shownCaption = standin::WindowText(window);
            box->shownText = standin::WindowText(GetDlgItem(window, standin::kBoxTextId));
            box->shownOwner = GetWindow(window, GW_OWNER);
            box->ownerDisabledWhileUp =
                box->shownOwner && IsWindowEnabled(box->shownOwner) == FALSE;
            answer = true;
        }
    }
    // Pressed after the lock is released, so nothing the press sets off can wait on g_mutex.
    if (answer)
        standin::Press(window, IDOK);
}

} // namespace

bool Watch(HMODULE module) {
    void* real = standin::ReplaceImport(module, "USER32.dll", "MessageBoxA",
                                        reinterpret_cast<void*>(&Record));
    if (!real)
        return false;
    // A module watched twice hands back Record itself; storing that would make Record call itself
    // without end.
    if (real != reinterpret_cast<void*>(&Record))
        g_real = reinterpret_cast<MessageBoxFn>(real);
    return true;
}

std::vector<Box> Taken() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Box> out;
    out.swap(g_boxes);
    return out;
}

Answerer::Answerer() : watcher_(&OnActivate) {}

} // namespace boxes
