// Every road of the framework's entry point, in a DLL built on it whose
// application refuses its start-up when asked to (Refusing.cpp):
//   startup_test DLL
// A refused start-up fails the load, undoes each object built once, in reverse
// order, and leaves nothing behind; the loader's detach after the refusal
// finds nothing more to do. Every constructor runs on the seeded stack guard.
#include "tests/footprint/Usage.h"
#include "tests/wine/WinePath.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kUnseeded = 0xBB40E64E;
const char* const kObjects[] = {"before the application", "application", "after the application",
                                "in another file"};

std::wstring g_dll;

struct Told {
    std::string step; // "build object", "start application" and so on
    std::uint32_t guard = 0;
};
std::vector<Told> g_told;
bool g_accept = false;
bool g_quiet = false; // while counting what loads leave behind

std::string Steps(const std::vector<Told>& told) {
    std::string text;
    for (const Told& t : told)
        text += "\n  " + t.step;
    return text;
}

// What a start-up and its tear-down must tell, accepted or refused, given the
// order the objects were built in: each destroyed once, in reverse.
std::vector<std::string> Expected(const std::vector<std::string>& built) {
    std::vector<std::string> steps;
    for (const std::string& object : built)
        steps.push_back("build " + object);
    steps.push_back("start application");
    steps.push_back("exit application");
    for (auto object = built.rbegin(); object != built.rend(); ++object)
        steps.push_back("destroy " + *object);
    return steps;
}

std::vector<std::string> Built() {
    std::vector<std::string> built;
    for (const Told& t : g_told)
        if (t.step.rfind("build ", 0) == 0)
            built.push_back(t.step.substr(6));
    return built;
}

std::vector<std::string> StepsOnly() {
    std::vector<std::string> steps;
    for (const Told& t : g_told)
        steps.push_back(t.step);
    return steps;
}

void ExpectEachObjectBuiltOnce(const std::vector<std::string>& built) {
    EXPECT_EQ(built.size(), std::size(kObjects)) << Steps(g_told);
    for (const char* object : kObjects)
        EXPECT_EQ(std::count(built.begin(), built.end(), object), 1) << object << Steps(g_told);
}

TEST(Startup, ARefusedStartFailsTheLoadAndUndoesEachObjectOnceInReverse) {
    g_told.clear();
    g_accept = false;
    HMODULE module = LoadLibraryW(g_dll.c_str());
    const DWORD error = GetLastError();
    EXPECT_EQ(module, nullptr) << "the load went on after the application refused";
    if (module)
        FreeLibrary(module);
    else
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(GetModuleHandleW(g_dll.c_str()), nullptr);
    const std::vector<std::string> built = Built();
    ExpectEachObjectBuiltOnce(built);
    EXPECT_EQ(StepsOnly(), Expected(built)) << Steps(g_told);
}

TEST(Startup, AnAcceptedStartUnloadsEachObjectOnceInReverse) {
    g_told.clear();
    g_accept = true;
    HMODULE module = LoadLibraryW(g_dll.c_str());
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    const size_t atLoad = g_told.size();
    FreeLibrary(module);
    EXPECT_EQ(GetModuleHandleW(g_dll.c_str()), nullptr);
    const std::vector<std::string> built = Built();
    ExpectEachObjectBuiltOnce(built);
    EXPECT_EQ(StepsOnly(), Expected(built)) << Steps(g_told);
    EXPECT_EQ(atLoad, built.size() + 1) << "torn down before FreeLibrary:" << Steps(g_told);
}

// The guard each constructor sees is the one the application's start-up sees
// after them: seeded once, before the first.
TEST(Startup, EveryConstructorRunsOnTheSeededGuard) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        g_told.clear();
        g_accept = accept;
        HMODULE module = LoadLibraryW(g_dll.c_str());
        if (module)
            FreeLibrary(module);
        const auto start = std::find_if(g_told.begin(), g_told.end(), [](const Told& t) {
            return t.step == "start application";
        });
        ASSERT_NE(start, g_told.end()) << Steps(g_told);
        EXPECT_NE(start->guard, kUnseeded);
        EXPECT_NE(start->guard, 0u);
        for (auto t = g_told.begin(); t != start; ++t)
            EXPECT_EQ(t->guard, start->guard) << t->step << " saw another guard";
    }
}

// Refused loads, one after another, as a host that retries would make them:
// no TLS slot, kernel handle or heap kept by any, counted as the footprint
// program counts them.
TEST(Startup, RefusedLoadsLeaveNothingBehind) {
    constexpr int kWarmUp = 20, kLoads = 200;
    constexpr double kHeapPerLoad = 64; // the footprint program's allowance per cycle
    g_accept = false;
    g_quiet = true;
    const auto load = [] {
        HMODULE module = LoadLibraryW(g_dll.c_str());
        if (module)
            FreeLibrary(module);
        return module == nullptr;
    };
    for (int i = 0; i < kWarmUp; ++i)
        load();
    const footprint::Usage before = footprint::Measure();
    int refused = 0;
    for (int i = 0; i < kLoads; ++i)
        refused += load() ? 1 : 0;
    const footprint::Cost cost = footprint::Between(before, footprint::Measure(), kLoads);
    g_quiet = false;
    EXPECT_EQ(refused, kLoads);
    EXPECT_LE(cost.tls, 0) << "TLS slots per load: " << footprint::Per(cost.tls, kLoads);
    EXPECT_LE(cost.handles, 0) << "kernel handles per load: "
                               << footprint::Per(cost.handles, kLoads);
    EXPECT_LT(footprint::Per(cost.heap, kLoads), kHeapPerLoad);
}

} // namespace

// What the DLL calls back, found by name in this program.
extern "C" __declspec(dllexport) void StartupTell(const char* step, const char* object,
                                                  std::uint32_t guard) {
    if (!g_quiet)
        g_told.push_back({std::string(step) + " " + object, guard});
}

extern "C" __declspec(dllexport) int StartupAccepts() {
    return g_accept ? 1 : 0;
}

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_test DLL\n");
        return 2;
    }
    g_dll = WinePath(argv[1]);
    // A real host has both loaded before any plug-in; else each refused load
    // would load and unload them, and what Wine keeps of them would count.
    LoadLibraryA("user32.dll");
    LoadLibraryA("comdlg32.dll");
    return RUN_ALL_TESTS();
}
