#include "framework/Framework.h"
#include "framework/native/Scripted.h"

#include <gtest/gtest.h>

#include <string>

TEST(ModuleTitle, IsTheFileNameWithoutFolderOrExtension) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"C:\\Quarn\\Plugins\\Tervik.dll", "Tervik"},
        {"C:\\Quarn\\Plugins\\Renamed.dll", "Renamed"},
        {"D:/mixed\\slashes/My.Plugin.dll", "My.Plugin"},
        {"Tervik", "Tervik"},
        {"C:\\dotted.dir\\Tervik", "Tervik"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fw::ModuleTitle(c.path), c.title) << c.path;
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

TEST(AfxMessageBox, CarriesTheModuleTitleAsCaption) {
    fw::scripted::Reset();
    AfxMessageBox("hello", MB_OK);
    ASSERT_EQ(fw::scripted::Get().boxes.size(), 1u);
    EXPECT_EQ(fw::scripted::Get().boxes[0].caption, "Tervik");
    EXPECT_EQ(fw::scripted::Get().boxes[0].text, "hello");
    EXPECT_EQ(fw::scripted::Get().boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
    fw::scripted::Reset();
}

TEST(CString, FormatsArgumentsLiterally) {
    CString s;
    s.Format("%s-HM.bmp", "C:\\x\\100%s%n");
    EXPECT_STREQ(s, "C:\\x\\100%s%n-HM.bmp");
    const std::string longText(5000, 'a');
    s.Format("%s-TX.bmp", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5007);
}

TEST(CString, LeftAndRightClampToTheText) {
    const CString s("ab");
    EXPECT_STREQ(s.Right(3), "ab");
    EXPECT_STREQ(s.Right(1), "b");
    EXPECT_STREQ(s.Left(0), "");
    EXPECT_STREQ(CString("terrain-HM").Left(7), "terrain");
    EXPECT_STREQ(CString(nullptr), "");
}

TEST(CFileDialog, SaveFormRequest) {
    fw::scripted::Reset();
    CFileDialog dialog(FALSE, "bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Bitmap images (*.bmp)|*.bmp|");
    const fw::FileDialogRequest& r = dialog.Request();
    EXPECT_FALSE(r.openForm);
    EXPECT_EQ(r.defaultExt, "bmp");
    EXPECT_EQ(r.initialName, "");
    EXPECT_EQ(r.flags, 6u | OFN_EXPLORER);
    EXPECT_EQ(r.structSize, 76u);
    EXPECT_EQ(r.bufferChars, 260u);
    // Pairs separated by NUL, the list ended by an empty string.
    EXPECT_EQ(r.filter, std::string("Bitmap images (*.bmp)\0*.bmp\0\0", 29));
}

TEST(CFileDialog, OnlyAChoiceCountsAsOk) {
    fw::scripted::Reset();
    CFileDialog dialog(FALSE, "bmp");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.GetPathName(), "");
    fw::scripted::Get().nextAnswer = {true, "C:\\maps\\terrain.bmp"};
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.GetPathName(), "C:\\maps\\terrain.bmp");
    EXPECT_EQ(fw::scripted::Get().dialogs.size(), 2u);
    fw::scripted::Reset();
}
