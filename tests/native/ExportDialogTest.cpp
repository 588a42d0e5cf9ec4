// What the save dialog hands back, as the user typed it, and what the export
// makes of it: a name the host's 8-bit functions can take exactly, or a refusal.
#include "ExportFixture.h"

#include <map>

namespace {

// Both texts are compared whole with what the host was told, so the line break, the dash and the
// full stop are part of the check.
const char kNotInCodePage[] =
    "Tervik error:\r\n - file name has characters outside the system code page.";
const char kTooLong[] = "Tervik error:\r\n - file name is too long.";

// The host calls and boxes after the dialog closed.
std::vector<std::string> After(const std::vector<std::string>& timeline, const char* mark) {
    // The first mark counts and the result starts one past it. A timeline without the mark gives
    // an empty list, as does one where the mark came last.
    const auto at = std::find(timeline.begin(), timeline.end(), mark);
    return at == timeline.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(at + 1, timeline.end());
}

} // namespace

TEST_F(ExportTest, ANameTheHostCannotTakeIsRefusedNeverBentIntoALookAlike) {
    // Typed names are UTF-8 and written ones are in the bytes of the code page: é goes in as C3 A9
    // and comes out as E9.
    const struct {
        const char* what;
        fw::scripted::DialogAnswer answer;
        // False goes with a report in each row. A dismissal returns true and reports nothing,
        // though it writes no file either.
        bool returns;
        const char* report; // null: none
        std::vector<std::string> written;
    } cases[] = {
        {"look-alike letter U+015D",
         {true, "C:\\maps\\terrain-\xC5\x9D.bmp"},
         false,
         kNotInCodePage,
         {}},
        {"look-alike slash U+2215",
         {true, "C:\\maps\\a\xE2\x88\x95"
                "b.bmp"},
         false,
         kNotInCodePage,
         {}},
        {"look-alike dots and slash",
         {true, "C:\\maps\\sub\\\xEF\xBC\x8E\xEF\xBC\x8E\xE2\x88\x95"
                "escaped.bmp"},
         false,
         kNotInCodePage,
         {}},
        {"Cyrillic folder, no form at all",
         {true, "C:\\\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B\\terrain.bmp"},
         false,
         kNotInCodePage,
         {}},
        {"accent in the code page",
         {true, "C:\\maps\\terr\xC3\xA9ment.bmp"},
         true,
         nullptr,
         {"HF C:\\maps\\terr\xE9ment-HM.bmp", "TX C:\\maps\\terr\xE9ment-TX.bmp"}},
        {"buffer too small", {false, "", FNERR_BUFFERTOOSMALL}, false, kTooLong, {}},
        {"another dialog error",
         {false, "", CDERR_DIALOGFAILURE},
         false,
         "Tervik error:\r\n - save dialog failed (error 0xFFFF).",
         {}},
        {"a low error code keeps four digits",
         {false, "", CDERR_INITIALIZATION},
         false,
         "Tervik error:\r\n - save dialog failed (error 0x0002).",
         {}},
        {"a real dismissal", {false, "", 0}, true, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restart runs SetUp again, which resets the script, so the answer has to be set after it.
        Restart();
        fw::scripted::Get().nextAnswer = c.answer;

        EXPECT_EQ(Run(), c.returns);
        EXPECT_EQ(written, c.written);
        // The result value follows the files and not the return: a dismissal returns true and
        // still leaves kFalse.
        EXPECT_EQ(ResultValue(), c.written.empty() ? kFalse : kTrue);
        EXPECT_EQ(host.Reports(),
                  c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
        // Failures go to the host's error report; a message box as well would tell the user twice.
        EXPECT_TRUE(Boxes().empty());
        if (c.written.empty()) {
            // Refused right after the dialog closed: no name variable, no save.
            const std::vector<std::string> after = After(timeline, "dialog");
            // At most the one report may follow the dialog, and nothing after a dismissal. It is
            // an ASSERT because after[0] is read below.
            ASSERT_EQ(after.size(), c.report ? 1u : 0u);
            if (c.report) {
                EXPECT_EQ(after[0].rfind("app.ReportError(", 0), 0u) << after[0];
            }
        }
        EXPECT_EQ(host.LiveTemporaries(), 0u);
        // Equal counts as well as none left alive: a temporary deleted twice would show here.
        EXPECT_EQ(host.DeleteRequests(), host.TemporariesCreated());
    }
}

// What the host is told in each code page: the names the files get.
TEST_F(ExportTest, TheHostGetsEveryNameItsCodePageHoldsAndFoldersByShortNames) {
    std::string cjk = "C:\\";
    // 3 + 246 + 4 units fit the dialog's buffer of 260, so this name is refused for its bytes and
    // not for its characters.
    for (int i = 0; i < 246; ++i)
        cjk += "\xE5\x9C\xB0";                                              // 地
    const std::string ivan = "C:\\Users\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"; // Иван
    // A typed -HM is dropped before the suffixes go on, so the two rows with it give one -HM and
    // one -TX. Their 5C bytes are second halves of characters, and a cut made there would break
    // the name.
    const struct {
        const char* what;
        UINT codePage;
        std::string typed;
        std::map<std::string, std::string> shortNames;
        std::vector<std::string> written; // empty: refused
        const char* report = kNotInCodePage;
    } cases[] = {
        // 745 bytes, which no ANSI host holds.
        {"a path of 253 characters, 246 CJK, in UTF-8",
         fw::scripted::kUtf8,
         cjk + ".bmp",
         {},
         {},
         kTooLong},
        {"0x5C second bytes in 932, one -HM trimmed",
         fw::scripted::kJapanese,
         "C:\\\xE8\xA1\xA8\\\xE3\x82\xBD-HM.bmp",
         {},
         {"HF C:\\\x95\x5C\\\x83\x5C-HM.bmp", "TX C:\\\x95\x5C\\\x83\x5C-TX.bmp"}},
        {"0x5C second bytes in 936, one -HM trimmed",
         fw::scripted::kChinese,
         "C:\\\xE6\xB7\xBA\\\xE6\x9C\xB6-HM.bmp",
         {},
         {"HF C:\\\x9C\x5C\\\x96\x5C-HM.bmp", "TX C:\\\x9C\x5C\\\x96\x5C-TX.bmp"}},
        {"Cyrillic user folder on a Western system",
         fw::scripted::kWestern,
         ivan + "\\Documents\\terrain.bmp",
         {{ivan, "C:\\Users\\IVAN~1"}},
         {"HF C:\\Users\\IVAN~1\\Documents\\terrain-HM.bmp",
          "TX C:\\Users\\IVAN~1\\Documents\\terrain-TX.bmp"}},
        {"Cyrillic file name in that folder",
         fw::scripted::kWestern,
         ivan + "\\\xD0\xBA.bmp",
         {{ivan, "C:\\Users\\IVAN~1"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        fw::scripted::Get().codePage = c.codePage;
        fw::scripted::Get().shortNames = c.shortNames;
        fw::scripted::Get().nextAnswer = {true, c.typed};
        // No row here is a dismissal, so a run succeeds exactly when it writes.
        EXPECT_EQ(Run(), !c.written.empty());
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(host.Reports(), c.written.empty() ? std::vector<std::string>{c.report}
                                                    : std::vector<std::string>{});
    }
}
