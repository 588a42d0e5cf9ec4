// The real Tervik.dll driven as the host drives it: loaded by path, its
// exports found by name, every message box seen and answered.
#include "tests/wine/Boxes.h"
#include "tests/wine/WinePath.h"

#include "hostapi/Boundary.h"
#include "standin/Host.h"
#include "standin/HostNames.h"
#include "standin/win32/PeFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by wmain before the tests run; SetUp loads from it.
std::wstring g_dll; // Windows path of the product

constexpr HostHandle kNone = HostHandle::None;

constexpr UINT kExclamation = MB_OK | MB_ICONEXCLAMATION;
constexpr UINT kError = MB_OK | MB_ICONERROR;
const char kAboutStart[] = "Tervik is a plugin to export the heightmap and texture in formats "
                           "readily digestable by TV3D.\r\n\r\n";
const char kInitFailed[] = "CTervik::ExtInitPlugin error:\r\n - cannot load Quarn functions";

// A loaded copy of the DLL and its entry points. The pointers lead into the module and are dead
// after FreeLibrary, which is left to the holder: nothing here frees it.
struct Plugin {
    HMODULE module = nullptr;
    ExtInitPluginFn init = nullptr;
    ExtCommandFn about = nullptr;
    ExtCommandFn tervik = nullptr;
    ExtGetApiVersionFn version = nullptr;
};

// Looks up one export and gives it its function type; SetUp checks that none of the four came back
// null.
template <typename Fn> Fn Find(HMODULE module, const char* name) {
    return ExportAs<Fn>(GetProcAddress(module, name));
}

Plugin Load(const std::wstring& path) {
    Plugin p;
    p.module = LoadLibraryW(path.c_str());
    // Leaves at once with the other pointers null, so the error code is still there for SetUp's
    // message.
    if (!p.module)
        return p;
    // The hook goes in before any export is called, or the first box would go unrecorded.
    boxes::Watch(p.module);
    p.init = Find<ExtInitPluginFn>(p.module, "ExtInitPlugin");
    p.about = Find<ExtCommandFn>(p.module, "ExtAbout");
    p.tervik = Find<ExtCommandFn>(p.module, "ExtTervik");
    // Only this export is asked for in its decorated form; the other three go by plain names.
    p.version = Find<ExtGetApiVersionFn>(p.module, "_ExtGetApiVersion@0");
    return p;
}

// Handles what is already queued on the calling thread and returns when the queue is empty; it
// does not wait for more.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A top-level window of the calling thread, shown and made active, as a host's main window.
HWND ActiveWindow(const char* title) {
    // A window class can be registered only once per process under a name. The static runs the
    // lambda on the first call alone, even when two threads arrive together.
    static const ATOM atom = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TervikTestMain";
        return RegisterClassA(&wc);
    }();
    (void)atom;
    HWND window = CreateWindowA("TervikTestMain", title, WS_OVERLAPPEDWINDOW, 40, 40, 400, 300,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    // Windows may refuse the foreground, and nothing is checked here: the tests that depend on
    // activation assert it themselves.
    SetForegroundWindow(window);
    SetActiveWindow(window);
    Pump();
    return window;
}

// The FileVersion string of a module's version resource; empty if it has none.
std::string ResourceVersion(const std::wstring& path) {
    // The size is 0 for a file without a version resource, which leaves the block empty and ends
    // the condition below before anything is read.
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    char* text = nullptr;
    UINT length = 0;
    if (block.empty() || !GetFileVersionInfoW(path.c_str(), 0, block.size(), block.data()) ||
        !VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileVersion",
                        reinterpret_cast<void**>(&text), &length))
        return "";
    // text points into block, so it is copied into the returned string before block is freed.
    return text;
}

std::string Describe(const boxes::Box& box) {
    return "box \"" + box.caption + "\" flags " + std::to_string(box.flags) + ": " + box.text;
}

// Each box came up as asked: the window showed the same caption and text.
void ExpectShownAsAsked(const std::vector<boxes::Box>& taken) {
    // An empty list passes, so callers check the number of boxes first.
    for (const boxes::Box& box : taken) {
        SCOPED_TRACE(Describe(box));
        EXPECT_TRUE(box.shown) << "never activated";
        EXPECT_FALSE(box.timedOut);
        EXPECT_EQ(box.shownCaption, box.caption);
        EXPECT_EQ(box.shownText, box.text);
    }
}

// Loads the DLL anew for each test and answers its boxes on the test's own thread. A test that
// calls the plug-in from another thread needs an Answerer there too.
class Tervik : public testing::Test {
  protected:
    void SetUp() override {
        plugin = Load(g_dll);
        // A failure here skips the test body but not TearDown, which therefore checks for a null
        // module.
        ASSERT_NE(plugin.module, nullptr) << g_dll << ": error " << GetLastError();
        ASSERT_TRUE(plugin.init && plugin.about && plugin.tervik && plugin.version);
        // The box list is shared by the whole process; this drops whatever an earlier test or the
        // load left in it.
        boxes::Taken();
    }
    void TearDown() override {
        if (plugin.module)
            FreeLibrary(plugin.module);
    }

    standin::Host host; // built before the load: it would see any call made there
    boxes::Answerer answerer;
    Plugin plugin;
};

TEST_F(Tervik, ExportsAreFoundByNameAndMatchTheirOrdinals) {
    for (const ExportName& e : kExports) {
        FARPROC byName = GetProcAddress(plugin.module, e.name);
        EXPECT_NE(byName, nullptr) << e.name;
        // The ordinal travels in the pointer argument itself. Equal addresses show that name and
        // ordinal lead to the same function.
        EXPECT_EQ(byName, GetProcAddress(plugin.module, MAKEINTRESOURCEA(e.ordinal))) << e.name;
    }
    // Near misses that must not resolve: the version export without its full decoration, the
    // others with one, and the entry point.
    for (const char* name : {"ExtGetApiVersion", "ExtGetApiVersion@0", "ExtAbout@8",
                             "ExtInitPlugin@8", "ExtTervik@8", "DllMain"})
        EXPECT_EQ(GetProcAddress(plugin.module, name), nullptr) << name;
}

TEST_F(Tervik, ApiVersionBeforeInitIsAConstantInReadOnlyData) {
    const char* first = plugin.version();
    const char* second = plugin.version();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "1.6");
    EXPECT_EQ(first, second);

    // The text lies in one of the module's sections that is not writable.
    pe::Image image;
    std::string error;
    ASSERT_TRUE(pe::ParseModule(plugin.module, image, error)) << error;
    // A module handle is the address the image is loaded at, so the difference is the text's
    // offset in the image: a base of 0x10000000 and a text at 0x10003010 give 0x3010.
    const auto rva = static_cast<std::uint32_t>(reinterpret_cast<const BYTE*>(first) -
                                                reinterpret_cast<const BYTE*>(plugin.module));
    const pe::Section* holder = nullptr;
    // The order of the two tests matters, as the subtraction is unsigned and would wrap for a
    // section that starts later. For 0x3010 and a section at 0x3000 of size 0x400, 0x10 is below
    // 0x400 and the section is the holder.
    for (const pe::Section& section : image.sections)
        if (rva >= section.rva && rva - section.rva < section.size)
            holder = &section;
    ASSERT_NE(holder, nullptr) << "the text is not inside the module";
    EXPECT_EQ(holder->characteristics & IMAGE_SCN_MEM_WRITE, 0u)
        << "in writable section " << holder->name;
    EXPECT_TRUE(boxes::Taken().empty());

    // Only a bound plug-in could call the host at all.
    ASSERT_EQ(plugin.init(host.Lookup(), host.PluginId()), 1);
    host.ClearRecords();
    EXPECT_EQ(plugin.version(), first);
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Tervik, NeitherLoadNorUnloadCallsTheHost) {
    EXPECT_TRUE(host.Lookups().empty()) << "at load";
    EXPECT_TRUE(host.Calls().empty()) << "at load";
    ASSERT_EQ(plugin.init(host.Lookup(), host.PluginId()), 1);
    // Init's own lookups and calls are dropped, so what is found below can only come from the
    // unload.
    host.ClearRecords();

    ASSERT_TRUE(FreeLibrary(plugin.module));
    // Keeps TearDown from freeing the module a second time.
    plugin.module = nullptr;
    EXPECT_TRUE(host.Lookups().empty()) << "at unload";
    EXPECT_TRUE(host.Calls().empty()) << "at unload";
    EXPECT_TRUE(host.Reports().empty()) << "at unload";
    EXPECT_TRUE(boxes::Taken().empty()) << "at unload";
}

TEST_F(Tervik, AboutBeforeInitShowsTheInformationBoxAndOnceBoundCallsNoHost) {
    // About must work with no host bound and with both handles 0.
    EXPECT_EQ(plugin.about(kNone, kNone), 1);
    const std::vector<boxes::Box> taken = boxes::Taken();
    // Fatal, because taken[0] is read next.
    ASSERT_EQ(taken.size(), 1u);
    const boxes::Box& box = taken[0];
    EXPECT_EQ(box.caption, "Tervik");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_ICONINFORMATION));
    ASSERT_EQ(box.text.rfind(kAboutStart, 0), 0u) << box.text;
    // The box names the version the resource carries, so a user's report names the build.
    const std::string credits = box.text.substr(std::strlen(kAboutStart));
    // Read from the file on disk, not from the loaded code, so the box and the resource are
    // compared as two separate sources.
    const std::string version = ResourceVersion(g_dll);
    ASSERT_FALSE(version.empty()) << "no FileVersion in the resource";
    EXPECT_EQ(credits, "Tervik " + version + ", made by the Tervik team.");
    ExpectShownAsAsked(taken);

    ASSERT_EQ(plugin.init(host.Lookup(), host.PluginId()), 1);
    host.ClearRecords();
    EXPECT_EQ(plugin.about(kNone, kNone), 1);
    // Taken empties the list each time, so this counts the second About alone.
    EXPECT_EQ(boxes::Taken().size(), 1u);
    EXPECT_TRUE(host.Lookups().empty());
    EXPECT_TRUE(host.Calls().empty());
}

// Each refusal gives two boxes, first the reason and then the general failure. The row with both
// arguments bad shows that the callback is judged before the ID handle.
TEST_F(Tervik, InitRefusesANullCallbackOrAZeroIdInItsOwnWords) {
    const struct {
        const char* name;
        bool withLookup;
        HostHandle id;
        const char* refusal;
    } cases[] = {
        {"null callback", false, standin::Host::kPluginId,
         "CBrennetApp::InitAPI error:\r\n - Invalid callback handle"},
        {"ID handle 0", true, kNone, "CBrennetApp::InitAPI error:\r\n - Invalid ID handle"},
        {"both", false, kNone, "CBrennetApp::InitAPI error:\r\n - Invalid callback handle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plugin.init(c.withLookup ? host.Lookup() : nullptr, c.id), 0);
        const std::vector<boxes::Box> taken = boxes::Taken();
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_EQ(taken[0].text, c.refusal);
        EXPECT_EQ(taken[1].text, kInitFailed);
        for (const boxes::Box& box : taken) {
            EXPECT_EQ(box.flags, kExclamation) << box.text;
            EXPECT_EQ(box.caption, "Tervik");
        }
        ExpectShownAsAsked(taken);
        // The logs are not cleared between rows, so a lookup made in an earlier row would show
        // here as well.
        EXPECT_TRUE(host.Lookups().empty()) << "the lookup was called";
        EXPECT_TRUE(host.Calls().empty());
    }
}

TEST_F(Tervik, InitBindsEveryNameInOrderThenRegistersBothCommands) {
    EXPECT_EQ(plugin.init(host.Lookup(), host.PluginId()), 1);
    // The whole list is compared, so a name skipped, repeated or out of order fails.
    EXPECT_EQ(host.Lookups(), standin::HostFunctionNames());
    // Each call must carry the ID handle that init was given.
    EXPECT_EQ(host.WrongIdCalls(), 0);
    EXPECT_EQ(host.CallNames(), (std::vector<std::string>{"kivfunc.LoadFunc", "kivfunc.LoadFunc",
                                                          "menu.InsertItem", "menu.InsertItem"}));
    // Fatal, as the entries are read by index below; the menu is treated the same way.
    ASSERT_EQ(host.Registrations().size(), 2u);
    EXPECT_EQ(host.Registrations()[0].function, "ExtTervik");
    EXPECT_EQ(host.Registrations()[0].resultType, HostType::Bool);
    EXPECT_EQ(host.Registrations()[0].value, 0u);
    EXPECT_EQ(host.Registrations()[1].function, "ExtAbout");
    EXPECT_EQ(host.Registrations()[1].resultType, HostType::Result);
    EXPECT_EQ(host.Registrations()[1].value, 0u);
    ASSERT_EQ(host.Menu().size(), 2u);
    EXPECT_EQ(host.Menu()[0].function, "ExtTervik");
    EXPECT_EQ(host.Menu()[0].caption, "Tervik");
    EXPECT_EQ(host.Menu()[1].function, "ExtAbout");
    EXPECT_EQ(host.Menu()[1].caption, "About");
    EXPECT_TRUE(host.Reports().empty());
    EXPECT_TRUE(boxes::Taken().empty());

    // The registered names are the exports the host will call.
    for (const standin::Registration& r : host.Registrations())
        EXPECT_NE(GetProcAddress(plugin.module, r.function.c_str()), nullptr) << r.function;
}

TEST_F(Tervik, WithoutTheHostReporterEveryReportIsAnErrorBox) {
    // Both names must be gone before init, since init is what looks them up.
    host.Without("app.ReportError");
    host.Without("menu.InsertItem");
    EXPECT_EQ(plugin.init(host.Lookup(), host.PluginId()), 1);
    const std::vector<boxes::Box> taken = boxes::Taken();
    // Two boxes come from binding and two from the attempts to add the menu items. The missing
    // reporter cannot report even its own absence, so that too becomes a box.
    const std::vector<std::string> expected = {
        "CExtAPI::GetFuncHandle error - Function not found", // app.ReportError
        "CExtAPI::GetFuncHandle error - Function not found", // menu.InsertItem
        "CExtAPI::menu_InsertItem error - function not found",
        "CExtAPI::menu_InsertItem error - function not found",
    };
    ASSERT_EQ(taken.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(taken[i].text, expected[i]) << "box " << i;
        EXPECT_EQ(taken[i].flags, kError) << "box " << i;
        EXPECT_EQ(taken[i].caption, "Tervik");
    }
    ExpectShownAsAsked(taken);
    EXPECT_TRUE(host.Reports().empty());
    // Loading the functions does not depend on the menu or the reporter, so both registrations
    // still went through.
    EXPECT_EQ(host.Registrations().size(), 2u);
    EXPECT_TRUE(host.Menu().empty());
}

// The end-to-end name cases count on it: "é" is the byte 0xE9 there.
TEST(Prefix, SystemCodePageIsWindows1252) {
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(Frame, CaptionFollowsTheFileNameOfARenamedCopy) {
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    // GetTempPathW ends its answer with a backslash, so the file name is appended as it is.
    const std::wstring copy = std::wstring(folder) + L"Renamed.dll";
    // FALSE lets the copy overwrite one left by an earlier run.
    ASSERT_TRUE(CopyFileW(g_dll.c_str(), copy.c_str(), FALSE)) << copy;
    {
        // This test has no fixture, so it brings its own answerer and frees the module itself.
        boxes::Answerer answerer;
        Plugin plugin = Load(copy);
        ASSERT_NE(plugin.module, nullptr) << copy;
        boxes::Taken();
        EXPECT_EQ(plugin.about(kNone, kNone), 1);
        EXPECT_EQ(plugin.init(nullptr, kNone), 0);
        const std::vector<boxes::Box> taken = boxes::Taken();
        // One box from About and two from the refused init.
        ASSERT_EQ(taken.size(), 3u);
        for (const boxes::Box& box : taken)
            EXPECT_EQ(box.caption, "Renamed") << box.text;
        ExpectShownAsAsked(taken);
        // The module must be unloaded before the file is deleted; Windows does not delete a DLL
        // that is in use.
        FreeLibrary(plugin.module);
    }
    DeleteFileW(copy.c_str());
}

// Holds the windows a test opens and destroys them before the DLL is unloaded. Only windows made
// on the test's own thread belong in the list, because DestroyWindow fails from any other thread.
class Owner : public Tervik {
  protected:
    void TearDown() override {
        for (HWND window : windows)
            DestroyWindow(window);
        // Clears the messages the destruction left behind, so the next test does not start with
        // them.
        Pump();
        Tervik::TearDown();
    }
    std::vector<HWND> windows;
};

TEST_F(Owner, BoxesAreOwnedByTheActiveWindowWhichIsDisabledWhileUp) {
    HWND main = ActiveWindow("Quarn");
    windows.push_back(main);
    // With a reporter the third call would show no box at all; without one, the failed lookup
    // becomes a box.
    host.Without("app.ReportError");
    const struct {
        const char* name;
        std::function<void()> run;
    } calls[] = {
        {"About", [&] { plugin.about(kNone, kNone); }},
        {"refused init", [&] { plugin.init(nullptr, kNone); }},
        {"init without the host reporter", [&] { plugin.init(host.Lookup(), host.PluginId()); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        // The boxes of the row before may have left another window active, or none, so each row
        // activates the main window again and checks it below.
        SetActiveWindow(main);
        Pump();
        ASSERT_EQ(GetActiveWindow(), main) << "Wine did not activate the test window";
        call.run();
        const std::vector<boxes::Box> taken = boxes::Taken();
        ASSERT_FALSE(taken.empty());
        // The first box must belong to the main window; a later one is held to the active window
        // that Record noted at its call.
        for (std::size_t i = 0; i < taken.size(); ++i) {
            const boxes::Box& box = taken[i];
            SCOPED_TRACE(Describe(box));
            // Wine may not hand activation back to the owner between two boxes
            // of one call; later boxes follow whatever was active when asked.
            const HWND expected = i == 0 ? main : box.activeAtCall;
            EXPECT_EQ(box.owner, expected);
            EXPECT_EQ(box.shownOwner, expected);
            // A later box may have been asked for with no window active; then there is no owner
            // that could be disabled.
            if (expected) {
                EXPECT_TRUE(box.ownerDisabledWhileUp);
            }
        }
        ExpectShownAsAsked(taken);
        // A modal box disables its owner while it is up, so this checks that input was given back
        // afterwards.
        EXPECT_TRUE(IsWindowEnabled(main)) << "left disabled after the boxes";
    }
}

TEST_F(Owner, NoActiveWindowMeansNoOwner) {
    // This is the precondition, not the result: a window left active by an earlier test would make
    // the rest meaningless.
    ASSERT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(plugin.about(kNone, kNone), 1);
    const std::vector<boxes::Box> taken = boxes::Taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].owner, nullptr);
    EXPECT_EQ(taken[0].shownOwner, nullptr);
    ExpectShownAsAsked(taken);
}

TEST_F(Owner, AnotherThreadGetsNoOwnerEvenWithAnActiveWindow) {
    HWND main = ActiveWindow("Quarn");
    windows.push_back(main);
    HWND own = nullptr;
    HWND activeThere = nullptr;
    HostBool result = 0;
    std::thread other([&] {
        // The fixture's answerer serves only the thread it was made on. Without this one the box
        // would stay up until the fallback timer closed it.
        boxes::Answerer threadAnswerer;
        own = ActiveWindow("Second thread");
        activeThere = GetActiveWindow();
        result = plugin.about(kNone, kNone);
        // Destroyed here because only the creating thread may do it.
        DestroyWindow(own);
        Pump();
    });
    // The variables set by the other thread have no lock; they may be read only after the join.
    other.join();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(activeThere, own) << "Wine did not activate the second thread's window";
    EXPECT_EQ(result, 1);
    const std::vector<boxes::Box> taken = boxes::Taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_NE(taken[0].thread, GetCurrentThreadId());
    // The second thread's own window was active at the call, and the box still has no owner.
    EXPECT_EQ(taken[0].owner, nullptr);
    EXPECT_EQ(taken[0].shownOwner, nullptr);
    ExpectShownAsAsked(taken);
    // The main window on the first thread must not have been disabled by a box shown on the
    // second.
    EXPECT_TRUE(IsWindowEnabled(main));
}

// The owner is this thread's active window, not whatever is in front: a box
// owned by another thread's window would tie the two threads' input together.
TEST_F(Owner, AnotherThreadsForegroundWindowIsNoOwner) {
    // Both events are manual-reset and start unset; once set they stay so, and a waiter that comes
    // late still sees them.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND front = nullptr;
    std::thread other([&] {
        front = ActiveWindow("Another thread");
        SetEvent(ready);
        // Keeps handling messages while it waits, so its window goes on responding while the test
        // thread shows a box. The 5000 ms only bound a single wait; the loop ends when done is
        // set.
        while (MsgWaitForMultipleObjects(1, &done, FALSE, 5000, QS_ALLINPUT) != WAIT_OBJECT_0)
            Pump();
        DestroyWindow(front);
        Pump();
    });
    // Gives up after 5 seconds without failing; the check on front below catches a window that was
    // not made.
    WaitForSingleObject(ready, 5000);
    // Both are read before About, because the box itself changes what is in front and what is
    // active.
    const HWND foreground = GetForegroundWindow();
    const HWND active = GetActiveWindow();
    EXPECT_EQ(plugin.about(kNone, kNone), 1);
    // The thread is released and joined before the first ASSERT. An ASSERT returns from the test,
    // and destroying a std::thread that is still joinable ends the process.
    SetEvent(done);
    other.join();
    CloseHandle(ready);
    CloseHandle(done);

    // These three check that the scene was set as intended; only the checks on the box after them
    // judge the plug-in.
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(foreground, front) << "Wine did not bring the other thread's window to the front";
    ASSERT_EQ(active, nullptr) << "this thread has an active window of its own";
    const std::vector<boxes::Box> taken = boxes::Taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].owner, nullptr);
    EXPECT_EQ(taken[0].shownOwner, nullptr);
    ExpectShownAsAsked(taken);
}

// A host unloads plug-ins it is done with: showing boxes must not pin the DLL.
TEST_F(Tervik, UnloadsAfterShowingItsBoxes) {
    EXPECT_EQ(plugin.about(kNone, kNone), 1);
    EXPECT_EQ(plugin.init(nullptr, kNone), 0);
    host.Without("app.ReportError");
    EXPECT_EQ(plugin.init(host.Lookup(), host.PluginId()), 1);
    // One box from About, two from the refused init and at least one for the missing reporter.
    EXPECT_GE(boxes::Taken().size(), 4u);

    ASSERT_TRUE(FreeLibrary(plugin.module));
    plugin.module = nullptr;
    // GetModuleHandleW takes no reference of its own, so null means that the last one is gone.
    EXPECT_EQ(GetModuleHandleW(g_dll.c_str()), nullptr) << "still loaded after FreeLibrary";
}

} // namespace

extern std::wstring g_folderTestDll; // FolderTest.cpp's

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tervik_dll_test Tervik.dll\n");
        return 2;
    }
    g_dll = WinePath(argv[1]);
    g_folderTestDll = g_dll;
    return RUN_ALL_TESTS();
}
