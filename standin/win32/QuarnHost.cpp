// QuarnHost: the stand-in host library with a window around it. It loads a
// plug-in DLL, binds it, builds a "Plug-ins" menu from its registrations and
// runs its commands, by a click or scripted from the command line. Every host
// call, box and dialog is printed as one line, so two runs can be diffed.
#include "standin/Host.h"
#include "standin/Terrain.h"
#include "standin/win32/ImportHook.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

enum Exit {
    kExitOk = 0,
    kExitUsage = 1,
    kExitNotLoadable = 2,
    kExitNoExport = 3,
    kExitInitFailed = 4,
    kExitNoCommand = 5,
    kExitTimeout = 6,
    kExitCrash = 7, // said, but the process ends with the exception's code
};

// The host's list type for a command's argument list; plug-ins never read it.
constexpr HostTypeID kArgListType = 20;
constexpr UINT kRunScript = WM_APP + 1;
constexpr UINT kOpenMenu = WM_APP + 2;
constexpr UINT_PTR kHoldTimer = 1;
constexpr UINT kFirstCommand = 1000;
constexpr UINT kExitCommand = 999;
constexpr int kEditFileName = 0x480;  // edt1: the file name edit
constexpr int kComboFileName = 0x47c; // cmb13: the Explorer dialog's file name box
constexpr int kBoxText = 0xFFFF;

struct Options {
    std::string dll;
    std::vector<std::string> run;
    bool quit = false;
    bool answer = false; // --answer-save given
    std::string answerPath;
    bool cancelSave = false;
    bool overwrite = false;
    std::string heightfieldFile;
    bool noHeightfield = false;
    bool noTexture = false;
    std::set<std::string> unflag;
    std::vector<std::string> without;
    std::vector<std::string> fail;
    int size = 256;
    unsigned seed = 7;
    int timeoutSeconds = 60;
    bool openMenu = false;
    int holdSeconds = 0;

    bool Scripted() const { return quit || !run.empty(); }
};

Options g_opt;
standin::Host* g_host = nullptr;
HMODULE g_plugin = nullptr;
HWND g_main = nullptr;
HMENU g_pluginsMenu = nullptr;
HWND g_saveDialog = nullptr;
bool g_answerRefused = false; // a box refused the dialog's answer; the dialog stays
std::set<HWND> g_seen;
int g_exitCode = kExitOk;

// What the plug-in or the host asked for, before the box's window exists.
struct PendingBox {
    const char* from;
    UINT flags;
};
std::vector<PendingBox> g_pending;

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Fatal(int code, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "QuarnHost: error: %s\n", message.c_str());
    std::fflush(stderr);
    return code;
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string WindowText(HWND window) {
    char text[2048] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string LastErrorText(DWORD error) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = text ? text : "";
    LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return "error " + std::to_string(error) + (out.empty() ? "" : " (" + out + ")");
}

template <class F> F ProcAs(FARPROC proc) {
    static_assert(sizeof(F) == sizeof proc, "function pointers");
    F f;
    std::memcpy(&f, &proc, sizeof f);
    return f;
}

std::string OwnerName(HWND owner) {
    if (!owner)
        return "none";
    if (owner == g_main)
        return "host";
    if (owner == g_saveDialog)
        return "save-dialog";
    return "other";
}

std::string IconName(UINT flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return "error";
    case MB_ICONQUESTION:
        return "question";
    case MB_ICONEXCLAMATION:
        return "exclamation";
    case MB_ICONINFORMATION:
        return "information";
    default:
        return "none";
    }
}

// The icon the box really shows, from its icon control (id 0x14 on Windows,
// stc1 on Wine) against the shared system icons.
std::string ShownIcon(HWND box) {
    HWND control = GetDlgItem(box, 0x14);
    if (!control)
        control = GetDlgItem(box, 0x440);
    if (!control || !(GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE))
        return "none";
    const HICON icon = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
    if (!icon)
        return "none";
    const struct {
        LPCSTR id;
        const char* name;
    } icons[] = {{IDI_HAND, "error"},
                 {IDI_QUESTION, "question"},
                 {IDI_EXCLAMATION, "exclamation"},
                 {IDI_ASTERISK, "information"}};
    for (const auto& known : icons)
        if (LoadIconA(nullptr, known.id) == icon)
            return known.name;
    return "other";
}

// The plug-in's dialog texts are UTF-16; the transcript is UTF-8.
std::string Utf8(const wchar_t* text) {
    if (!text)
        return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::string QuoteWide(const wchar_t* text) {
    return text ? standin::Quote(Utf8(text).c_str()) : "null";
}

std::string Filter(const wchar_t* filter) {
    if (!filter)
        return "null";
    std::string out = "\"";
    for (const wchar_t* entry = filter; *entry; entry += std::wcslen(entry) + 1)
        out += Utf8(entry) + "\\0";
    return out + "\"";
}

void Answer(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

void OnBoxActivated(HWND box) {
    PendingBox asked{"system", 0};
    if (!g_pending.empty()) {
        asked = g_pending.back();
        g_pending.pop_back();
    }
    std::string line = std::string(asked.from) + " box " + standin::Quote(WindowText(box).c_str());
    line += " icon=" + ShownIcon(box);
    if (asked.flags || std::strcmp(asked.from, "system") != 0)
        line += " flags=" + Hex(asked.flags) + " (" + IconName(asked.flags) + ")";
    line += " owner=" + OwnerName(GetWindow(box, GW_OWNER));
    line += std::string(" host-window=") + (IsWindowEnabled(g_main) ? "enabled" : "disabled");
    char text[4096] = {};
    GetDlgItemTextA(box, kBoxText, text, sizeof text);
    line += " text=" + standin::Quote(text);
    if (g_opt.Scripted()) {
        const bool fromDialog = GetWindow(box, GW_OWNER) == g_saveDialog && g_saveDialog;
        if (GetDlgItem(box, IDYES)) {
            // The only question a plug-in run brings up is the dialog's overwrite question.
            const bool yes = g_opt.overwrite;
            g_answerRefused = fromDialog && !yes;
            line += yes ? " answer=Yes" : " answer=No";
            Answer(box, yes ? IDYES : IDNO);
        } else {
            // A complaint of the dialog's own (a folder that is not there, say).
            g_answerRefused = fromDialog;
            line += " answer=OK";
            Answer(box, IDOK);
        }
    }
    Print(line);
}

void OnSaveDialogActivated(HWND dialog) {
    const bool again = g_saveDialog == dialog;
    if (again && !g_answerRefused)
        return; // focus coming back after a box, nothing to answer
    g_saveDialog = dialog;
    std::string line = "save dialog " + standin::Quote(WindowText(dialog).c_str()) +
                       " owner=" + OwnerName(GetWindow(dialog, GW_OWNER));
    if (again)
        line += " still open";
    if (g_opt.Scripted()) {
        if (g_opt.answer && !again) {
            SetDlgItemTextA(dialog, kComboFileName, g_opt.answerPath.c_str());
            SetDlgItemTextA(dialog, kEditFileName, g_opt.answerPath.c_str());
            line += " answer=" + standin::Quote(g_opt.answerPath.c_str());
            Answer(dialog, IDOK);
        } else {
            line += " answer=Cancel";
            Answer(dialog, IDCANCEL);
        }
        g_answerRefused = false;
    }
    Print(line);
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char cls[32] = {};
        GetClassNameA(window, cls, sizeof cls);
        if (std::strcmp(cls, "#32770") == 0) {
            if (GetDlgItem(window, kBoxText)) {
                if (g_seen.insert(window).second)
                    OnBoxActivated(window);
            } else if (GetDlgItem(window, kComboFileName) || GetDlgItem(window, kEditFileName)) {
                OnSaveDialogActivated(window);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Recorders swapped into the plug-in's imports: they note what was asked, then call through.
using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
using GetSaveFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEW);
MessageBoxFn g_messageBox = nullptr;
GetSaveFileNameFn g_getSaveFileName = nullptr;

int WINAPI PluginMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    g_pending.push_back({"plug-in", flags});
    const std::size_t depth = g_pending.size();
    const int answer = g_messageBox(owner, text, caption, flags);
    if (g_pending.size() == depth) {
        // The box never became active: name it anyway, so nothing goes unseen.
        g_pending.pop_back();
        Print("plug-in box " + standin::Quote(caption) + " flags=" + Hex(flags) + " not shown (" +
              LastErrorText(GetLastError()) + ")");
    }
    return answer;
}

BOOL WINAPI PluginGetSaveFileName(LPOPENFILENAMEW ofn) {
    Print("save dialog request: size=" + std::to_string(ofn->lStructSize) +
          " flags=" + Hex(ofn->Flags) + " owner=" + OwnerName(ofn->hwndOwner) + " filter=" +
          Filter(ofn->lpstrFilter) + " filter-index=" + std::to_string(ofn->nFilterIndex) +
          " defext=" + QuoteWide(ofn->lpstrDefExt) + " buffer=" + std::to_string(ofn->nMaxFile) +
          " file=" + QuoteWide(ofn->lpstrFile) + " title=" + QuoteWide(ofn->lpstrTitle) +
          " folder=" + QuoteWide(ofn->lpstrInitialDir));
    g_saveDialog = nullptr;
    g_answerRefused = false;
    const BOOL chosen = g_getSaveFileName(ofn);
    if (chosen)
        Print("save dialog = OK " + QuoteWide(ofn->lpstrFile));
    else
        Print("save dialog = dismissed (CommDlgExtendedError " +
              Hex(static_cast<unsigned>(CommDlgExtendedError())) + ")");
    g_saveDialog = nullptr;
    return chosen;
}

void* HOSTCALL PrintingLookup(HostHandle id, const char* name) {
    void* function = g_host->Lookup()(id, name);
    Print("lookup " + standin::Quote(name) + (function ? " = found" : " = missing") +
          (id == g_host->PluginId() ? "" : " [wrong ID handle " + std::to_string(id) + "]"));
    return function;
}

void HostReport(const std::string& message) {
    g_pending.push_back({"host", MB_OK | MB_ICONERROR});
    const std::size_t depth = g_pending.size();
    MessageBoxA(g_main, message.c_str(), "Quarn", MB_OK | MB_ICONERROR);
    if (g_pending.size() == depth)
        g_pending.pop_back();
}

std::string MenuCaption(HMENU menu, UINT position) {
    char text[256] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

const standin::MenuItem* EntryByCaption(const std::string& caption) {
    for (const standin::MenuItem& item : g_host->Menu())
        if (item.caption == caption)
            return &item;
    return nullptr;
}

std::string ResultText(HostHandle handle, HostTypeID type) {
    const standin::Variable* var = g_host->FindVariable(handle);
    std::string out = "result variable (type " + std::to_string(type) + ") ";
    if (!var)
        return out + "gone";
    if (var->value.empty())
        return out + "unset";
    std::string bytes;
    for (std::uint8_t b : var->value)
        bytes += (bytes.empty() ? "" : " ") + std::to_string(b);
    return out + "= " + bytes;
}

using CommandFn = bool(HOSTCALL*)(HostHandle result, HostHandle args);

// Runs the command behind a menu entry the way Quarn does: found by the
// function name it was registered under, with a fresh result variable.
int RunEntry(const standin::MenuItem& item) {
    const standin::Registration* command = nullptr;
    for (const standin::Registration& r : g_host->Registrations())
        if (r.function == item.function)
            command = &r;
    if (!command)
        return Fatal(kExitNoCommand, "menu entry \"" + item.caption + "\" names \"" +
                                         item.function + "\", which no command registered");
    FARPROC proc = GetProcAddress(g_plugin, command->function.c_str());
    if (!proc)
        return Fatal(kExitNoExport, "the plug-in does not export \"" + command->function + "\"");
    const HostTypeID resultType = command->resultType;
    const std::string function = command->function;
    const HostHandle result = g_host->NewVariable(resultType, "result");
    const HostHandle args = g_host->NewVariable(kArgListType, "args");
    Print("run " + standin::Quote(item.caption.c_str()) + ": " + function + "(" +
          std::to_string(result) + ", " + std::to_string(args) + ")");
    const bool ok = ProcAs<CommandFn>(proc)(result, args);
    Print("run " + standin::Quote(item.caption.c_str()) + " = " + (ok ? "true" : "false") + ", " +
          ResultText(result, resultType));
    return kExitOk;
}

void RunScript() {
    for (const std::string& caption : g_opt.run) {
        const int code = RunEntry(*EntryByCaption(caption));
        if (code != kExitOk) {
            g_exitCode = code;
            break;
        }
    }
    DestroyWindow(g_main);
}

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
                        (hf->flags.count(1) ? "" : " (not initialised)")
                  : "no heightfield";
    caption += tx ? ", texture map TX" + std::string(tx->flags.count(1) ? "" : " (not initialised)")
                  : ", no texture map";
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 12, 8, caption.c_str(), static_cast<int>(caption.size()));
    if (tx && tx->width > 0 &&
        tx->colour.size() ==
            static_cast<std::size_t>(tx->width) * static_cast<std::size_t>(tx->height) * 3) {
        // DIB rows are four-byte aligned and blue first.
        const int stride = (tx->width * 3 + 3) & ~3;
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
        if (id == kExitCommand) {
            DestroyWindow(window);
        } else if (id >= kFirstCommand && id - kFirstCommand < g_host->Menu().size()) {
            const standin::MenuItem item = g_host->Menu()[id - kFirstCommand];
            RunEntry(item);
        }
        return 0;
    }
    case kRunScript:
        RunScript();
        return 0;
    case kOpenMenu:
        // Opens "Plug-ins" as Alt+P would, for pictures of the menu.
        PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 'p');
        return 0;
    case WM_TIMER:
        if (wParam == kHoldTimer) {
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

DWORD WINAPI Watchdog(void*) {
    Sleep(static_cast<DWORD>(g_opt.timeoutSeconds) * 1000);
    Fatal(kExitTimeout, "fallback timer: the scripted run did not end within " +
                            std::to_string(g_opt.timeoutSeconds) + " s");
    TerminateProcess(GetCurrentProcess(), kExitTimeout);
    return 0;
}

const char kUsage[] =
    "usage: QuarnHost [options] PATH\\TO\\Tervik.dll\n"
    "  --run CAPTION        run that Plug-ins menu entry, then exit (repeatable)\n"
    "  --quit               exit after init without running anything\n"
    "  --answer-save PATH   answer the save dialog with PATH\n"
    "  --cancel-save        dismiss the save dialog\n"
    "  --overwrite yes|no   answer the overwrite question (default no)\n"
    "  --heightfield FILE   heightfield from an image file instead of generated terrain\n"
    "  --size N, --seed N   size and seed of the generated terrain (256, 7)\n"
    "  --no-heightfield, --no-texture   leave that map out of the project\n"
    "  --unflag HF|TX       leave map flag 1 unset on that map\n"
    "  --without NAME       the host does not offer that function (repeatable)\n"
    "  --fail NAME[:N]      that function fails, every call or only the Nth (repeatable)\n"
    "  --timeout SECONDS    fallback for scripted runs (60)\n"
    "  --open-menu, --hold SECONDS   open the Plug-ins menu and stay that long\n"
    "Without --run or --quit the window stays until closed.\n";

bool ParseNumber(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 100000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Returns -1 when parsing went well, else the exit code.
int ParseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        int n = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (arg == "--run" && value(v)) {
            g_opt.run.push_back(v);
        } else if (arg == "--quit") {
            g_opt.quit = true;
        } else if (arg == "--answer-save" && value(g_opt.answerPath) && !g_opt.answerPath.empty()) {
            g_opt.answer = true;
        } else if (arg == "--cancel-save") {
            g_opt.cancelSave = true;
        } else if (arg == "--overwrite" && value(v) && (v == "yes" || v == "no")) {
            g_opt.overwrite = v == "yes";
        } else if (arg == "--heightfield" && value(g_opt.heightfieldFile)) {
        } else if (arg == "--no-heightfield") {
            g_opt.noHeightfield = true;
        } else if (arg == "--no-texture") {
            g_opt.noTexture = true;
        } else if (arg == "--unflag" && value(v) && (v == "HF" || v == "TX")) {
            g_opt.unflag.insert(v);
        } else if (arg == "--without" && value(v)) {
            g_opt.without.push_back(v);
        } else if (arg == "--fail" && value(v)) {
            g_opt.fail.push_back(v);
        } else if (arg == "--size" && value(v) && ParseNumber(v.c_str(), n) && n >= 2) {
            g_opt.size = n;
        } else if (arg == "--seed" && value(v) && ParseNumber(v.c_str(), n)) {
            g_opt.seed = static_cast<unsigned>(n);
        } else if (arg == "--timeout" && value(v) && ParseNumber(v.c_str(), n) && n > 0) {
            g_opt.timeoutSeconds = n;
        } else if (arg == "--open-menu") {
            g_opt.openMenu = true;
        } else if (arg == "--hold" && value(v) && ParseNumber(v.c_str(), n)) {
            g_opt.holdSeconds = n;
        } else if (!arg.empty() && arg[0] != '-' && g_opt.dll.empty()) {
            g_opt.dll = arg;
        } else {
            std::fputs(kUsage, stderr);
            return Fatal(kExitUsage, "bad or incomplete option \"" + arg + "\"");
        }
    }
    if (g_opt.dll.empty()) {
        std::fputs(kUsage, stderr);
        return Fatal(kExitUsage, "no plug-in DLL given");
    }
    if (g_opt.answer && g_opt.cancelSave)
        return Fatal(kExitUsage, "--answer-save and --cancel-save exclude each other");
    return -1;
}

// Says what is wrong with a file that Quarn could not load as a plug-in,
// before the loader gives its own, vaguer, answer.
bool CheckModuleFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        error = attributes == INVALID_FILE_ATTRIBUTES ? path + ": no such file"
                                                      : path + ": cannot be read";
        return false;
    }
    IMAGE_DOS_HEADER dos = {};
    file.read(reinterpret_cast<char*>(&dos), sizeof dos);
    if (!file || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0) {
        error = path + ": not a Windows DLL (no MZ header)";
        return false;
    }
    DWORD signature = 0;
    IMAGE_FILE_HEADER header = {};
    file.seekg(dos.e_lfanew);
    file.read(reinterpret_cast<char*>(&signature), sizeof signature);
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    if (!file || signature != IMAGE_NT_SIGNATURE) {
        error = path + ": not a Windows DLL (no PE header)";
        return false;
    }
    if (header.Machine == IMAGE_FILE_MACHINE_AMD64) {
        error = path + ": a 64-bit (x86-64) DLL; Quarn is 32-bit and loads only 32-bit plug-ins";
        return false;
    }
    if (header.Machine != IMAGE_FILE_MACHINE_I386) {
        error =
            path + ": built for machine " + Hex(header.Machine) + ", not for 32-bit x86 Windows";
        return false;
    }
    if (!(header.Characteristics & IMAGE_FILE_DLL)) {
        error = path + ": a program, not a DLL";
        return false;
    }
    return true;
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int SetUpProject(standin::Host& host) {
    standin::Map heightfield;
    if (!g_opt.heightfieldFile.empty()) {
        std::string error;
        if (!standin::LoadHeightfield(g_opt.heightfieldFile, heightfield, error))
            return Fatal(kExitUsage, error);
    } else {
        heightfield = standin::GeneratedHeightfield(g_opt.size, g_opt.seed);
    }
    standin::Map texture = standin::TextureFor(heightfield);
    if (g_opt.unflag.count("HF"))
        heightfield.flags.erase(1);
    if (g_opt.unflag.count("TX"))
        texture.flags.erase(1);
    const int width = heightfield.width, height = heightfield.height;
    if (!g_opt.noHeightfield)
        host.SetMap(std::move(heightfield));
    if (!g_opt.noTexture)
        host.SetMap(std::move(texture));
    Print(std::string("project: ") +
          (g_opt.noHeightfield ? "no HF"
                               : "HF " + std::to_string(width) + "x" + std::to_string(height) +
                                     (g_opt.unflag.count("HF") ? " unflagged" : "")) +
          ", " +
          (g_opt.noTexture ? "no TX"
                           : "TX " + std::to_string(width) + "x" + std::to_string(height) +
                                 (g_opt.unflag.count("TX") ? " unflagged" : "")));
    for (const std::string& name : g_opt.without)
        host.Without(name);
    for (const std::string& fault : g_opt.fail) {
        const auto colon = fault.find(':');
        int nth = 0;
        if (colon == std::string::npos)
            host.Fail(fault);
        else if (ParseNumber(fault.c_str() + colon + 1, nth) && nth > 0)
            host.FailCall(fault.substr(0, colon), nth);
        else
            return Fatal(kExitUsage, "--fail " + fault + ": expected NAME or NAME:N");
    }
    return -1;
}

HWND CreateMainWindow(HINSTANCE instance) {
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
    return CreateWindowA("QuarnHost", "Quarn (stand-in host)", WS_OVERLAPPEDWINDOW, 24, 24, 560,
                         440, nullptr, bar, instance, nullptr);
}

// Names a crash's exception and where it happened, by module, before Wine ends
// the process with the exception's code.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    const auto address = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
    std::string where = Hex(static_cast<unsigned>(address));
    HMODULE module = nullptr;
    char path[MAX_PATH] = {};
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(record.ExceptionAddress), &module) &&
        GetModuleFileNameA(module, path, sizeof path))
        where += " (" + FileNameOf(path) + "+" +
                 Hex(static_cast<unsigned>(address - reinterpret_cast<std::uintptr_t>(module))) +
                 ")";
    Fatal(kExitCrash, "the run crashed: exception " + Hex(record.ExceptionCode) + " at " + where);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(OnCrash);
    const int parsed = ParseOptions(argc, argv);
    if (parsed >= 0)
        return parsed;

    std::string error;
    if (!CheckModuleFile(g_opt.dll, error))
        return Fatal(kExitNotLoadable, error);

    standin::Host host;
    g_host = &host;
    const int project = SetUpProject(host);
    if (project >= 0)
        return project;
    host.OnLog([](const std::string& line) { Print("call " + line); });
    host.OnReport(HostReport);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    g_main = CreateMainWindow(instance);
    if (!g_main)
        return Fatal(kExitUsage, "cannot create the main window: " + LastErrorText(GetLastError()));
    ShowWindow(g_main, SW_SHOWNORMAL);
    UpdateWindow(g_main);
    // A person would have clicked the window; a scripted run makes it active itself.
    SetForegroundWindow(g_main);
    SetActiveWindow(g_main);
    HHOOK hook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    if (g_opt.Scripted())
        CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));

    char full[MAX_PATH] = {};
    GetFullPathNameA(g_opt.dll.c_str(), sizeof full, full, nullptr);
    const std::string name = FileNameOf(full);
    g_plugin = LoadLibraryA(full);
    if (!g_plugin)
        return Fatal(kExitNotLoadable, std::string(full) + ": LoadLibrary failed with " +
                                           LastErrorText(GetLastError()));
    Print("load " + standin::Quote(name.c_str()));
    g_messageBox = reinterpret_cast<MessageBoxFn>(standin::ReplaceImport(
        g_plugin, "USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&PluginMessageBox)));
    if (!g_messageBox)
        Print("note: the plug-in does not import MessageBoxA; its boxes are seen only as windows");
    g_getSaveFileName = reinterpret_cast<GetSaveFileNameFn>(
        standin::ReplaceImport(g_plugin, "COMDLG32.dll", "GetSaveFileNameW",
                               reinterpret_cast<void*>(&PluginGetSaveFileName)));
    if (!g_getSaveFileName)
        Print("note: the plug-in does not import GetSaveFileNameW; its dialog is seen only as a "
              "window");

    using VersionFn = const char*(HOSTCALL*)();
    if (FARPROC version = GetProcAddress(g_plugin, "_ExtGetApiVersion@0"))
        Print("api version " + standin::Quote(ProcAs<VersionFn>(version)()));
    else
        Print("api version: no _ExtGetApiVersion@0 export");

    using InitFn = bool(HOSTCALL*)(HostLookupFn lookup, HostHandle id);
    FARPROC init = GetProcAddress(g_plugin, "ExtInitPlugin");
    if (!init) {
        FreeLibrary(g_plugin);
        return Fatal(kExitNoExport, name + " does not export \"ExtInitPlugin\"");
    }
    Print("init ExtInitPlugin(lookup, " + std::to_string(host.PluginId()) + ")");
    const bool initialised = ProcAs<InitFn>(init)(&PrintingLookup, host.PluginId());
    Print(std::string("init = ") + (initialised ? "true" : "false"));
    if (!initialised) {
        FreeLibrary(g_plugin);
        return Fatal(kExitInitFailed, name + ": ExtInitPlugin returned false");
    }

    for (std::size_t i = 0; i < host.Menu().size(); ++i)
        AppendMenuA(g_pluginsMenu, MF_STRING, kFirstCommand + i, host.Menu()[i].caption.c_str());
    DrawMenuBar(g_main);
    std::string shown;
    for (int i = 0, n = GetMenuItemCount(g_pluginsMenu); i < n; ++i)
        shown += (i ? ", " : "") + standin::Quote(MenuCaption(g_pluginsMenu, i).c_str());
    Print("menu \"Plug-ins\": " + shown);

    for (const std::string& caption : g_opt.run)
        if (!EntryByCaption(caption)) {
            FreeLibrary(g_plugin);
            return Fatal(kExitNoCommand,
                         "no command of the plug-in is in the menu as \"" + caption + "\"");
        }

    if (g_opt.Scripted())
        PostMessageA(g_main, kRunScript, 0, 0);
    if (g_opt.openMenu)
        PostMessageA(g_main, kOpenMenu, 0, 0);
    if (g_opt.holdSeconds > 0)
        SetTimer(g_main, kHoldTimer, static_cast<UINT>(g_opt.holdSeconds) * 1000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }

    UnhookWindowsHookEx(hook);
    Print("unload " + standin::Quote(name.c_str()));
    FreeLibrary(g_plugin);
    Print("unloaded");
    return g_exitCode;
}
