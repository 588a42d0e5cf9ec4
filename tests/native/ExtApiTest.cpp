/*
 * Tests the table that binds the host's functions by name and the wrappers that call through it.
 * InitAPI refuses a null look-up callback or a zero ID, then asks for 97 names; a wrapper whose
 * slot stayed empty reports that and returns a fallback instead of calling. Reports go to the
 * host's app.ReportError when it is bound and to a message box otherwise. The table is one global
 * that the fixture rebuilds, so a test has to run InitAPI before it uses a wrapper, and take names
 * away from the host before that.
 */
#include "Fixture.h"

#include <algorithm>
#include <functional>

using ExtApiTest = PluginTest;

namespace {
// Reported while binding. Wrappers give their own name and write "function" with a small f, so the
// two kinds of report can be told apart.
const char kNotFound[] = "CExtAPI::GetFuncHandle error - Function not found";
}

TEST_F(ExtApiTest, RefusesANullCallbackBeforeAnythingElse) {
    // Both arguments are bad, yet the callback alone is reported, which fixes the order of the
    // checks.
    EXPECT_FALSE(theAPI.InitAPI(nullptr, 0_h));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "CBrennetApp::InitAPI error:\r\n - Invalid callback handle");
    EXPECT_EQ(Boxes()[0].flags, MB_OK | MB_ICONEXCLAMATION);
    // Nothing was stored: the table still reports itself unbound.
    EXPECT_EQ(theAPI.GetFuncHandle("map.SaveFile"), nullptr);
    // GetFuncHandle adds a second box, with the error icon where the refusal by InitAPI had the
    // exclamation.
    EXPECT_EQ(Boxes().back().text, "CExtAPI::GetFuncHandle error - API not initialised");
    EXPECT_EQ(Boxes().back().flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(host.Lookups().empty());
}

TEST_F(ExtApiTest, RefusesIdZeroWithoutAskingTheHost) {
    // The callback is good here, so the empty look-up list shows that the ID is checked before the
    // first name is asked for.
    EXPECT_FALSE(theAPI.InitAPI(host.Lookup(), 0_h));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "CBrennetApp::InitAPI error:\r\n - Invalid ID handle");
    EXPECT_TRUE(host.Lookups().empty());
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(ExtApiTest, BindsAllNamesInTheHostsOrder) {
    EXPECT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    // Compares the order as well, so a name moved, doubled or left out of the binding fails here.
    EXPECT_EQ(host.Lookups(), standin::HostFunctionNames());
    EXPECT_EQ(host.Lookups().size(), 97u);
    EXPECT_TRUE(host.Calls().empty()) << "binding calls nothing";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ExtApiTest, AHostWithNoNamesCostsOneBoxEachAndStillBinds) {
    for (const std::string& name : standin::HostFunctionNames())
        host.Without(name);
    EXPECT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    // app.ReportError is among the missing names, so there is no host reporter and the reports
    // come up as boxes.
    ASSERT_EQ(Boxes().size(), 97u);
    for (const auto& box : Boxes()) {
        EXPECT_EQ(box.text, kNotFound);
        EXPECT_EQ(box.flags, MB_OK | MB_ICONERROR);
    }

    // Afterwards every wrapper reports in its own name and returns its fallback.
    int value = 1;
    const struct {
        const char* wrapper;
        std::function<bool()> givesFallback;
    } wrappers[] = {
        {"var_Create", [] { return theAPI.var_Create(HostType::Bool, "x") == 0_h; }},
        {"var_CreateTemp", [] { return theAPI.var_CreateTemp(HostType::String) == 0_h; }},
        {"var_Delete", [] { return !theAPI.var_Delete(5_h); }},
        {"var_SetValueEx", [&] { return !theAPI.var_SetValueEx(5_h, HostType::Bool, &value); }},
        {"str_GetText", [] { return theAPI.str_GetText(5_h) == nullptr; }},
        {"map_GetMapType", [] { return theAPI.map_GetMapType(5_h) == HostMapType{0}; }},
        {"map_GetFlag", [] { return !theAPI.map_GetFlag(5_h, HostMapFlag{1}); }},
        {"map_SaveFile", [] { return !theAPI.map_SaveFile(5_h, "a.bmp", 6_h, 0, 1); }},
        {"map_GetNameInProject", [] { return !theAPI.map_GetNameInProject(5_h, 6_h); }},
        {"format_GetFormatByExt",
         [] { return theAPI.format_GetFormatByExt("HF", HostMapType{1}, "bmp") == 0_h; }},
        {"project_GetMap", [] { return theAPI.project_GetMap("HF") == 0_h; }},
        {"file_GetFilenameNoExt", [] { return !theAPI.file_GetFilenameNoExt(5_h, "a.bmp"); }},
        {"kivfunc_LoadFunc",
         [] { return theAPI.kivfunc_LoadFunc("ExtTervik", HostType::Bool, 0) == 0; }},
        {"menu_InsertItem", [] { return !theAPI.menu_InsertItem("ExtTervik", "Tervik"); }},
    };
    for (const auto& w : wrappers) {
        SCOPED_TRACE(w.wrapper);
        // Clears the boxes from binding and from the previous wrapper, so the count of one belongs
        // to this call.
        fw::scripted::Reset();
        EXPECT_TRUE(w.givesFallback());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text,
                  std::string("CExtAPI::") + w.wrapper + " error - function not found");
    }
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(ExtApiTest, MissingFunctionsReachTheHostsReporter) {
    host.Without("map.SaveFile");
    EXPECT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    // This report arrives during InitAPI, so app.ReportError has to be usable by the time the
    // missing name is reported.
    EXPECT_EQ(host.Reports(), std::vector<std::string>{kNotFound});
    EXPECT_FALSE(theAPI.map_SaveFile(1_h, "x.bmp", 2_h, 0, 1));
    EXPECT_EQ(host.Reports().back(), "CExtAPI::map_SaveFile error - function not found");
    EXPECT_EQ(host.CallNames(), (std::vector<std::string>{"app.ReportError", "app.ReportError"}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ExtApiTest, WrappersPassTheHostsAnswerThrough) {
    ASSERT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    AddProject();
    const HostHandle hf = theAPI.project_GetMap("HF");
    ASSERT_NE(hf, 0_h);
    EXPECT_TRUE(theAPI.map_GetFlag(hf, HostMapFlag{1}));
    EXPECT_FALSE(theAPI.map_GetFlag(hf, HostMapFlag{2}));
    EXPECT_EQ(theAPI.map_GetMapType(hf), host.FindMap("HF")->mapType);
    const HostHandle str = theAPI.var_Create(HostType::String, "name");
    // The host writes the stripped name into the string variable and str_GetText reads it back,
    // the same two steps the export takes for its base name.
    EXPECT_TRUE(theAPI.file_GetFilenameNoExt(str, "C:\\maps\\terrain.bmp"));
    EXPECT_STREQ(theAPI.str_GetText(str), "C:\\maps\\terrain");
    EXPECT_EQ(host.Calls().back().args, standin::Num(str));
}

TEST_F(ExtApiTest, RebindingOverwritesEverySlot) {
    ASSERT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    // project.GetMap was bound a moment ago and is gone now. A second InitAPI that skipped names
    // it cannot find would leave the old pointer in place, and the call below would still reach
    // the host.
    host.Without("project.GetMap");
    ASSERT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    host.ClearRecords();
    EXPECT_EQ(theAPI.project_GetMap("HF"), 0_h);
    EXPECT_EQ(host.Reports().back(), "CExtAPI::project_GetMap error - function not found");
    // A wrapper relies on its slot and does not ask the host for the name again at the time of the
    // call.
    EXPECT_EQ(std::count(host.Lookups().begin(), host.Lookups().end(), "project.GetMap"), 0);
}

TEST_F(ExtApiTest, MapFormatLookupMakesAllSixCallsInOrder) {
    ASSERT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    AddProject();
    const HostHandle hf = theAPI.project_GetMap("HF");
    // Drops the entry for project.GetMap, so the six calls start at index 0 and the format call is
    // number 4.
    host.ClearRecords();
    const HostHandle format = theAPI.GetMapFormatByExt(hf, "bmp");
    EXPECT_NE(format, 0_h);
    // The map's name travels through a temporary string: the host writes it there, str.GetText
    // reads it, and the delete waits until the format call has used it.
    EXPECT_EQ(host.CallNames(),
              (std::vector<std::string>{"var.CreateTemp", "map.GetNameInProject", "map.GetMapType",
                                        "str.GetText", "format.GetFormatByExt", "var.Delete"}));
    EXPECT_EQ(host.Calls()[4].args, "\"HF\", 1, \"bmp\"");
    EXPECT_EQ(host.LiveTemporaries(), 0u);
    host.ClearRecords();
    // A search that finds nothing has to take the same way out and delete its temporary too.
    EXPECT_EQ(theAPI.GetMapFormatByExt(hf, "png"), 0_h) << "no writer for that extension";
    EXPECT_EQ(host.LiveTemporaries(), 0u);
}

TEST_F(ExtApiTest, MapFormatLookupGoesOnWithoutCreateTemp) {
    host.Without("var.CreateTemp");
    ASSERT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    AddProject();
    const HostHandle hf = theAPI.project_GetMap("HF");
    host.ClearRecords();
    // Without a name variable the look-up does not stop early: it passes zero in its place, makes
    // the remaining five calls and even asks for handle 0 to be deleted. The caller sees just a
    // zero format.
    EXPECT_EQ(theAPI.GetMapFormatByExt(hf, "bmp"), 0_h);
    EXPECT_EQ(host.Reports(),
              std::vector<std::string>{"CExtAPI::var_CreateTemp error - function not found"});
    EXPECT_EQ(host.CallNames(),
              (std::vector<std::string>{"app.ReportError", "map.GetNameInProject", "map.GetMapType",
                                        "str.GetText", "format.GetFormatByExt", "var.Delete"}));
    // Index 0 is the report, so the look-up's own calls begin at 1.
    EXPECT_EQ(host.Calls()[1].args, standin::Num(hf) + ", 0");
    EXPECT_EQ(host.Calls()[5].args, "0");
}
