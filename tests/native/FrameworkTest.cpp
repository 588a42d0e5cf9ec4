/*
 * Checks the layer between the plug-in and Windows against a scripted system: module titles and
 * box captions, message box flags, the mixing of the stack guard, the string class, and the file
 * dialog with its conversion of names to the code page. A test sets the script's state (code page,
 * module path, next answer, allocation to fail), calls the framework, then reads what the script
 * recorded. That state is global, so the fixture resets it around each test, and tables whose rows
 * could disturb one another reset it again for each row.
 */
#include "framework/Framework.h"
#include "framework/GuardMix.h"
#include "framework/Platform.h"
#include "framework/scripted/Scripted.h"
#include "tests/native/Texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Resetting on both sides keeps a code page or an armed allocation failure from reaching the next
// test, whichever fixture that one uses, even when a check fails half-way.
class Framework : public ::testing::Test {
  protected:
    void SetUp() override { fw::scripted::Reset(); }
    void TearDown() override { fw::scripted::Reset(); }
    fw::scripted::State& Script() { return fw::scripted::Get(); }
};

// The filter holds NULs between its parts, so it is taken by its length; read as a C string it
// would end after the first part.
std::string Filter(const fw::FileDialogRequest& r) {
    return std::string(r.filter, r.filterBytes);
}

} // namespace

// Titles in the code page's bytes: ソ is 0x83 0x5C and 表 0x95 0x5C in 932, the
// second byte a "\\" to anything that looks byte by byte.
TEST_F(Framework, ModuleTitleIsTheFileNameWithoutFolderOrExtension) {
    // Folders end at either kind of slash, and the extension starts at the last dot of the file
    // name alone: My.Plugin.dll keeps My.Plugin, and the dot in dotted.dir cuts nothing from
    // Tervik.
    const struct {
        UINT codePage;
        const char* path; // UTF-8; null for none
        // In bytes, with the closing NUL counted: room 4 leaves three, so Tervik gives Ter. A
        // character that does not fit whole is dropped, so ソフ in 932, four bytes, gives only the
        // two of ソ. In UTF-8, a and U+1D11E need 1 + 4 + 1 = 6, and with room 5 only the a is
        // left.
        size_t room;
        const char* title;
    } cases[] = {
        {fw::scripted::kWestern, "C:\\Quarn\\Plugins\\Tervik.dll", 64, "Tervik"},
        {fw::scripted::kWestern, "C:\\Quarn\\Plugins\\Renamed.dll", 64, "Renamed"},
        {fw::scripted::kWestern, "D:/mixed\\slashes/My.Plugin.dll", 64, "My.Plugin"},
        {fw::scripted::kWestern, "Tervik", 64, "Tervik"},
        {fw::scripted::kWestern, "C:\\dotted.dir\\Tervik", 64, "Tervik"},
        {fw::scripted::kWestern, "C:\\Tervik.dll", 4, "Ter"}, // cut to the room there is
        {fw::scripted::kWestern, "C:\\Quarn\\Terr\xC3\xA9n.dll", 64, "Terr\xE9n"},
        // No title to show, or none the code page holds exactly: the built name.
        {fw::scripted::kWestern, "", 64, "Tervik"},
        {fw::scripted::kWestern, nullptr, 64, "Tervik"},
        {fw::scripted::kWestern, "C:\\Quarn\\.dll", 64, "Tervik"},
        {fw::scripted::kWestern, "C:\\\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.dll", 64, "Tervik"},
        {fw::scripted::kWestern, "C:\\Quarn\\terrain-\xC5\x9D.dll", 64, "Tervik"}, // never "s"
        {fw::scripted::kJapanese, "C:\\Quarn\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.dll", 64,
         "\x83\x5C\x83\x74\x83\x67"},
        {fw::scripted::kJapanese, "C:\\Quarn\\\xE8\xA1\xA8.dll", 64, "\x95\x5C"},
        {fw::scripted::kJapanese, "C:\\\xE3\x82\xBD\\\xE8\xA1\xA8\\Tervik.dll", 64, "Tervik"},
        {fw::scripted::kJapanese, "C:\\Quarn\\\xE3\x82\xBD\xE3\x83\x95.dll", 4, "\x83\x5C"},
        {fw::scripted::kJapanese, "C:\\Quarn\\\xC2\xA5.dll", 64, "Tervik"}, // ¥: no form in 932
        // 淺 is 0x9C 0x5C and 朶 0x96 0x5C in 936.
        {fw::scripted::kChinese, "C:\\Quarn\\\xE6\xB7\xBA\xE6\x9C\xB6.dll", 64, "\x9C\x5C\x96\x5C"},
        {fw::scripted::kChinese, "C:\\\xE6\xB7\xBA\\\xE6\x9C\xB6\\Tervik.dll", 64, "Tervik"},
        {fw::scripted::kChinese, "C:\\Quarn\\\xE6\xB7\xBA\xE6\x9C\xB6.dll", 4, "\x9C\x5C"},
        {fw::scripted::kChinese, "C:\\Quarn\\\xC2\xA5.dll", 64, "Tervik"}, // ¥: a look-alike in 936
        {fw::scripted::kChinese, "C:\\Quarn\\\xE3\x82\xBD.dll", 64, "\xA5\xBD"}, // ソ
        {fw::scripted::kUtf8, "C:\\\xD0\x9A\xD0\xB0\\\xE5\x9C\xB0.dll", 64, "\xE5\x9C\xB0"},
        // Never half of a surrogate pair: U+1D11E is four bytes.
        {fw::scripted::kUtf8,
         "C:\\a\xF0\x9D\x84\x9E"
         "b.dll",
         6, "a\xF0\x9D\x84\x9E"},
        {fw::scripted::kUtf8,
         "C:\\a\xF0\x9D\x84\x9E"
         "b.dll",
         5, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path ? c.path : "null") + " in " + std::to_string(c.codePage));
        Script().codePage = c.codePage;
        const std::u16string path = c.path ? fw::scripted::Utf16(c.path) : u"";
        // As large as the largest room in the table; a row asking for more would let the title run
        // past the end.
        char title[64];
        // A null path and an empty one are separate rows, so null is handed on as null and not as
        // the empty string made above.
        fw::ModuleTitle(c.path ? path.c_str() : nullptr, title, c.room);
        EXPECT_STREQ(title, c.title);
    }
}

TEST(MessageBoxFlags, OkWithoutIconGetsTheExclamation) {
    const struct {
        // MB_OK is 0 and cannot be tested as a bit: the exclamation is added only when neither a
        // button choice nor an icon was asked for. An OK and Cancel box without an icon stays
        // without one.
        UINT asked, shown;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_ICONINFORMATION, MB_ICONINFORMATION},
        {MB_OK | MB_ICONERROR, MB_ICONERROR},
        {MB_OKCANCEL, MB_OKCANCEL},
        {MB_OKCANCEL | MB_ICONQUESTION, MB_OKCANCEL | MB_ICONQUESTION},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fw::MessageBoxFlags(c.asked), c.shown) << "asked 0x" << std::hex << c.asked;
}

// The path changes between the two calls, so the title must be read anew for each box; one kept
// from the first would still say Tervik.
TEST_F(Framework, BoxCaptionFollowsTheModuleFileAsLoaded) {
    AfxMessageBox("hello", MB_OK);
    Script().modulePath = "C:\\Quarn\\Plugins\\Renamed.dll";
    AfxMessageBox("again", MB_OK);
    ASSERT_EQ(Script().boxes.size(), 2u);
    EXPECT_EQ(Script().boxes[0].caption, "Tervik");
    EXPECT_EQ(Script().boxes[0].text, "hello");
    EXPECT_EQ(Script().boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(Script().boxes[1].caption, "Renamed");
}

// Another box comes up while one is up, as two host threads can show them:
// the first keeps its caption. Another title for the second stands for a
// buffer caught half-written.
TEST_F(Framework, EachBoxKeepsItsCaptionWhileAnotherComesUp) {
    std::string firstAfterSecond;
    // The script calls this from inside AfxMessageBox, so the second box is shown while the first
    // call has not yet returned.
    Script().onBox = [&](const fw::scripted::Box& box) {
        // The nested box calls this handler too. By then two boxes are recorded, and returning
        // here stops it from opening boxes without end.
        if (Script().boxes.size() != 1)
            return;
        // The pointer the framework passed, not the script's own copy of the text, because only
        // the pointer shows whether the buffer was written again. It is taken out first, as the
        // nested call adds to the list of boxes that box may refer to.
        const char* const given = box.captionAsGiven;
        Script().modulePath = "C:\\Quarn\\Plugins\\Renamed.dll";
        AfxMessageBox("second", MB_OK);
        // Read while the first call is still running, since its buffer need not outlive it. With
        // one buffer shared by all boxes this would now be Renamed.
        firstAfterSecond = given;
    };
    AfxMessageBox("first", MB_OK);
    ASSERT_EQ(Script().boxes.size(), 2u);
    EXPECT_EQ(Script().boxes[1].caption, "Renamed");
    EXPECT_EQ(firstAfterSecond, "Tervik");
}

// The module's path is read in full, however many bytes its folders take.
TEST_F(Framework, BoxCaptionIsTheTitleAtAnyDepth) {
    std::string deep932 = "C:\\"; // 173 characters, 317 bytes in 932
    // Each round adds nine characters and a backslash: 3 + 16 * 10 + 10 = 173 units, but 3 + 16 *
    // 19 + 10 = 317 bytes in 932 and 3 + 16 * 28 + 10 = 461 in UTF-8. A buffer of MAX_PATH bytes
    // would lose the end of the path, and the title is at the end.
    for (int i = 0; i < 16; ++i)
        deep932 += "\xE5\x9C\xB0\xE5\xBD\xA2\xE9\xAB\x98\xE5\xBA\xA6\xE5\x9B\xB3\xE5\xB1\xB1"
                   "\xE8\xB0\xB7\xE6\xB2\xB3\xE5\xB7\x9D\\"; // 地形高度図山谷河川
    deep932 += "Tervik.dll";
    // 3 + 150 + 1 + 150 + 9 = 313 units, too long by units as well as by bytes, so a second,
    // allocated buffer is needed.
    const std::string deepAscii = "C:\\" + std::string(150, 'q') + "\\" + std::string(150, 'r') +
                                  "\\Deep.dll"; // longer than the first buffer
    const struct {
        UINT codePage;
        std::string path;
        // Counted from 1 for the next allocation; 0 lets all succeed. The row that fails one uses
        // Deep.dll, so that the fallback Tervik cannot be mistaken for the title really read.
        int allocationToFail;
        const char* caption;
    } cases[] = {
        {fw::scripted::kJapanese, deep932, 0, "Tervik"},
        {fw::scripted::kUtf8, deep932, 0, "Tervik"},
        {fw::scripted::kWestern, deepAscii, 0, "Deep"},
        {fw::scripted::kWestern, deepAscii, 1, "Tervik"}, // no memory for the longer read
        {fw::scripted::kJapanese, "C:\\Q\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.dll", 0,
         "\x83\x5C\x83\x74\x83\x67"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40) + "... in " + std::to_string(c.codePage));
        fw::scripted::Reset();
        // The count is compared with its own start and not with zero, as other blocks may be live
        // already. The buffer for the longer path must be gone when the box returns, in the row
        // without memory too.
        const int liveBefore = Script().liveBlocks;
        Script().codePage = c.codePage;
        Script().modulePath = c.path;
        Script().failAllocation = c.allocationToFail;
        AfxMessageBox("hello", MB_OK);
        ASSERT_EQ(Script().boxes.size(), 1u);
        EXPECT_EQ(Script().boxes[0].caption, c.caption);
        EXPECT_EQ(Script().liveBlocks, liveBefore);
    }
}

// A loader that seeded the guard by XOR from the values DllMain mixes in
// (ReactOS's does, after Windows Server 2003's): mixing them in again keeps
// what the loader gave, where an XOR would give back the default.
TEST(GuardMix, ALoaderSeedOfTheSameValuesIsNotCancelled) {
    // What the guard holds until something seeds it, the same in each process, so coming back to
    // it would undo the seeding.
    constexpr std::uint32_t kDefault = 0xBB40E64E;
    // Time, process, thread, ticks, counter, a stack address.
    const std::uint32_t values[] = {0xD9A3B400, 0x01DB51C2, 0x0000022C, 0x00000230,
                                    0x0009C3E4, 0x5E2A91F7, 0x00000000, 0x0022FF40};
    std::uint32_t loader = kDefault;
    // After this loop loader is kDefault XOR all eight values. A second plain XOR with them would
    // cancel each one and leave kDefault, which is the outcome the check below rules out.
    for (std::uint32_t value : values)
        loader ^= value;
    const std::uint32_t mixed = fw::MixIntoGuard(loader, values);
    EXPECT_NE(mixed, kDefault) << "the loader's seed cancelled";
    // A mixing that simply returned the loader's value would pass the check above, so it must be
    // seen to change something.
    EXPECT_NE(mixed, loader);
    // One-to-one: loader guards a bit apart are still apart after the mixing.
    for (int bit = 0; bit < 32; ++bit)
        EXPECT_NE(fw::MixIntoGuard(loader ^ (std::uint32_t{1} << bit), values), mixed)
            << "bit " << bit;
}

TEST(CString, FormatsArgumentsLiterally) {
    CString s;
    // Only the first argument is read as a format. The %s and %n in the path are plain text, as
    // file names may hold percent signs; used as the format they would fetch arguments that were
    // never passed.
    s.Format("%s-HM.bmp", "C:\\x\\100%s%n");
    EXPECT_STREQ(s, "C:\\x\\100%s%n-HM.bmp");
    const std::string longText(5000, 'a');
    s.Format("%s-TX.bmp", longText.c_str());
    // 5000 letters and the seven of -TX.bmp: the text is neither cut to a fixed buffer nor marked
    // as failed for its length.
    EXPECT_EQ(s.GetLength(), 5007);
    EXPECT_FALSE(s.IsOutOfMemory());
}

// Counts outside the text are brought to its ends: Right(3) of two letters gives both, and
// Left(-1) gives none. A caller can therefore look for a suffix such as -HM without checking the
// length first.
TEST(CString, LeftAndRightClampToTheText) {
    const CString s("ab");
    EXPECT_STREQ(s.Right(3), "ab");
    EXPECT_STREQ(s.Right(1), "b");
    EXPECT_STREQ(s.Left(0), "");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(CString("terrain-HM").Left(7), "terrain");
    EXPECT_STREQ(CString(nullptr), "");
    CString copy = s;
    // Shortening a string into itself, where the old text must not be lost before the part is
    // taken from it.
    copy = copy.Left(1);
    EXPECT_STREQ(copy, "a");
    EXPECT_STREQ(s, "ab") << "a copy is a text of its own";
}

TEST_F(Framework, AStringThatRanOutOfMemoryIsEmptyAndSaysSo) {
    const CString full("terrain-HM");
    // Armed only after full was built, so the allocation that fails is the one Left makes for its
    // result.
    Script().failAllocation = 1;
    const CString left = full.Left(7);
    EXPECT_TRUE(left.IsOutOfMemory());
    EXPECT_STREQ(left, "");
    // What is built from it carries the failure on, so no half-made name is used.
    const CString copied = left;
    EXPECT_TRUE(copied.IsOutOfMemory());
    EXPECT_TRUE(left.Right(2).IsOutOfMemory());

    // One failure is used up by one allocation: the first Format below runs out of memory, and the
    // second, with nothing armed again, succeeds and clears the mark on the same object.
    Script().failAllocation = 1;
    CString formatted;
    formatted.Format("%s-HM.bmp", "C:\\maps\\terrain");
    EXPECT_TRUE(formatted.IsOutOfMemory());
    formatted.Format("%s-HM.bmp", "C:\\maps\\terrain");
    EXPECT_FALSE(formatted.IsOutOfMemory()) << "a new text starts afresh";
    EXPECT_STREQ(formatted, "C:\\maps\\terrain-HM.bmp");
}

TEST_F(Framework, DialogRequestKeepsFormFlagsAndFilter) {
    const std::string tooLong(300, 'x'); // left out whole rather than cut mid-pair
    // The request is complete once the dialog is constructed, so these rows never show it. A null,
    // an empty and an overlong filter all send the same nothing.
    const struct {
        BOOL open;
        const char* ext;
        DWORD flags;
        const char* filter;
        // Given with its length because a literal would stop at the first NUL: 21 + 1 + 5 + 1 + 1
        // = 29 for the bitmap row. The bar that ends a filter may be left out, as the Text row
        // shows, and the result still closes with two NULs.
        std::string sent; // NUL-separated, ended by an empty string
    } cases[] = {
        {FALSE, "bmp", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Bitmap images (*.bmp)|*.bmp|",
         std::string("Bitmap images (*.bmp)\0*.bmp\0\0", 29)},
        {TRUE, "txt", 0, "Text|*.txt", std::string("Text\0*.txt\0\0", 12)},
        {FALSE, nullptr, OFN_HIDEREADONLY, "A|*.a|B|*.b|", std::string("A\0*.a\0B\0*.b\0\0", 13)},
        {FALSE, "bmp", OFN_OVERWRITEPROMPT, nullptr, std::string()},
        {FALSE, "bmp", OFN_OVERWRITEPROMPT, "", std::string()},
        {FALSE, "bmp", OFN_OVERWRITEPROMPT, tooLong.c_str(), std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter ? std::string(c.filter).substr(0, 40) : "no filter");
        CFileDialog dialog(c.open, c.ext, nullptr, c.flags, c.filter);
        const fw::FileDialogRequest& r = dialog.Request();
        EXPECT_EQ(r.openForm, c.open == TRUE);
        EXPECT_STREQ(r.defaultExt, c.ext ? c.ext : "");
        EXPECT_STREQ(r.initialName, "");
        EXPECT_EQ(r.flags, c.flags | OFN_EXPLORER) << "the framework adds the Explorer style";
        EXPECT_EQ(r.structSize, 76u) << "the record's older size";
        // In UTF-16 units with the closing NUL, so a typed path can have 259.
        EXPECT_EQ(r.bufferChars, 260u);
        EXPECT_EQ(Filter(r), c.sent);
    }
}

// What the user did in the dialog, and what the plug-in is told.
TEST_F(Framework, OnlyANameThePlugInCanPassOnCountsAsOk) {
    // In each row but the chosen ones DoModal gives IDCANCEL and the path is empty, so a caller
    // that looks only at the result gets no name it cannot use. GetFailure then tells a real
    // dismissal from a refusal.
    const struct {
        const char* what;
        fw::scripted::DialogAnswer answer;
        int result;
        fw::DialogFailure failure;
        // Set only where the dialog itself failed. A dismissal, a name outside the code page and a
        // lack of memory leave it 0, so it cannot serve alone as the test for success.
        DWORD error;
        std::string path;
        int allocationToFail;
    } cases[] = {
        {"chosen",
         {true, "C:\\maps\\terrain.bmp"},
         IDOK,
         fw::DialogFailure::Chosen,
         0,
         "C:\\maps\\terrain.bmp",
         0},
        {"accent in the code page",
         {true, "C:\\maps\\terr\xC3\xA9ment.bmp"},
         IDOK,
         fw::DialogFailure::Chosen,
         0,
         "C:\\maps\\terr\xE9ment.bmp",
         0},
        {"euro sign, 0x80 in the code page",
         {true, "C:\\\xE2\x82\xAC.bmp"},
         IDOK,
         fw::DialogFailure::Chosen,
         0,
         "C:\\\x80.bmp",
         0},
        {"dismissed", {false, "", 0}, IDCANCEL, fw::DialogFailure::Dismissed, 0, "", 0},
        {"buffer too small",
         {false, "", FNERR_BUFFERTOOSMALL},
         IDCANCEL,
         fw::DialogFailure::NameTooLong,
         FNERR_BUFFERTOOSMALL,
         "",
         0},
        {"typed longer than the buffer",
         {true, "C:\\" + std::string(300, 'a')},
         IDCANCEL,
         fw::DialogFailure::NameTooLong,
         FNERR_BUFFERTOOSMALL,
         "",
         0},
        {"other dialog error",
         {false, "", FNERR_INVALIDFILENAME},
         IDCANCEL,
         fw::DialogFailure::SystemError,
         FNERR_INVALIDFILENAME,
         "",
         0},
        {"look-alike letter",
         {true, "C:\\maps\\terrain-\xC5\x9D.bmp"},
         IDCANCEL,
         fw::DialogFailure::NameNotInCodePage,
         0,
         "",
         0},
        {"out of memory keeping the name",
         {true, "C:\\maps\\terrain.bmp"},
         IDCANCEL,
         fw::DialogFailure::OutOfMemory,
         0,
         "",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fw::scripted::Reset();
        CFileDialog dialog(FALSE, "bmp");
        Script().nextAnswer = c.answer;
        // Armed after the dialog is built, so that the failing allocation is one made by DoModal
        // and not by the constructor.
        Script().failAllocation = c.allocationToFail;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetFailure(), c.failure);
        EXPECT_EQ(dialog.GetError(), c.error);
        EXPECT_EQ(std::string(dialog.GetPathName()), c.path);
        // Shown exactly once: no failure makes the framework put the dialog up again.
        EXPECT_EQ(Script().dialogs.size(), 1u);
    }
}

// Names in every code page: what the dialog gave, and what the plug-in gets.
TEST_F(Framework, ANameConvertsWheneverTheCodePageHoldsItOrItsFoldersShortNames) {
    // 地, three bytes in UTF-8
    const std::string cjk250 = "C:\\" + Repeat("\xE5\x9C\xB0", 250) + ".bmp";
    const std::string ivan = "C:\\Users\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";           // Иван
    const std::string data = "C:\\\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5";  // Данные
    // 3 + 1 + 1 + 250 + 4 = 259 units, just within the dialog's buffer. Shortening Ж to ZH0~1 adds
    // four and makes 263, so the name fits as typed and no longer fits once it converts.
    const std::string nearlyFull = "C:\\\xD0\x96\\" + std::string(250, 'n') + ".bmp"; // Ж
    // The entry for Documents is there to stay unused. That folder converts as typed, so only the
    // one above it may be asked about and replaced.
    const std::map<std::string, std::string> ivanShort = {
        {ivan, "C:\\Users\\IVAN~1"}, {ivan + "\\Documents", "C:\\Users\\IVAN~1\\DOCUME~1"}};
    // Folders that do not convert are replaced one by one by their short names. The file name is
    // never looked up, since a file about to be saved need not exist, so a name outside the code
    // page is refused even when its folder could be shortened.
    const struct {
        const char* what;
        UINT codePage;
        std::string typed;
        std::map<std::string, std::string> shortNames;
        fw::DialogFailure failure;
        std::string path;               // what the plug-in gets
        // Compared in order, outermost folder first, each under its path as typed: И is asked for
        // below Данные and not below DANNYE~1. An empty list means the name converted, or was
        // refused, without any lookup.
        std::vector<std::string> asked; // folders whose short name was asked for
        // Counts for what lies below as well: with C:\Users missing, the lookup of the folder
        // inside it fails although ivanShort has an entry for it.
        std::set<std::string> missing = {};
    } cases[] = {
        // 754 bytes: more than the host's MAX_PATH buffer holds.
        {"250 three-byte characters in UTF-8",
         fw::scripted::kUtf8,
         cjk250,
         {},
         fw::DialogFailure::NameTooLong,
         "",
         {}},
        {"259 bytes in UTF-8, the host's limit",
         fw::scripted::kUtf8,
         "C:\\" + Repeat("\xE5\x9C\xB0", 84) + ".bmp",
         {},
         fw::DialogFailure::Chosen,
         "C:\\" + Repeat("\xE5\x9C\xB0", 84) + ".bmp",
         {}},
        {"260 bytes in UTF-8",
         fw::scripted::kUtf8,
         "C:\\" + Repeat("\xE5\x9C\xB0", 84) + "a.bmp",
         {},
         fw::DialogFailure::NameTooLong,
         "",
         {}},
        {"259 bytes in 932, 133 characters",
         fw::scripted::kJapanese,
         "C:\\" + Repeat("\xE5\x9C\xB0", 126) + ".bmp",
         {},
         fw::DialogFailure::Chosen,
         "C:\\" + Repeat("\x92\x6E", 126) + ".bmp",
         {}},
        {"260 bytes in 932",
         fw::scripted::kJapanese,
         "C:\\" + Repeat("\xE5\x9C\xB0", 126) + "a.bmp",
         {},
         fw::DialogFailure::NameTooLong,
         "",
         {}},
        {"Cyrillic and a pair of surrogates in UTF-8",
         fw::scripted::kUtf8,
         ivan + "\\\xF0\x9D\x84\x9E.bmp",
         {},
         fw::DialogFailure::Chosen,
         ivan + "\\\xF0\x9D\x84\x9E.bmp",
         {}},
        {"half a surrogate pair in UTF-8",
         fw::scripted::kUtf8,
         "C:\\a\xED\xA0\x80.bmp",
         {},
         fw::DialogFailure::NameNotInCodePage,
         "",
         {}},
        {"259 bytes in 936, 133 characters",
         fw::scripted::kChinese,
         "C:\\" + Repeat("\xE5\x9C\xB0", 126) + ".bmp",
         {},
         fw::DialogFailure::Chosen,
         "C:\\" + Repeat("\xB5\xD8", 126) + ".bmp",
         {}},
        {"260 bytes in 936",
         fw::scripted::kChinese,
         "C:\\" + Repeat("\xE5\x9C\xB0", 126) + "a.bmp",
         {},
         fw::DialogFailure::NameTooLong,
         "",
         {}},
        {"0x5C second bytes in 936, folder and name",
         fw::scripted::kChinese,
         "C:\\\xE6\xB7\xBA\\\xE6\x9C\xB6-HM.bmp",
         {},
         fw::DialogFailure::Chosen,
         "C:\\\x9C\x5C\\\x96\x5C-HM.bmp",
         {}},
        {"0x5C second bytes in 932, folder and name",
         fw::scripted::kJapanese,
         "C:\\\xE3\x82\xBD\\\xE8\xA1\xA8-HM.bmp",
         {},
         fw::DialogFailure::Chosen,
         "C:\\\x83\x5C\\\x95\x5C-HM.bmp",
         {}},
        {"yen sign, only a look-alike in 932",
         fw::scripted::kJapanese,
         "C:\\maps\\\xC2\xA5.bmp",
         {},
         fw::DialogFailure::NameNotInCodePage,
         "",
         {}},
        {"folder by its short name, only that folder",
         fw::scripted::kWestern,
         ivan + "\\Documents\\terrain.bmp",
         ivanShort,
         fw::DialogFailure::Chosen,
         "C:\\Users\\IVAN~1\\Documents\\terrain.bmp",
         {ivan}},
        {"two folders by their short names",
         fw::scripted::kWestern,
         data + "\\\xD0\x98\\t.bmp",
         {{data, "C:\\DANNYE~1"}, {data + "\\\xD0\x98", "C:\\DANNYE~1\\I~1"}},
         fw::DialogFailure::Chosen,
         "C:\\DANNYE~1\\I~1\\t.bmp",
         {data, data + "\\\xD0\x98"}},
        // 270 bytes in 932 as typed, 213 with the ŝ folder shortened: the long
        // form must be tried in a buffer of the worst case, not of a byte a unit.
        {"a long form over 259 bytes, a short folder name under",
         fw::scripted::kJapanese,
         "C:\\" + Repeat("\xE5\x9C\xB0", 100) + "\\" + Repeat("\xC5\x9D", 60) + "\\t.bmp",
         {{"C:\\" + Repeat("\xE5\x9C\xB0", 100) + "\\" + Repeat("\xC5\x9D", 60),
           "C:\\" + Repeat("\xE5\x9C\xB0", 100) + "\\S~1"}},
         fw::DialogFailure::Chosen,
         "C:\\" + Repeat("\x92\x6E", 100) + "\\S~1\\t.bmp",
         {"C:\\" + Repeat("\xE5\x9C\xB0", 100) + "\\" + Repeat("\xC5\x9D", 60)}},
        {"folder without a short name",
         fw::scripted::kWestern,
         ivan + "\\terrain.bmp",
         {},
         fw::DialogFailure::NameNotInCodePage,
         "",
         {ivan}},
        {"a folder gone before its short name was asked for",
         fw::scripted::kWestern,
         ivan + "\\Documents\\terrain.bmp",
         ivanShort,
         fw::DialogFailure::NameNotInCodePage,
         "",
         {ivan},
         {"C:\\Users"}},
        {"short name still outside the code page",
         fw::scripted::kWestern,
         ivan + "\\terrain.bmp",
         {{ivan, "C:\\Users\\\xD0\x98~1"}},
         fw::DialogFailure::NameNotInCodePage,
         "",
         {ivan}},
        {"file name outside the code page",
         fw::scripted::kWestern,
         ivan + "\\\xD0\x98.bmp",
         ivanShort,
         fw::DialogFailure::NameNotInCodePage,
         "",
         {ivan}},
        {"look-alike folder, which no short name can give",
         fw::scripted::kWestern,
         "C:\\\xEF\xBC\x8E\xEF\xBC\x8E\xE2\x88\x95x\\t.bmp",
         {},
         fw::DialogFailure::NameNotInCodePage,
         "",
         {"C:\\\xEF\xBC\x8E\xEF\xBC\x8E\xE2\x88\x95x"}},
        {"a short name that makes the path too long",
         fw::scripted::kWestern,
         nearlyFull,
         {{"C:\\\xD0\x96", "C:\\ZH0~1"}},
         fw::DialogFailure::NameTooLong,
         "",
         {"C:\\\xD0\x96"}},
        // Ж shortened to ZH0~1: the typed units plus four.
        {"shortened to 259 units, the host's limit",
         fw::scripted::kWestern,
         "C:\\\xD0\x96\\" + std::string(246, 'n') + ".bmp",
         {{"C:\\\xD0\x96", "C:\\ZH0~1"}},
         fw::DialogFailure::Chosen,
         "C:\\ZH0~1\\" + std::string(246, 'n') + ".bmp",
         {"C:\\\xD0\x96"}},
        {"shortened to 260 units",
         fw::scripted::kWestern,
         "C:\\\xD0\x96\\" + std::string(247, 'n') + ".bmp",
         {{"C:\\\xD0\x96", "C:\\ZH0~1"}},
         fw::DialogFailure::NameTooLong,
         "",
         {"C:\\\xD0\x96"}},
        {"a folder whose short form is longer than any path",
         fw::scripted::kWestern,
         ivan + "\\terrain.bmp",
         {{ivan, "C:\\" + std::string(300, 'S')}},
         fw::DialogFailure::NameTooLong,
         "",
         {ivan}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fw::scripted::Reset();
        // The script is filled in after Reset, which would otherwise wipe the code page and
        // folders of this row.
        Script().codePage = c.codePage;
        Script().shortNames = c.shortNames;
        Script().missing = c.missing;
        CFileDialog dialog(FALSE, "bmp");
        Script().nextAnswer = {true, c.typed};
        EXPECT_EQ(dialog.DoModal(), c.failure == fw::DialogFailure::Chosen ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.GetFailure(), c.failure);
        // Still 0 for NameTooLong here: the dialog accepted the name, and it was the converted or
        // shortened form that went past 259. FNERR_BUFFERTOOSMALL belongs to the other case, where
        // the dialog's own buffer was too small.
        EXPECT_EQ(dialog.GetError(), 0u);
        EXPECT_EQ(std::string(dialog.GetPathName()), c.path);
        EXPECT_EQ(Script().shortNamesAsked, c.asked);
    }
}

// GetShortPathNameW's answers, which the short-name road and the fuzzer's
// model take as the system's: a path with no short form comes back as it
// is, one that does not exist gives 0, a buffer too small the size it needs.
TEST_F(Framework, TheScriptedShortPathNameAnswersAsWindows) {
    const std::string ivan = "C:\\Users\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"; // Иван
    const struct {
        const char* what;
        std::string path;
        size_t size;
        // Without the NUL when the path fits, with it when it does not: the 15 units of the short
        // form need size 16, and size 15 returns 16. A result below the size therefore means the
        // buffer was filled, unless it is 0.
        size_t length;
        std::string out; // when it fits
    } cases[] = {
        {"a short form", ivan, 64, 15, "C:\\Users\\IVAN~1"},
        {"a short form that just fits", ivan, 16, 15, "C:\\Users\\IVAN~1"},
        {"a short form one unit too long", ivan, 15, 16, ""},
        {"no short form", "C:\\Users\\Jos\xC3\xA9", 64, 13, "C:\\Users\\Jos\xC3\xA9"},
        {"no short form, too long", "C:\\Users\\Jos\xC3\xA9", 13, 14, ""},
        {"a missing folder", "C:\\Gone", 64, 0, ""},
        {"below a missing folder", "C:\\Gone\\x", 64, 0, ""},
        {"beside a missing folder", "C:\\Gone2", 64, 8, "C:\\Gone2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fw::scripted::Reset();
        Script().shortNames = {{ivan, "C:\\Users\\IVAN~1"}};
        // Matched by whole folder names and not by leading letters: C:\Gone\x is missing too,
        // while C:\Gone2 is found.
        Script().missing = {"C:\\Gone"};
        // A mark that must survive where nothing is written. The rest of the array is zero, so an
        // untouched buffer reads back as #.
        char16_t out[64] = {u'#'};
        const std::u16string path = fw::scripted::Utf16(c.path);
        EXPECT_EQ(fw::platform::ShortPathName(path.c_str(), out, c.size), c.length);
        EXPECT_EQ(fw::scripted::Utf8(out), c.out.empty() ? "#" : c.out);
        // A lookup is recorded whatever its answer, so the lists of folders asked for include
        // those that failed.
        EXPECT_EQ(Script().shortNamesAsked, std::vector<std::string>{c.path});
    }
}

// What Windows does that Wine 8 does not: UTF-8 takes neither the best-fit
// flag nor the used-default question, the other pages not WC_ERR_INVALID_CHARS.
TEST_F(Framework, TheScriptedCodePageRefusesWhatWindowsRefuses) {
    const char16_t text[] = u"ab";
    const struct {
        // CP_ACP stands for the system page, so with a UTF-8 system it meets the same refusals as
        // CP_UTF8 asked for by name.
        UINT system, asked;
        DWORD flags;
        // Asking means passing a pointer for the answer; the pointer alone is refused for UTF-8,
        // whatever the text. Where the flags are wrong as well, the flags are what gets reported.
        bool askUsedDefault;
        DWORD error; // 0: converts
    } cases[] = {
        {fw::scripted::kUtf8, CP_UTF8, 0, false, 0},
        {fw::scripted::kUtf8, CP_UTF8, WC_ERR_INVALID_CHARS, false, 0},
        {fw::scripted::kUtf8, CP_UTF8, WC_NO_BEST_FIT_CHARS, false, ERROR_INVALID_FLAGS},
        {fw::scripted::kUtf8, CP_UTF8, WC_ERR_INVALID_CHARS, true, ERROR_INVALID_PARAMETER},
        {fw::scripted::kUtf8, CP_ACP, WC_NO_BEST_FIT_CHARS, true, ERROR_INVALID_FLAGS},
        {fw::scripted::kUtf8, CP_ACP, 0, true, ERROR_INVALID_PARAMETER},
        {fw::scripted::kWestern, CP_ACP, WC_NO_BEST_FIT_CHARS, true, 0},
        {fw::scripted::kWestern, CP_ACP, WC_ERR_INVALID_CHARS, false, ERROR_INVALID_FLAGS},
        {fw::scripted::kJapanese, CP_ACP, WC_NO_BEST_FIT_CHARS, true, 0},
        {fw::scripted::kChinese, CP_ACP, WC_NO_BEST_FIT_CHARS, true, 0},
        {fw::scripted::kChinese, CP_ACP, WC_ERR_INVALID_CHARS, true, ERROR_INVALID_FLAGS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.system) + ", asked " + std::to_string(c.asked) + ", flags " +
                     std::to_string(c.flags));
        Script().codePage = c.system;
        char out[8] = {};
        BOOL usedDefault = FALSE;
        DWORD error = 0;
        const int bytes =
            fw::platform::WideToMultiByte(c.asked, c.flags, text, 2, out, sizeof out,
                                          c.askUsedDefault ? &usedDefault : nullptr, error);
        EXPECT_EQ(error, c.error);
        // Two ASCII letters are two bytes in each of these pages, and no NUL is added because the
        // length was given as 2.
        EXPECT_EQ(bytes, c.error ? 0 : 2);
    }
    Script().codePage = fw::scripted::kWestern;
}

TEST_F(Framework, ADialogShownAgainForgetsTheLastName) {
    CFileDialog dialog(FALSE, "bmp");
    Script().nextAnswer = {true, "C:\\maps\\terrain.bmp"};
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // This failure has to wipe the path kept from the first showing; otherwise a caller could save
    // under a name the user did not choose this time.
    Script().nextAnswer = {false, "", FNERR_INVALIDFILENAME};
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.GetPathName(), "");
    // No error code is given, so this is a plain dismissal. The code left by the showing before
    // must be cleared, or it would pass for a system error.
    Script().nextAnswer = {false, ""};
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetFailure(), fw::DialogFailure::Dismissed);
    EXPECT_EQ(dialog.GetError(), 0u);
}
