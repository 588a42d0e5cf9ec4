/*
 * Runs the host's one window: it paints the project's maps, turns menu commands into calls of two
 * callbacks and lets the host drive it through posted messages and a timer. CreateMainWindow keeps
 * the host, the callbacks, the menu and the window in file-wide variables that the other functions
 * read, so it has to be called first. FillPluginsMenu then gives entry i the command id 1000 + i,
 * and the window procedure takes the 1000 off again to get the index for runMenuEntry.
 */
#include "standin/win32/MainWindow.h"

#include "standin/Transcript.h"

#include <algorithm>
#include <cstdint>

namespace quarnhost {

namespace {

// Posted, not sent: the work starts when the message loop takes the message, not inside the
// caller.
constexpr UINT kRunScript = WM_APP + 1;
constexpr UINT kOpenMenu = WM_APP + 2;
constexpr UINT_PTR kHoldTimer = 1;
constexpr UINT kFirstCommand = 1000;
// Below kFirstCommand, so that no plug-in entry's id can equal it.
constexpr UINT kExitCommand = 999;

HWND g_main = nullptr;
HMENU g_pluginsMenu = nullptr;
// Borrowed from CreateMainWindow's caller; the host has to outlive the window, whose painting and
// commands read it.
standin::Host* g_host = nullptr;
MainWindowCommands g_commands;

void PaintProject(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const standin::Map* hf = g_host->FindMap("HF");
    const standin::Map* tx = g_host->FindMap("TX");
    std::string caption = "Project: ";
    caption += hf ? "heightfield HF " + std::to_string(hf->width) + " x " +
                        std::to_string(hf->height) +
                        (hf->flags.count(standin::kInitialisedFlag) ? "" : " (not initialised)")
                  : "no heightfield";
    caption +=
        tx ? ", texture map TX" +
                 std::string(tx->flags.count(standin::kInitialisedFlag) ? "" : " (not initialised)")
           : ", no texture map";
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 12, 8, caption.c_str(), static_cast<int>(caption.size()));
    // The picture needs exactly three bytes of colour for each pixel, or the loops below would
    // read outside the buffer. Without that only the caption appears.
    if (tx && tx->width > 0 &&
        tx->colour.size() ==
            static_cast<std::size_t>(tx->width) * static_cast<std::size_t>(tx->height) * 3) {
        // DIB rows are four-byte aligned and blue first.
        const int stride = (tx->width * 3 + 3) & ~3;
        // A width of 5 gives 15 bytes of pixels and a stride of 16; the padding byte stays zero.
        std::vector<std::uint8_t> bgr(static_cast<std::size_t>(stride) * tx->height);
        for (int y = 0; y < tx->height; ++y)
            for (int x = 0; x < tx->width; ++x) {
                const std::uint8_t* from = &tx->colour[(static_cast<std::size_t>(y) * tx->width +
                                                        static_cast<std::size_t>(x)) *
                                                       3];
                std::uint8_t* to = &bgr[static_cast<std::size_t>(y) * stride + x * 3];
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = tx->width;
        info.bmiHeader.biHeight = -tx->height; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        // The largest square that leaves the margins free: a client area of 300 x 200 gives
        // min(276, 156) = 156. A tiny window gives 0, since a negative size would mirror the
        // picture.
        const int side = std::max<int>(0, std::min<int>(client.right - 24, client.bottom - 44));
        StretchDIBits(dc, 12, 32, side, side, 0, 0, tx->width, tx->height, bgr.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // With three entries, id 1002 runs entry 2 and 1003 is ignored. The lower bound is tested
        // before the unsigned subtraction, which would wrap for a smaller id.
        if (id == kExitCommand)
            DestroyWindow(window);
        else if (id >= kFirstCommand && id - kFirstCommand < g_host->Menu().size())
            g_commands.runMenuEntry(id - kFirstCommand);
        return 0;
    }
    case kRunScript:
        g_commands.runScript();
        return 0;
    case kOpenMenu:
        // The letter is the mnemonic in "&Plug-ins"; the two have to change together.
        PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 'p');
        return 0;
    case WM_TIMER:
        if (wParam == kHoldTimer) {
            // A window timer repeats until it is killed. A menu may still be open with its own
            // message loop running, so it is ended before the window goes.
            KillTimer(window, kHoldTimer);
            EndMenu();
            DestroyWindow(window);
        }
        return 0;
    case WM_PAINT:
        PaintProject(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

std::string MenuCaption(HMENU menu, UINT position) {
    char text[256] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

} // namespace

HWND CreateMainWindow(HINSTANCE instance, standin::Host& host, MainWindowCommands commands) {
    // Set before the window is created, because CreateWindowA already calls the window procedure.
    g_host = &host;
    g_commands = std::move(commands);
    WNDCLASSA cls = {};
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    cls.lpszClassName = "QuarnHost";
    RegisterClassA(&cls);

    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kExitCommand, "E&xit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    g_pluginsMenu = CreatePopupMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(g_pluginsMenu), "&Plug-ins");
    // From here the window owns the menu bar and its popups and destroys them with itself.
    g_main = CreateWindowA("QuarnHost", "Quarn (stand-in host)", WS_OVERLAPPEDWINDOW, 24, 24, 560,
                           440, nullptr, bar, instance, nullptr);
    return g_main;
}

// Entries are appended and old ones stay, so ids match the host's list only if this is called
// once, with that list.
std::string FillPluginsMenu(const std::vector<standin::MenuItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        AppendMenuA(g_pluginsMenu, MF_STRING, kFirstCommand + i, items[i].caption.c_str());
    DrawMenuBar(g_main);
    std::string shown;
    // Read back from the menu itself, so the result shows what Windows holds, not what was passed
    // in.
    for (int i = 0, n = GetMenuItemCount(g_pluginsMenu); i < n; ++i)
        shown += (i ? ", " : "") + standin::Quote(MenuCaption(g_pluginsMenu, i).c_str());
    return shown;
}

void PostRunScript() {
    PostMessageA(g_main, kRunScript, 0, 0);
}

void PostOpenMenu() {
    PostMessageA(g_main, kOpenMenu, 0, 0);
}

void CloseAfter(int seconds) {
    SetTimer(g_main, kHoldTimer, static_cast<UINT>(seconds) * 1000, nullptr);
}

} // namespace quarnhost
