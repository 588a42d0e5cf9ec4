#include "ExportFixture.h"

TEST_F(ExportTest, WritesBothMapsOnTheSuccessfulRoad) {
    AnswerDialog("C:\\maps\\terrain.bmp");
    EXPECT_TRUE(Run());
    EXPECT_EQ(written, (std::vector<std::string>{"HF C:\\maps\\terrain-HM.bmp",
                                                 "TX C:\\maps\\terrain-TX.bmp"}));
    EXPECT_EQ(ResultValue(), kTrue);
    EXPECT_TRUE(host.Reports().empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(host.LiveTemporaries(), 0u);

    // Positions in this list are the indices used on c below: 0 sets false, 1 to 4 fetch and check
    // HF, 5 to 8 do the same for TX, 9 to 14 and 15 to 20 find the two formats, and 21 to 27
    // follow the dialog.
    const std::vector<std::string> road = {
        "var.SetValueEx", "var.CreateTemp", "project.GetMap", "var.Delete", "map.GetFlag",
        "var.CreateTemp", "project.GetMap", "var.Delete", "map.GetFlag",
        // the two format look-ups
        "var.CreateTemp", "map.GetNameInProject", "map.GetMapType", "str.GetText",
        "format.GetFormatByExt", "var.Delete", "var.CreateTemp", "map.GetNameInProject",
        "map.GetMapType", "str.GetText", "format.GetFormatByExt", "var.Delete",
        // after the dialog
        "var.CreateTemp", "file.GetFilenameNoExt", "str.GetText", "map.SaveFile", "map.SaveFile",
        "var.SetValueEx", "var.Delete"};
    EXPECT_EQ(host.CallNames(), road);
    const auto& c = host.Calls();
    // False goes in before anything can fail, so an early return leaves the right result without
    // writing it again.
    EXPECT_EQ(c[0].args, standin::Num(result) + ", 3, &0");
    EXPECT_EQ(c[1].args, "60");
    EXPECT_EQ(c[2].args, "\"HF\"");
    EXPECT_EQ(c[3].args, c[1].result) << "the holder's own temporary map goes";
    // The flag is asked of the handle that project.GetMap returned, not of the temporary just
    // deleted.
    EXPECT_EQ(c[4].args, c[2].result + ", 1");
    EXPECT_EQ(c[6].args, "\"TX\"");
    EXPECT_EQ(c[13].args, "\"HF\", 1, \"bmp\"");
    EXPECT_EQ(c[21].args, "11");
    EXPECT_EQ(c[22].args, c[21].result + ", \"C:\\\\maps\\\\terrain.bmp\"");
    // Ties the saves to their own map and format: call 13 found the format for HF and call 19 the
    // one for TX, so swapped handles would show here.
    EXPECT_EQ(c[24].args,
              c[2].result + ", \"C:\\\\maps\\\\terrain-HM.bmp\", " + c[13].result + ", 0, 1");
    EXPECT_EQ(c[25].args,
              c[6].result + ", \"C:\\\\maps\\\\terrain-TX.bmp\", " + c[19].result + ", 0, 1");
    EXPECT_EQ(c[26].args, standin::Num(result) + ", 3, &1");
    EXPECT_EQ(c[27].args, c[21].result) << "the name variable goes last";

    // The dialog comes after every check and before the name variable.
    const auto dialogAt = std::find(timeline.begin(), timeline.end(), "dialog") - timeline.begin();
    // Host calls 0 to 20 fill the first 21 timeline entries, which puts the dialog at index 21.
    EXPECT_EQ(dialogAt, 21);
}

TEST_F(ExportTest, EachFailureSaysWhatFailedAndLeavesNothingBehind) {
    // Cases follow the order of the road. FailFrom with 2 lets the HF look-up or save succeed and
    // makes the TX one fail. The unflagged texture keeps flags 2 and 3, to show that flag 1 is the
    // one that counts. neverCalled is the start of a log line, so it can include an argument:
    // project.GetMap has run for HF by then, but not with "TX".
    const struct {
        const char* name;
        std::function<void(ExportTest&)> arrange;
        const char* message;
        bool dialog;
        std::vector<std::string> savedMaps; // the saves asked for
        std::vector<std::string> written;   // what is on disk afterwards: nothing is undone
        const char* neverCalled;
    } cases[] = {
        {"no heightfield",
         [](ExportTest& t) { t.host.RemoveMap("HF"); },
         "Tervik error:\r\n - cannot get heightfield.",
         false,
         {},
         {},
         "map.GetFlag"},
        {"heightfield unflagged",
         [](ExportTest& t) { t.host.FindMap("HF")->flags.clear(); },
         "Tervik error:\r\n - heightfield is not initialised properly.",
         false,
         {},
         {},
         "project.GetMap(\"TX\")"},
        {"no texture map",
         [](ExportTest& t) { t.host.RemoveMap("TX"); },
         "Tervik error:\r\n - cannot get texture map.",
         false,
         {},
         {},
         "format.GetFormatByExt"},
        {"texture unflagged",
         [](ExportTest& t) { t.host.FindMap("TX")->flags = {HostMapFlag{2}, HostMapFlag{3}}; },
         "Tervik error:\r\n - texture map is not initialised properly.",
         false,
         {},
         {},
         "format.GetFormatByExt"},
        {"no heightfield format",
         [](ExportTest& t) { t.host.Fail("format.GetFormatByExt"); },
         "Tervik error:\r\n - cannot get heightfield bitmap format.",
         false,
         {},
         {},
         "file.GetFilenameNoExt"},
        {"no texture format",
         [](ExportTest& t) { t.host.FailFrom("format.GetFormatByExt", 2); },
         "Tervik error:\r\n - cannot get texture map bitmap format.",
         false,
         {},
         {},
         "file.GetFilenameNoExt"},
        {"no file name",
         [](ExportTest& t) { t.host.Fail("file.GetFilenameNoExt"); },
         "Tervik error:\r\n - error calling GetFilenameNoExt.",
         true,
         {},
         {},
         "map.SaveFile"},
        {"heightmap not saved",
         [](ExportTest& t) { t.host.Fail("map.SaveFile"); },
         "Tervik error:\r\n - error calling SaveFile for heightfield.",
         true,
         {"HF"},
         {},
         ""},
        {"texture not saved",
         [](ExportTest& t) { t.host.FailFrom("map.SaveFile", 2); },
         "Tervik error:\r\n - error calling SaveFile for texture map.",
         true,
         {"HF", "TX"},
         {"HF C:\\maps\\terrain-HM.bmp"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restart runs this fixture's SetUp again, so the project is whole, result names a new
        // variable and no arranged failure carries over.
        Restart();
        AnswerDialog("C:\\maps\\terrain.bmp");
        c.arrange(*this);

        EXPECT_FALSE(Run());
        EXPECT_EQ(host.Reports(), std::vector<std::string>{c.message});
        EXPECT_EQ(ResultValue(), kFalse);
        EXPECT_EQ(DialogsShown(), c.dialog ? 1u : 0u);
        std::vector<std::string> saved;
        // A save counts as asked for even when the host refuses it: with the first save failing,
        // saved holds HF while written stays empty.
        for (const auto& s : host.Saves())
            saved.push_back(s.map);
        EXPECT_EQ(saved, c.savedMaps);
        EXPECT_EQ(written, c.written);
        if (*c.neverCalled) {
            EXPECT_FALSE(Logged(c.neverCalled)) << c.neverCalled;
        }
        EXPECT_EQ(host.LiveTemporaries(), 0u) << "every temporary is deleted";
        // Compares the handles themselves, so deleting a borrowed map or the result variable would
        // show even if the numbers agreed.
        EXPECT_EQ(host.DeleteRequests(), host.TemporariesCreated()) << "and nothing else is";
        // The final value alone would miss a true that was written early and then taken back.
        EXPECT_EQ(std::count(timeline.begin(), timeline.end(),
                             "var.SetValueEx(" + standin::Num(result) + ", 3, &1) = true"),
                  0);
    }
}

TEST_F(ExportTest, DismissingTheDialogIsNoFailure) {
    // Dismissal sits between success and failure: the command returns true and reports nothing,
    // but the result keeps the false written at the start, which tells a caller that no files were
    // made.
    fw::scripted::Get().nextAnswer = {false, ""};
    EXPECT_TRUE(Run());
    EXPECT_EQ(DialogsShown(), 1u);
    EXPECT_EQ(ResultValue(), kFalse);
    EXPECT_TRUE(host.Reports().empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(written.empty());
    // The last host call dates from before the dialog, so a dismissal creates no name variable and
    // does not write the result a second time.
    EXPECT_EQ(host.Calls().back().function, "var.Delete")
        << "the second format look-up's temporary";
    EXPECT_EQ(host.LiveTemporaries(), 0u);
}

TEST_F(ExportTest, DialogIsTheSaveFormForBitmaps) {
    AnswerDialog("C:\\t.bmp");
    ASSERT_TRUE(Run());
    ASSERT_EQ(DialogsShown(), 1u);
    const fw::FileDialogRequest& r = fw::scripted::Get().dialogs[0];
    EXPECT_FALSE(r.openForm);
    EXPECT_STREQ(r.defaultExt, "bmp");
    EXPECT_STREQ(r.initialName, "");
    // The filter holds NULs, so both strings are built with a length: 21 characters and a NUL, 5
    // and a NUL, then the closing NUL make 29.
    EXPECT_EQ(std::string(r.filter, r.filterBytes),
              std::string("Bitmap images (*.bmp)\0*.bmp\0\0", 29));
    // OFN_EXPLORER, OFN_HIDEREADONLY and OFN_OVERWRITEPROMPT together: 0x80000 + 0x4 + 0x2.
    EXPECT_EQ(r.flags, 0x80006u);
    EXPECT_EQ(r.structSize, 76u);
    EXPECT_EQ(r.bufferChars, 260u);
}

TEST_F(ExportTest, OutputNamesComeFromTheChosenNameWithOneHmTrimmed) {
    // The extension goes first, then one trailing "-HM" if it is there in exactly that form:
    // terrain-HM.bmp gives terrain-HM, then terrain, then the pair terrain-HM.bmp and
    // terrain-TX.bmp. Picking an earlier heightmap therefore names the same two files again.
    // "-TX", "-hm" and a bare "HM" stay. Percent signs in a name must come through as text, and
    // the dot in the folder x.y starts no extension.
    const struct {
        const char* chosen;
        const char* heightmap;
        const char* texture;
    } cases[] = {
        {"C:\\maps\\terrain.bmp", "C:\\maps\\terrain-HM.bmp", "C:\\maps\\terrain-TX.bmp"},
        {"C:\\maps\\terrain-HM.bmp", "C:\\maps\\terrain-HM.bmp", "C:\\maps\\terrain-TX.bmp"},
        {"C:\\maps\\terrain-TX.bmp", "C:\\maps\\terrain-TX-HM.bmp", "C:\\maps\\terrain-TX-TX.bmp"},
        {"C:\\maps\\terrain-hm.bmp", "C:\\maps\\terrain-hm-HM.bmp", "C:\\maps\\terrain-hm-TX.bmp"},
        {"C:\\maps\\terrain-HM-HM.bmp", "C:\\maps\\terrain-HM-HM.bmp",
         "C:\\maps\\terrain-HM-TX.bmp"},
        {"-HM.bmp", "-HM.bmp", "-TX.bmp"},
        {"HM.bmp", "HM-HM.bmp", "HM-TX.bmp"},
        {"a.bmp", "a-HM.bmp", "a-TX.bmp"},
        {"ab", "ab-HM.bmp", "ab-TX.bmp"},
        {"C:\\x\\%s%n.bmp", "C:\\x\\%s%n-HM.bmp", "C:\\x\\%s%n-TX.bmp"},
        {"C:\\x.y\\terrain", "C:\\x.y\\terrain-HM.bmp", "C:\\x.y\\terrain-TX.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The host is not restarted here, so the table also shows that one export leaves nothing
        // behind that disturbs the next.
        Clear();
        AnswerDialog(c.chosen);
        EXPECT_TRUE(Run());
        EXPECT_EQ(written, (std::vector<std::string>{std::string("HF ") + c.heightmap,
                                                     std::string("TX ") + c.texture}));
        EXPECT_EQ(ResultValue(), kTrue);
    }
}

// A name variable without text would put "-HM.bmp" wherever the host happens
// to be; that is reported, not written.
TEST_F(ExportTest, ANameWithoutTextIsAFailureNotTwoStrayFiles) {
    // The text read back from the host is what gets checked, and before trimming: "-HM.bmp" in the
    // table above is accepted, though nothing is left of its stem once "-HM" has gone.
    const struct {
        const char* name;
        std::function<void(ExportTest&)> arrange;
    } cases[] = {
        {"empty text", [](ExportTest& t) { t.AnswerDialog(".bmp"); }},
        {"no text",
         [](ExportTest& t) {
             t.AnswerDialog("C:\\maps\\terrain.bmp");
             t.host.FailFrom("str.GetText", 3); // the format look-ups read theirs first
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.arrange(*this);
        EXPECT_FALSE(Run());
        // These are the same words as for a GetFilenameNoExt call that fails, so the report does
        // not tell the two apart.
        EXPECT_EQ(host.Reports(),
                  std::vector<std::string>{"Tervik error:\r\n - error calling GetFilenameNoExt."});
        EXPECT_FALSE(Logged("map.SaveFile("));
        EXPECT_EQ(ResultValue(), kFalse);
        EXPECT_EQ(host.Calls().back().function, "var.Delete") << "the name variable is deleted";
        EXPECT_EQ(host.LiveTemporaries(), 0u);
    }
}

TEST_F(ExportTest, WithoutAResultVariableTheReturnValueTells) {
    AnswerDialog("C:\\maps\\terrain.bmp");
    // A zero result handle is allowed: the command skips both writes of the result and still saves
    // the two files.
    EXPECT_TRUE(ExtTervik(0_h, 0_h));
    EXPECT_FALSE(Logged("var.SetValueEx("));
    EXPECT_EQ(written.size(), 2u);
    Clear();
    // The second run stops at its first map, before the dialog, so it needs no new answer.
    host.RemoveMap("HF");
    EXPECT_FALSE(ExtTervik(0_h, 0_h));
    EXPECT_EQ(host.Reports().size(), 1u);
}

// A host that lacks a function the road needs: each missing call reports in
// the wrapper's words, then the command says what failed.
TEST_F(ExportTest, AHostWithoutAFunctionSaysSoThenWhatFailed) {
    const std::string noCreateTemp = "CExtAPI::var_CreateTemp error - function not found";
    // noCreateTemp comes three times: from the holder for HF, the holder for TX and the name
    // variable of the first format look-up. The maps themselves are still found, so the command
    // gets past both flag checks before it stops.
    const struct {
        const char* without;
        std::vector<std::string> reports;
        bool dialog;
        const char* alsoLogged; // a call the host still sees
    } cases[] = {
        {"map.SaveFile",
         {"CExtAPI::map_SaveFile error - function not found",
          "Tervik error:\r\n - error calling SaveFile for heightfield."},
         true,
         ""},
        // Both map holders start empty, then the format look-up has no name
        // variable and deletes what it got.
        {"var.CreateTemp",
         {noCreateTemp, noCreateTemp, noCreateTemp,
          "Tervik error:\r\n - cannot get heightfield bitmap format."},
         false,
         "var.Delete(0) = false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.without);
        Restart();
        // Slots are filled when the plug-in binds, and Restart has already bound it. The name has
        // to be taken away first and Init run again, or the wrapper would still have its function.
        host.Without(c.without);
        ASSERT_TRUE(Init());
        // Binding reports the missing name itself; that report is dropped so that the list holds
        // what the command caused.
        Clear();
        AnswerDialog("C:\\maps\\terrain.bmp");
        EXPECT_FALSE(Run());
        EXPECT_EQ(host.Reports(), c.reports);
        EXPECT_EQ(DialogsShown(), c.dialog ? 1u : 0u);
        EXPECT_EQ(ResultValue(), kFalse);
        if (*c.alsoLogged) {
            EXPECT_TRUE(Logged(c.alsoLogged)) << c.alsoLogged;
        }
    }
}
