// Shows Tervik's About box in front of a stand-in main window and keeps it up
// for a while, printing the box's screen rectangle, so a screenshot can be taken.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

HHOOK g_hook = nullptr;
UINT g_holdMs = 4000;

// Posts what a click on OK would send, so the box closes through its own handling.
void CALLBACK Dismiss(HWND box, UINT, UINT_PTR, DWORD) {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// Catches the box as it is activated, because main is still inside the about call then and can't
// act on it.
LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char name[16] = {};
        GetClassNameA(box, name, sizeof name);
        // #32770 is the window class of system dialogs; other windows activated on this thread are
        // passed over.
        if (lstrcmpA(name, "#32770") == 0) {
            RECT r;
            GetWindowRect(box, &r);
            std::printf("box %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
            // Without the flush, piped output could stay buffered until the box is gone.
            std::fflush(stdout);
            // A later activation prints again and restarts the wait, because timer 1 of the same
            // window is replaced.
            SetTimer(box, 1, g_holdMs, &Dismiss);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s Tervik.dll [milliseconds]\n", argv[0]);
        return 2;
    }
    if (argc > 2)
        g_holdMs = static_cast<UINT>(std::atoi(argv[2]));
    HMODULE module = LoadLibraryA(argv[1]);
    // A failed load also gives a null pointer, so one check covers both failures.
    auto about = reinterpret_cast<bool(__stdcall*)(unsigned, unsigned)>(
        module ? reinterpret_cast<void*>(GetProcAddress(module, "ExtAbout")) : nullptr);
    if (!about) {
        std::fprintf(stderr, "cannot load ExtAbout from %s\n", argv[1]);
        return 1;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    // Windows takes a system colour as a class brush only with 1 added.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "ShowAboutMain";
    RegisterClassA(&wc);
    // Centred like the box, so the box is seen in front of it.
    const int width = 720, height = 480;
    HWND main = CreateWindowA("ShowAboutMain", "Quarn", WS_OVERLAPPEDWINDOW,
                              (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr,
                              nullptr, wc.hInstance, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    SetForegroundWindow(main);
    UpdateWindow(main);
    // Must be in place before the box opens. A hook limited to this thread needs no module handle.
    g_hook = SetWindowsHookExA(WH_CBT, &CbtProc, nullptr, GetCurrentThreadId());
    about(0, 0);
    UnhookWindowsHookEx(g_hook);
    DestroyWindow(main);
    // Comes last, when no call into the DLL remains.
    FreeLibrary(module);
    return 0;
}
