// QuarnHost: the stand-in host library with a window around it. It loads a
// plug-in DLL, binds it, builds a "Plug-ins" menu from its registrations and
// runs its commands, by a click or scripted from the command line. Every host
// call, box and dialog is printed as one line, so two runs can be diffed.
#include "hostapi/Boundary.h"
#include "standin/Host.h"
#include "standin/Terrain.h"
#include "standin/win32/Answers.h"
#include "standin/win32/Console.h"
#include "standin/win32/GuardCheck.h"
#include "standin/win32/MainWindow.h"
#include "standin/win32/ModuleCheck.h"
#include "standin/win32/Options.h"
#include "standin/win32/PeFile.h"
#include "standin/win32/Recorders.h"
#include "tests/wine/StartingThreads.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace quarnhost;

namespace {

// The host's list type for a command's argument list; plug-ins never read it.
constexpr HostTypeID kArgListType{20};

// These globals are shared because the callbacks below (the plug-in's lookup, the window's
// handlers, the watchdog thread, the crash filter) have no parameter that could carry them.
Options g_opt;
standin::Host* g_host = nullptr;
HMODULE g_plugin = nullptr;
HWND g_main = nullptr;
int g_exitCode = kExitOk;

// Under --enforce-cfg, the plug-in's checks since the last such line; those
// whose target lies outside its image are its calls into the host, one for
// each host call and look-up printed since.
void PrintGuardCounts(const std::string& phase) {
    static GuardCounts last;
    if (!g_opt.enforceCfg)
        return;
    const GuardCounts now = GuardCounted();
    Print("cfg: " + phase + ": " + std::to_string(now.checks - last.checks) + " checks, " +
          std::to_string(now.outside - last.outside) + " outside the image");
    last = now;
}

// Handed to ExtInitPlugin in place of the host's own lookup. The result is passed on unchanged,
// null included, so the plug-in sees what the host answered; a wrong ID handle is only noted in
// the printed line.
void* HOSTCALL PrintingLookup(HostHandle id, const char* name) {
    void* function = g_host->Lookup()(id, name);
    Print("lookup " + standin::Quote(name) + (function ? " = found" : " = missing") +
          (id == g_host->PluginId() ? "" : " [wrong ID handle " + standin::Num(id) + "]"));
    return function;
}

// The AskedBox has to exist before the box opens, since MessageBoxA returns only once the box is
// closed.
void HostReport(const std::string& message) {
    const AskedBox asked("host", MB_OK | MB_ICONERROR);
    MessageBoxA(g_main, message.c_str(), "Quarn", MB_OK | MB_ICONERROR);
}

// With duplicate captions the first entry wins, so a script cannot reach the second one; a click
// can, because it goes by index.
const standin::MenuItem* EntryByCaption(const std::string& caption) {
    for (const standin::MenuItem& item : g_host->Menu())
        if (item.caption == caption)
            return &item;
    return nullptr;
}

// Looks the variable up again by handle after the command has run, so a variable the host no
// longer knows reads "gone" and one never written reads "unset". Bytes are printed in decimal, in
// memory order: a 32-bit 258 comes out as "= 2 1 0 0".
std::string ResultText(HostHandle handle, HostTypeID type) {
    const standin::Variable* var = g_host->FindVariable(handle);
    std::string out = "result variable (type " + standin::Num(type) + ") ";
    if (!var)
        return out + "gone";
    if (var->value.empty())
        return out + "unset";
    std::string bytes;
    for (std::uint8_t b : var->value)
        bytes += (bytes.empty() ? "" : " ") + std::to_string(b);
    return out + "= " + bytes;
}

// The process's current folder, which a plug-in must leave as it found it.
std::wstring CurrentFolder() {
    // The first call counts the terminating null and the second does not: for C:\w they give 5 and
    // 4. If the folder grew longer in between, the second call returns a needed size that is not
    // below the buffer's, and the result is empty.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = size ? GetCurrentDirectoryW(size, &folder[0]) : 0;
    folder.resize(length < size ? length : 0);
    return folder;
}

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
    Print("folder before " + QuoteWide(CurrentFolder().c_str()));
    Print("run " + standin::Quote(item.caption.c_str()) + ": " + function + "(" +
          standin::Num(result) + ", " + standin::Num(args) + ")");
    // Any byte but 0 is true, as the host reads it.
    const bool ok = ExportAs<ExtCommandFn>(proc)(result, args) != 0;
    Print("run " + standin::Quote(item.caption.c_str()) + " = " + (ok ? "true" : "false") + ", " +
          ResultText(result, resultType));
    Print("folder after " + QuoteWide(CurrentFolder().c_str()));
    PrintGuardCounts("run " + standin::Quote(item.caption.c_str()));
    return kExitOk;
}

// Needs captions that are in the menu, as the pointer is not tested here; main checks them before
// its message loop starts. The first command that cannot be run ends the script and leaves its
// code in g_exitCode, while a command that merely returns false does not.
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

// Runs on a thread of its own because a command that hangs blocks the main thread and its message
// loop. A timeout of 30 sleeps 30000 ms.
DWORD WINAPI Watchdog(void*) {
    Sleep(static_cast<DWORD>(g_opt.timeoutSeconds) * 1000);
    Fatal(kExitTimeout, "fallback timer: the scripted run did not end within " +
                            std::to_string(g_opt.timeoutSeconds) + " s");
    // An ordinary exit would run destructors and DLL detach code, which could wait for the stuck
    // thread; TerminateProcess runs neither.
    TerminateProcess(GetCurrentProcess(), kExitTimeout);
    return 0;
}

// Returns -1 to go on, or the exit code main should return. Maps left out by an option are still
// built, since the texture is derived from the heightfield.
int SetUpProject(standin::Host& host) {
    standin::Map heightfield;
    if (!g_opt.heightfieldFile.empty()) {
        std::vector<std::uint8_t> image;
        // This text stands when ReadFile fails, because the || then skips LoadHeightfield, which
        // would otherwise supply its own.
        std::string error = "cannot be read";
        if (!pe::ReadFile(g_opt.heightfieldFile, image) ||
            !standin::LoadHeightfield(image, heightfield, error))
            return Fatal(kExitUsage,
                         "heightfield " + Utf8(g_opt.heightfieldFile.c_str()) + ": " + error);
    } else {
        heightfield = standin::GeneratedHeightfield(g_opt.size, g_opt.seed);
    }
    // Made while the heightfield still has its flag, so taking the flag from HF below cannot
    // influence how TX is built.
    standin::Map texture = standin::TextureFor(heightfield);
    if (g_opt.unflag.count("HF"))
        heightfield.flags.erase(standin::kInitialisedFlag);
    if (g_opt.unflag.count("TX"))
        texture.flags.erase(standin::kInitialisedFlag);
    // Read now because the maps are moved into the host below, and the summary line still needs
    // the size.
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
    // A bare "menu.InsertItem" goes to Fail, while "menu.InsertItem:2" is split at the colon into
    // FailCall("menu.InsertItem", 2). A count of 0, a negative one or one that does not parse ends
    // the run as a usage error.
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

// Names a crash's exception and where it happened, by module, and ends the run
// with an exit code of its own: the exception's code, cut to the byte a shell
// sees, would read as another refusal (0xC0000005 as 5, "no command").
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    const auto address = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
    std::string where = Hex(static_cast<unsigned>(address));
    HMODULE module = nullptr;
    // The flags make the call take an address instead of a module name and leave the module's
    // reference count alone. An exception at 0x10001234 in a module based at 0x10000000 is shown
    // with offset 0x1234; an address outside all modules is shown by itself.
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(record.ExceptionAddress), &module))
        where += " (" + FileNameOf(ModulePathOf(module)) + "+" +
                 Hex(static_cast<unsigned>(address - reinterpret_cast<std::uintptr_t>(module))) +
                 ")";
    // The argument is evaluated first, so the message is out before the process ends.
    TerminateProcess(GetCurrentProcess(),
                     Fatal(kExitCrash, "the run crashed: exception " + Hex(record.ExceptionCode) +
                                           " at " + where));
    return EXCEPTION_CONTINUE_SEARCH;
}

// LoadLibraryW searches several folders when given a bare name; a full path ties it to the file
// the options name. If the path cannot be resolved, it is returned as given.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(path.c_str(), size, &full[0], nullptr) : 0;
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full;
}

} // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(OnCrash);
    const int parsed = ParseOptions(argc, argv, g_opt);
    if (parsed >= 0)
        return parsed;

    std::string error;
    if (!CheckModuleFile(g_opt.dll, error))
        return Fatal(kExitNotLoadable, error);

    standin::Host host;
    g_host = &host;
    host.SetCharNext([](const char* at) -> const char* { return CharNextA(at); });
    const int project = SetUpProject(host);
    if (project >= 0)
        return project;
    host.OnLog([](const std::string& line) { Print("call " + line); });
    host.OnReport(HostReport);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    g_main = CreateMainWindow(
        instance, host, {[](std::size_t entry) { RunEntry(g_host->Menu()[entry]); }, RunScript});
    if (!g_main)
        return Fatal(kExitUsage, "cannot create the main window: " + LastErrorText(GetLastError()));
    ShowWindow(g_main, SW_SHOWNORMAL);
    UpdateWindow(g_main);
    // A person would have clicked the window; a scripted run makes it active itself.
    SetForegroundWindow(g_main);
    SetActiveWindow(g_main);
    StartAnswering(g_opt, g_main);
    if (g_opt.Scripted()) {
        CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
        // A crash or a fast fail in the plug-in ends the process where it
        // stands, without the wait at its end, maybe just after this.
        standin::AwaitThreadsStarted(10000);
    }

    // By the wide path: a folder or name outside the code page, or a path of
    // any length, loads as Windows would load it.
    const std::wstring full = FullPath(g_opt.dll);
    const std::string name = FileNameOf(full);
    if (g_opt.enforceCfg && !EnforceGuard(full.substr(full.find_last_of(L"\\/") + 1), error))
        return Fatal(kExitNotLoadable, error);
    g_plugin = LoadLibraryW(full.c_str());
    if (!g_plugin)
        return Fatal(kExitNotLoadable, Utf8(full.c_str()) + ": LoadLibrary failed with " +
                                           LastErrorText(GetLastError()));
    Print("load " + standin::Quote(name.c_str()));
    if (g_opt.enforceCfg && !GuardArmed(error))
        return Fatal(kExitNotLoadable, name + ": " + error);
    PrintGuardCounts("load");
    RecordPluginImports(g_plugin);

    if (FARPROC version = GetProcAddress(g_plugin, "_ExtGetApiVersion@0"))
        Print("api version " + standin::Quote(ExportAs<ExtGetApiVersionFn>(version)()));
    else
        Print("api version: no _ExtGetApiVersion@0 export");

    FARPROC init = GetProcAddress(g_plugin, "ExtInitPlugin");
    if (!init) {
        FreeLibrary(g_plugin);
        return Fatal(kExitNoExport, name + " does not export \"ExtInitPlugin\"");
    }
    Print("init ExtInitPlugin(lookup, " + standin::Num(host.PluginId()) + ")");
    const bool initialised = ExportAs<ExtInitPluginFn>(init)(&PrintingLookup, host.PluginId()) != 0;
    Print(std::string("init = ") + (initialised ? "true" : "false"));
    PrintGuardCounts("init");
    if (!initialised) {
        FreeLibrary(g_plugin);
        return Fatal(kExitInitFailed, name + ": ExtInitPlugin returned false");
    }

    Print("menu \"Plug-ins\": " + FillPluginsMenu(host.Menu()));

    for (const std::string& caption : g_opt.run)
        if (!EntryByCaption(caption)) {
            FreeLibrary(g_plugin);
            return Fatal(kExitNoCommand,
                         "no command of the plug-in is in the menu as \"" + caption + "\"");
        }

    if (g_opt.Scripted())
        PostRunScript();
    if (g_opt.openMenu)
        PostOpenMenu();
    if (g_opt.holdSeconds > 0)
        CloseAfter(g_opt.holdSeconds);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }

    StopAnswering();
    Print("unload " + standin::Quote(name.c_str()));
    FreeLibrary(g_plugin);
    Print("unloaded");
    PrintGuardCounts("unload");
    return g_exitCode;
}
