#include "framework/Framework.h"
#include "framework/scripted/Scripted.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Framework : public ::testing::Test {
  protected:
    void SetUp() override { fw::scripted::Reset(); }
    void TearDown() override { fw::scripted::Reset(); }
    fw::scripted::State& Script() { return fw::scripted::Get(); }
};

std::string Filter(const fw::FileDialogRequest& r) {
    return std::string(r.filter, r.filterBytes);
}

} // namespace

TEST(ModuleTitle, IsTheFileNameWithoutFolderOrExtension) {
    const struct {
        const char* path;
        size_t room;
        const char* title;
    } cases[] = {
        {"C:\\Quarn\\Plugins\\Tervik.dll", 64, "Tervik"},
        {"C:\\Quarn\\Plugins\\Renamed.dll", 64, "Renamed"},
        {"D:/mixed\\slashes/My.Plugin.dll", 64, "My.Plugin"},
        {"Tervik", 64, "Tervik"},
        {"C:\\dotted.dir\\Tervik", 64, "Tervik"},
        {"", 64, ""},
        {nullptr, 64, ""},
        {"C:\\Tervik.dll", 4, "Ter"}, // cut to the room there is
    };
    for (const auto& c : cases) {
        char title[64];
        fw::ModuleTitle(c.path, title, c.room);
        EXPECT_STREQ(title, c.title) << (c.path ? c.path : "null");
    }
}

TEST(MessageBoxFlags, OkWithoutIconGetsTheExclamation) {
    const struct {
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

TEST(CString, FormatsArgumentsLiterally) {
    CString s;
    s.Format("%s-HM.bmp", "C:\\x\\100%s%n");
    EXPECT_STREQ(s, "C:\\x\\100%s%n-HM.bmp");
    const std::string longText(5000, 'a');
    s.Format("%s-TX.bmp", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5007);
    EXPECT_FALSE(s.IsOutOfMemory());
}

TEST(CString, LeftAndRightClampToTheText) {
    const CString s("ab");
    EXPECT_STREQ(s.Right(3), "ab");
    EXPECT_STREQ(s.Right(1), "b");
    EXPECT_STREQ(s.Left(0), "");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(CString("terrain-HM").Left(7), "terrain");
    EXPECT_STREQ(CString(nullptr), "");
    CString copy = s;
    copy = copy.Left(1);
    EXPECT_STREQ(copy, "a");
    EXPECT_STREQ(s, "ab") << "a copy is a text of its own";
}

TEST_F(Framework, AStringThatRanOutOfMemoryIsEmptyAndSaysSo) {
    const CString full("terrain-HM");
    Script().failAllocation = 1;
    const CString left = full.Left(7);
    EXPECT_TRUE(left.IsOutOfMemory());
    EXPECT_STREQ(left, "");
    // What is built from it carries the failure on, so no half-made name is used.
    const CString copied = left;
    EXPECT_TRUE(copied.IsOutOfMemory());
    EXPECT_TRUE(left.Right(2).IsOutOfMemory());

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
    const struct {
        BOOL open;
        const char* ext;
        DWORD flags;
        const char* filter;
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
        EXPECT_EQ(r.bufferChars, 260u);
        EXPECT_EQ(Filter(r), c.sent);
    }
}

// What the user did in the dialog, and what the plug-in is told.
TEST_F(Framework, OnlyANameThePlugInCanPassOnCountsAsOk) {
    const struct {
        const char* what;
        fw::scripted::DialogAnswer answer;
        int result;
        fw::DialogFailure failure;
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
        Script().failAllocation = c.allocationToFail;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetFailure(), c.failure);
        EXPECT_EQ(dialog.GetError(), c.error);
        EXPECT_EQ(std::string(dialog.GetPathName()), c.path);
        EXPECT_EQ(Script().dialogs.size(), 1u);
    }
}

TEST_F(Framework, ADialogShownAgainForgetsTheLastName) {
    CFileDialog dialog(FALSE, "bmp");
    Script().nextAnswer = {true, "C:\\maps\\terrain.bmp"};
    ASSERT_EQ(dialog.DoModal(), IDOK);
    Script().nextAnswer = {false, "", FNERR_INVALIDFILENAME};
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.GetPathName(), "");
    Script().nextAnswer = {false, ""};
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetFailure(), fw::DialogFailure::Dismissed);
    EXPECT_EQ(dialog.GetError(), 0u);
}
