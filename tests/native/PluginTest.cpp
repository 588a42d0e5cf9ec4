#include "Fixture.h"

#include "framework/Framework.h"
#include "plugin/TervikApp.h"

namespace {

// One good init as the timeline records it: both functions are loaded before either menu item goes
// in, ExtTervik ahead of ExtAbout.
const std::vector<std::string> kRegistration = {
    "kivfunc.LoadFunc(\"ExtTervik\", 3, 0) = 1",
    "kivfunc.LoadFunc(\"ExtAbout\", 1, 0) = 1",
    "menu.InsertItem(\"ExtTervik\", \"Tervik\") = true",
    "menu.InsertItem(\"ExtAbout\", \"About\") = true",
};

// Second box of a refused init; the first one carries the particular reason.
const char kInitFailed[] = "CTervik::ExtInitPlugin error:\r\n - cannot load Quarn functions";

} // namespace

TEST_F(PluginTest, ApplicationComesUpAtLoad) {
    EXPECT_EQ(AfxGetApp(), &theApp);
    EXPECT_TRUE(theApp.InitInstance());
    // This buffer dies with the test, so a pointer to it left in the application object would
    // dangle.
    char caption[fw::kCaptionBytes];
    EXPECT_STREQ(fw::AppTitle(caption), "Tervik");
    EXPECT_EQ(theApp.m_pszAppName, nullptr)
        << "built without a name, and no box's buffer kept there";
}

TEST_F(PluginTest, VersionIsOneAddressBeforeAnyInitAndAfter) {
    const char* first = ExtGetApiVersion();
    EXPECT_STREQ(first, "1.6");
    // Compares addresses, where EXPECT_STREQ above compares the text.
    EXPECT_EQ(ExtGetApiVersion(), first);
    // Only a bound plug-in could call the host at all.
    ASSERT_TRUE(Init());
    host.ClearRecords();
    EXPECT_EQ(ExtGetApiVersion(), first);
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(PluginTest, AboutNeedsNoHostAndCallsNoneOnceBound) {
    EXPECT_TRUE(ExtAbout(0_h, 0_h));
    ASSERT_EQ(Boxes().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // opening words.
    EXPECT_EQ(Boxes()[0].text.rfind("Tervik is a plugin to export the heightmap and texture in "
                                    "formats readily digestable by TV3D.\r\n\r\n",
                                    0),
              0u);
    // The opening is 97 characters long, so passing 100 takes at least four more.
    EXPECT_GT(Boxes()[0].text.size(), 100u) << "a closing line of credits follows";
    EXPECT_EQ(Boxes()[0].flags, MB_ICONINFORMATION);
    EXPECT_EQ(Boxes()[0].caption, "Tervik");

    ASSERT_TRUE(Init());
    host.ClearRecords();
    EXPECT_TRUE(ExtAbout(0_h, 0_h));
    // ClearRecords empties the host's logs but not the box list, so the first About is still
    // counted here.
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(host.Lookups().empty());
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(PluginTest, InitBindsThenRegistersBothCommandsExportFirst) {
    EXPECT_TRUE(Init());
    EXPECT_EQ(host.Lookups(), standin::HostFunctionNames());
    EXPECT_EQ(timeline, kRegistration);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PluginTest, RefusalsShowTwoBoxesAndRegisterNothing) {
    // The last row has both arguments bad and pins the order of the checks: the callback is judged
    // first, so its message wins.
    const struct {
        HostLookupFn lookup;
        HostHandle id;
        const char* reason;
    } cases[] = {
        {nullptr, standin::Host::kPluginId,
         "CBrennetApp::InitAPI error:\r\n - Invalid callback handle"},
        {host.Lookup(), 0_h, "CBrennetApp::InitAPI error:\r\n - Invalid ID handle"},
        {nullptr, 0_h, "CBrennetApp::InitAPI error:\r\n - Invalid callback handle"},
    };
    for (const auto& c : cases) {
        // Boxes pile up from row to row; without this, indexes 0 and 1 would still be the first
        // row's.
        fw::scripted::Get().boxes.clear();
        EXPECT_FALSE(ExtInitPlugin(c.lookup, c.id));
        ASSERT_EQ(Boxes().size(), 2u) << c.reason;
        EXPECT_EQ(Boxes()[0].text, c.reason);
        EXPECT_EQ(Boxes()[1].text, kInitFailed);
        for (const auto& box : Boxes())
            EXPECT_EQ(box.flags, MB_OK | MB_ICONEXCLAMATION);
    }
    // Nothing cleared the host's logs in the loop, so this covers all three rows at once.
    EXPECT_TRUE(host.Lookups().empty());
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(PluginTest, ARefusalLeavesAnEarlierBindingInPlace) {
    const struct {
        const char* name;
        bool withLookup;
        HostHandle id;
    } refusals[] = {
        {"null callback", false, standin::Host::kPluginId},
        {"ID handle 0", true, 0_h},
        {"both", false, 0_h},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        Restart();
        ASSERT_TRUE(Init());
        EXPECT_FALSE(ExtInitPlugin(r.withLookup ? host.Lookup() : nullptr, r.id));
        host.ClearRecords();
        // Still bound, and still under the plug-in's own ID handle.
        EXPECT_EQ(theAPI.project_GetMap("HF"), 0_h);
        // The 0 above could also come from a plug-in that reached no host. The logged call shows
        // that it did, and the count of wrong IDs that the refused ID replaced nothing.
        EXPECT_EQ(host.CallNames(), std::vector<std::string>{"project.GetMap"});
        EXPECT_EQ(host.WrongIdCalls(), 0);
    }
}

TEST_F(PluginTest, RegistrationIgnoresTheHostsRefusals) {
    host.Fail("kivfunc.LoadFunc");
    host.Fail("menu.InsertItem");
    // A refused registration neither fails init nor stops the calls after it.
    EXPECT_TRUE(Init());
    EXPECT_EQ(timeline, (std::vector<std::string>{
                            "kivfunc.LoadFunc(\"ExtTervik\", 3, 0) = 0",
                            "kivfunc.LoadFunc(\"ExtAbout\", 1, 0) = 0",
                            "menu.InsertItem(\"ExtTervik\", \"Tervik\") = false",
                            "menu.InsertItem(\"ExtAbout\", \"About\") = false",
                        }));
}

TEST_F(PluginTest, RegistrationGoesOnWithoutTheRegistrationFunctions) {
    host.Without("kivfunc.LoadFunc");
    host.Without("menu.InsertItem");
    EXPECT_TRUE(Init());
    const std::string notFound = "CExtAPI::GetFuncHandle error - Function not found";
    // One report for each missing name while binding, then one for each attempted call, two per
    // wrapper because both commands are still registered.
    EXPECT_EQ(host.Reports(), (std::vector<std::string>{
                                  notFound,
                                  notFound,
                                  "CExtAPI::kivfunc_LoadFunc error - function not found",
                                  "CExtAPI::kivfunc_LoadFunc error - function not found",
                                  "CExtAPI::menu_InsertItem error - function not found",
                                  "CExtAPI::menu_InsertItem error - function not found",
                              }));
    EXPECT_TRUE(host.Registrations().empty());
}

TEST_F(PluginTest, InitTwiceRepeatsEverything) {
    EXPECT_TRUE(Init());
    EXPECT_TRUE(Init());
    // One init looks up 97 names, so two make 194: the second binds afresh instead of keeping what
    // the first found.
    EXPECT_EQ(host.Lookups().size(), 2 * 97u);
    std::vector<std::string> twice = kRegistration;
    twice.insert(twice.end(), kRegistration.begin(), kRegistration.end());
    EXPECT_EQ(timeline, twice);
}
