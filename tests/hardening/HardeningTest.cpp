// The stack guard of a built DLL at run time, each case in processes of its
// own: a smashed canary ends the host at once with STATUS_STACK_BUFFER_OVERRUN,
// through __fastfail or, where the system has none, TerminateProcess, and the
// guard holds another value in every process.
//   hardening_test --overrun QuarnHost.exe Overrun.dll  (StackGuard.AnOverrun*)
//   hardening_test --guard DLL                          (StackGuard.Guard*)
#include "hostapi/Boundary.h"
#include "standin/win32/ImportHook.h"
#include "standin/win32/PeFile.h"
#include "standin/win32/WideText.h"
#include "tests/wine/WinePath.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kStackBufferOverrun = 0xC0000409;
constexpr std::uint32_t kUnseeded = 0xBB40E64E;

// Windows paths, taken wide: whole wherever the checkout is.
std::wstring g_self, g_host, g_overrun, g_dll;

struct Handle {
    HANDLE h = nullptr;
    ~Handle() {
        if (h)
            CloseHandle(h);
    }
};

struct Finished {
    DWORD exitCode = 0;
    DWORD milliseconds = 0;
    std::string output;
};

// Runs a command line to its end (at most a minute), its output collected.
bool RunProcess(const std::wstring& commandLine, Finished& run) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    Handle read, write;
    if (!CreatePipe(&read.h, &write.h, &inherit, 0))
        return false;
    SetHandleInformation(read.h, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write.h;
    startup.hStdError = write.h;
    PROCESS_INFORMATION process = {};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    const DWORD start = GetTickCount();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    Handle child{process.hProcess}, thread{process.hThread};
    CloseHandle(write.h);
    write.h = nullptr;
    char chunk[512];
    DWORD got = 0;
    while (ReadFile(read.h, chunk, sizeof chunk, &got, nullptr) && got > 0)
        run.output.append(chunk, got);
    if (WaitForSingleObject(child.h, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(child.h, 1);
        return false;
    }
    run.milliseconds = GetTickCount() - start;
    return GetExitCodeProcess(child.h, &run.exitCode) != 0;
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// Where the guard is, read from the file: the one DWORD of a writable section
// that holds the unseeded value. Where the image has a load config, its
// SecurityCookie must name that same place.
bool FindGuard(const std::vector<std::uint8_t>& bytes, std::uint32_t& rva, std::string& error) {
    pe::Image image;
    if (!pe::ParseFile(bytes, image, error))
        return false;
    int found = 0;
    for (const pe::Section& section : image.sections) {
        if (!(section.characteristics & IMAGE_SCN_MEM_WRITE))
            continue;
        const std::uint32_t size = std::min(section.fileSize, section.size);
        for (std::uint32_t at = 0; at + 4 <= size; at += 4) {
            const std::size_t offset = std::size_t{section.fileOffset} + at;
            std::uint32_t value = 0;
            if (offset + sizeof value > bytes.size())
                break;
            std::memcpy(&value, bytes.data() + offset, sizeof value);
            if (value == kUnseeded) {
                rva = section.rva + at;
                ++found;
            }
        }
    }
    if (found != 1) {
        error = std::to_string(found) + " writable DWORDs hold the unseeded value, not one";
        return false;
    }
    if (image.loadConfig && image.securityCookie - image.imageBase != rva) {
        error = "the load config's SecurityCookie names another place than the guard";
        return false;
    }
    return true;
}

// The child's side: load the DLL as a host would (or only map it, so that
// DllMain does not run), print the guard, and unload.
int PrintGuard(const std::wstring& dll, bool runDllMain) {
    std::vector<std::uint8_t> bytes;
    if (!pe::ReadFile(dll, bytes))
        return std::fprintf(stderr, "cannot read %ls\n", dll.c_str()), 2;
    std::uint32_t rva = 0;
    std::string error;
    if (!FindGuard(bytes, rva, error))
        return std::fprintf(stderr, "%ls: %s\n", dll.c_str(), error.c_str()), 2;
    HMODULE module =
        LoadLibraryExW(dll.c_str(), nullptr, runDllMain ? 0 : DONT_RESOLVE_DLL_REFERENCES);
    if (!module)
        return std::fprintf(stderr, "cannot load %ls: %lu\n", dll.c_str(), GetLastError()), 2;
    std::uint32_t guard = 0;
    std::memcpy(&guard, reinterpret_cast<const std::uint8_t*>(module) + rva, sizeof guard);
    std::printf("guard 0x%08X\n", guard);
    FreeLibrary(module);
    return 0;
}

// What the seeding at attach mixes into the guard, held still, so that the
// guard it leaves depends on nothing but the one it found (and on a stack
// address, the same in each round when called from one place).
void WINAPI StillTime(FILETIME* time) {
    *time = {0x89ABCDEF, 0x01DA1234};
}
BOOL WINAPI StillCounter(LARGE_INTEGER* counter) {
    counter->QuadPart = 0x0000123456789ABCLL;
    return TRUE;
}
DWORD WINAPI StillProcessId() {
    return 0x1234;
}
DWORD WINAPI StillThreadId() {
    return 0x5678;
}
DWORD WINAPI StillTicks() {
    return 0x9ABCDEF0;
}

struct Still {
    const char* name;
    void* function;
} const kStill[] = {
    {"GetSystemTimeAsFileTime", reinterpret_cast<void*>(&StillTime)},
    {"QueryPerformanceCounter", reinterpret_cast<void*>(&StillCounter)},
    {"GetCurrentProcessId", reinterpret_cast<void*>(&StillProcessId)},
    {"GetCurrentThreadId", reinterpret_cast<void*>(&StillThreadId)},
    {"GetTickCount", reinterpret_cast<void*>(&StillTicks)},
};

// The loader's own part of a load, and what it hands over: the DLL mapped
// without its entry point run (a loader that reads the load config seeds the
// guard there), then its imports bound here, the values the seeding mixes in
// held still, and its entry point called at attach and detach as the loader
// calls it.
struct Attach {
    std::uint32_t handedOver = 0; // the guard the entry point found
    std::uint32_t left = 0;       // the guard after attach
};

bool BindImports(HMODULE module, std::string& error) {
    pe::Image image;
    if (!pe::ParseModule(module, image, error))
        return false;
    for (const pe::Import& import : image.imports) {
        if (import.delayed)
            continue;
        HMODULE from = LoadLibraryA(import.dll.c_str());
        for (const pe::ImportedFunction& imported : import.functions) {
            void* function = nullptr;
            for (const Still& still : kStill)
                if (lstrcmpiA(import.dll.c_str(), "KERNEL32.dll") == 0 &&
                    imported.name == still.name)
                    function = still.function;
            if (!function && from)
                function = reinterpret_cast<void*>(GetProcAddress(from, imported.name.c_str()));
            if (!function) {
                error = import.dll + " has no " + imported.name;
                return false;
            }
            if (!standin::WriteImportSlot(module, imported.slotRva, function)) {
                error = "the import slots cannot be written";
                return false;
            }
        }
    }
    return true;
}

// `guard`, when given, is written over the loader's before the entry point runs.
void AttachHeldStill(const std::wstring& dll, std::uint32_t rva, const std::uint32_t* guard,
                     Attach& attach) {
    using EntryFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
    HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(module, nullptr) << "cannot map the DLL: " << GetLastError();
    auto* base = reinterpret_cast<std::uint8_t*>(module);
    auto* cell = reinterpret_cast<std::uint32_t*>(base + rva);
    if (guard)
        *cell = *guard;
    attach.handedOver = *cell;
    std::string error;
    const bool bound = BindImports(module, error);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    EntryFn entry = nullptr;
    const void* address = base + nt->OptionalHeader.AddressOfEntryPoint;
    std::memcpy(&entry, &address, sizeof entry);
    if (bound && entry(module, DLL_PROCESS_ATTACH, nullptr)) {
        attach.left = *cell;
        entry(module, DLL_PROCESS_DETACH, nullptr);
    }
    FreeLibrary(module);
    ASSERT_TRUE(bound) << error;
    ASSERT_NE(attach.left, 0u) << "attach refused";
}

using FeatureFn = BOOL(WINAPI*)(DWORD);
using TerminateFn = BOOL(WINAPI*)(HANDLE, UINT);
FeatureFn g_feature = nullptr;
TerminateFn g_terminate = nullptr;
bool g_noFastFail = false;

void Say(const char* format, unsigned value) {
    std::printf(format, value);
    std::fflush(stdout);
}

// In place of the overrun plug-in's imports: each says it was called, and the
// feature can be absent, as it is before Windows 8.
BOOL WINAPI SayFeature(DWORD feature) {
    const BOOL present =
        g_noFastFail && feature == PF_FASTFAIL_AVAILABLE ? FALSE : g_feature(feature);
    Say(present ? "IsProcessorFeaturePresent(%u) = TRUE\n"
                : "IsProcessorFeaturePresent(%u) = FALSE\n",
        feature);
    return present;
}

BOOL WINAPI SayTerminate(HANDLE process, UINT code) {
    Say("TerminateProcess(0x%08X)\n", code);
    return g_terminate(process, code);
}

LONG WINAPI SayException(EXCEPTION_POINTERS* info) {
    Say("exception 0x%08X reached a handler\n", info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The child's side: the overrun plug-in's command run in this process, its
// failure handler's imports watched.
int OverrunHere(const std::wstring& dll, bool noFastFail) {
    g_noFastFail = noFastFail;
    HMODULE module = LoadLibraryW(dll.c_str());
    if (!module)
        return std::fprintf(stderr, "cannot load %ls: %lu\n", dll.c_str(), GetLastError()), 2;
    g_feature = reinterpret_cast<FeatureFn>(standin::ReplaceImport(
        module, "KERNEL32.dll", "IsProcessorFeaturePresent", reinterpret_cast<void*>(&SayFeature)));
    g_terminate = reinterpret_cast<TerminateFn>(standin::ReplaceImport(
        module, "KERNEL32.dll", "TerminateProcess", reinterpret_cast<void*>(&SayTerminate)));
    const auto command = ExportAs<ExtCommandFn>(GetProcAddress(module, "ExtTervik"));
    if (!g_feature || !g_terminate || !command)
        return std::fprintf(stderr, "%ls lacks an import or ExtTervik\n", dll.c_str()), 2;
    AddVectoredExceptionHandler(1, SayException);
    command(HostHandle::None, HostHandle::None);
    std::printf("the overrun returned\n");
    return 3;
}

// The guard of g_dll as two processes see it.
void GuardsOfTwoProcesses(const wchar_t* mode, std::uint32_t (&guards)[2]) {
    for (std::uint32_t& guard : guards) {
        Finished run;
        ASSERT_TRUE(RunProcess(Quoted(g_self) + L" " + mode + L" " + Quoted(g_dll), run));
        ASSERT_EQ(run.exitCode, 0u) << run.output;
        ASSERT_EQ(std::sscanf(run.output.c_str(), "guard 0x%X", &guard), 1) << run.output;
    }
}

TEST(StackGuard, AnOverrunEndsTheHostAtOnceWithStackBufferOverrun) {
    Finished run;
    ASSERT_TRUE(RunProcess(Quoted(g_host) + L" --run Overrun " + Quoted(g_overrun), run));
    // The host's own crash report (exit 7) would mean an exception reached it.
    EXPECT_EQ(run.exitCode, kStackBufferOverrun)
        << "exit code 0x" << std::hex << run.exitCode << ", host said:\n"
        << run.output;
    EXPECT_EQ(run.output.find("crashed"), std::string::npos) << run.output;
    EXPECT_LT(run.milliseconds, 10000u) << "not at once";
}

// Both roads of the failure handler: __fastfail where the feature is there
// (under Wine as on Windows 8 and later), TerminateProcess where it is not.
// Either way no handler sees an exception, and the exit code is the same.
TEST(StackGuard, AnOverrunEndsThroughFastFailOrTheFallback) {
    const struct {
        const wchar_t* road;
        const char* feature;
        bool terminated;
    } roads[] = {
        {L"fastfail", "IsProcessorFeaturePresent(23) = TRUE", false},
        {L"fallback", "IsProcessorFeaturePresent(23) = FALSE", true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.feature);
        Finished run;
        ASSERT_TRUE(RunProcess(
            Quoted(g_self) + L" --overrun-here " + road.road + L" " + Quoted(g_overrun), run));
        EXPECT_EQ(run.exitCode, kStackBufferOverrun)
            << "exit code 0x" << std::hex << run.exitCode << ":\n"
            << run.output;
        EXPECT_NE(run.output.find(road.feature), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("TerminateProcess(0xC0000409)") != std::string::npos,
                  road.terminated)
            << run.output;
        EXPECT_EQ(run.output.find("reached a handler"), std::string::npos) << run.output;
    }
}

TEST(StackGuard, GuardDiffersBetweenProcessesAndIsNeverTheDefault) {
    std::uint32_t guards[2] = {};
    GuardsOfTwoProcesses(L"--print-guard", guards);
    for (std::uint32_t guard : guards) {
        EXPECT_NE(guard, kUnseeded);
        EXPECT_NE(guard, 0u);
    }
    EXPECT_NE(guards[0], guards[1]);
}

// Mapped without DllMain: only a loader that reads the load config seeds it.
// Whether two processes differ then is the loader's entropy (Wine's repeats),
// not the DLL's.
TEST(StackGuard, GuardIsSeededByTheLoaderBeforeDllMain) {
    std::uint32_t guards[2] = {};
    GuardsOfTwoProcesses(L"--print-mapped-guard", guards);
    for (std::uint32_t guard : guards)
        EXPECT_NE(guard, kUnseeded);
}

// In one process, the guard the loader handed over and the one attach leaves:
// mixed, not left as it was, and not replaced either, as the guard left
// changes with the one handed over while every other value it mixes in is
// held still.
TEST(StackGuard, GuardOfTheLoaderIsKeptAndMixedAtAttach) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(pe::ReadFile(g_dll, bytes));
    std::uint32_t rva = 0;
    std::string error;
    ASSERT_TRUE(FindGuard(bytes, rva, error)) << error;
    Attach loaders, again, other;
    AttachHeldStill(g_dll, rva, nullptr, loaders);
    const std::uint32_t changed = loaders.handedOver ^ 0x00010000u;
    AttachHeldStill(g_dll, rva, &loaders.handedOver, again);
    AttachHeldStill(g_dll, rva, &changed, other);
    ASSERT_EQ(again.left, loaders.left) << "a value the seeding mixes in is not held still";
    EXPECT_NE(loaders.left, loaders.handedOver) << "attach left the loader's guard as it was";
    EXPECT_NE(loaders.left, kUnseeded);
    EXPECT_NE(other.left, loaders.left) << "attach replaced the guard it was handed";
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // The child's side is handed a Windows path already.
    if (argc == 4 && std::wcscmp(argv[1], L"--overrun-here") == 0)
        return OverrunHere(argv[3], std::wcscmp(argv[2], L"fallback") == 0);
    if (argc == 3 && (std::wcscmp(argv[1], L"--print-guard") == 0 ||
                      std::wcscmp(argv[1], L"--print-mapped-guard") == 0))
        return PrintGuard(argv[2], std::wcscmp(argv[1], L"--print-guard") == 0);
    testing::InitGoogleTest(&argc, argv);
    g_self = quarnhost::ModulePathOf(nullptr);
    if (argc == 4 && std::wcscmp(argv[1], L"--overrun") == 0) {
        g_host = WinePath(argv[2]);
        g_overrun = WinePath(argv[3]);
    } else if (argc == 3 && std::wcscmp(argv[1], L"--guard") == 0) {
        g_dll = WinePath(argv[2]);
    } else {
        std::fprintf(stderr,
                     "usage: hardening_test --overrun QuarnHost.exe Overrun.dll | --guard DLL\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
