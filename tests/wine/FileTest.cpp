// The built DLL read as a file: its PE headers, export and import tables, and
// its version resource.
#include "standin/win32/PeFile.h"
#include "tests/wine/Boundary.h"
#include "tests/wine/WinePath.h"

#include "plugin/Version.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Both paths are set by wmain before RUN_ALL_TESTS, because the tests take no arguments of their
// own.
std::wstring g_dll;      // the product
std::wstring g_careless; // a DLL linked the wrong way on purpose

// Uses EXPECT rather than ASSERT because ASSERT can only return from a void function. After a
// failed read or parse the caller therefore still gets an image, perhaps an empty one, and its own
// checks run on that. The byte count goes out through size because BoundaryDifferences needs it
// beside the image.
pe::Image ReadImage(const std::wstring& path, std::size_t& size) {
    std::vector<std::uint8_t> bytes;
    pe::Image image;
    std::string error;
    EXPECT_TRUE(pe::ReadFile(path, bytes)) << path;
    EXPECT_TRUE(pe::ParseFile(bytes, image, error)) << path << ": " << error;
    size = bytes.size();
    return image;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(Boundary, TerviksHeadersExportsAndImportsAreExact) {
    std::size_t size = 0;
    const pe::Image image = ReadImage(g_dll, size);
    EXPECT_EQ(image.exports.size(), 4u);
    EXPECT_FALSE(image.imports.empty()); // a reader that finds nothing would pass the next check
    for (const std::string& difference : pe::BoundaryDifferences(image, size))
        ADD_FAILURE() << difference;
}

// A wrongly decorated export shows up twice, once as unexpected under the name it has and once as
// missing under the name it should have. Contains compares whole lines, so the wording must match
// BoundaryDifferences exactly.
TEST(Boundary, ACarelessBuildFailsTheCheckForEachFault) {
    std::size_t size = 0;
    const pe::Image image = ReadImage(g_careless, size);
    const std::vector<std::string> found = pe::BoundaryDifferences(image, size);
    std::string all;
    for (const std::string& line : found)
        all += "\n  " + line;
    // Puts the full list into any failure message below, since a failed Contains by itself only
    // says false.
    SCOPED_TRACE("differences:" + all);
    EXPECT_TRUE(Contains(found, "export table names the module \"Careless.dll\""));
    EXPECT_TRUE(Contains(found, "unexpected export \"ExtAbout@8\""));
    EXPECT_TRUE(Contains(found, "unexpected export \"ExtGetApiVersion@0\""));
    EXPECT_TRUE(Contains(found, "missing export \"ExtInitPlugin\" @1"));
    EXPECT_TRUE(Contains(found, "missing export \"_ExtGetApiVersion@0\" @4"));
    // rfind with position 0 can match only at the start, which makes it a prefix test. The rest of
    // the runtime DLL's name is left open.
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const std::string& line) {
        return line.rfind("imports libstdc++", 0) == 0 || line.rfind("imports libgcc", 0) == 0;
    }));
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const std::string& line) {
        return line.rfind("link timestamp", 0) == 0;
    }));
}

TEST(Boundary, DamagedBytesAreRefusedNotMisread) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(pe::ReadFile(g_dll, bytes));
    pe::Image image;
    std::string error;
    // Keeps the first 512 bytes, so the section contents that the headers point to are cut off.
    // The file must be at least that long for the iterator range to be valid.
    const std::vector<std::uint8_t> header(bytes.begin(), bytes.begin() + 0x200);
    EXPECT_FALSE(pe::ParseFile(header, image, error)) << "sections beyond the end were read";
    std::vector<std::uint8_t> noSignature = bytes;
    // Only one byte differs from the good file, so a refusal can come only from the broken MZ
    // mark.
    noSignature[0] = 'X';
    EXPECT_FALSE(pe::ParseFile(noSignature, image, error));
}

// VerQueryValue hands back pointers into block, so a Version must outlive everything queried from
// it.
struct Version {
    std::vector<char> block;
    bool ok = false;
};

Version ReadVersion(const std::wstring& path) {
    Version v;
    DWORD ignored = 0;
    // A size of 0 means there is no version resource or the file can't be read. ok then stays
    // false and the calling test stops at its ASSERT.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return v;
    v.block.resize(size);
    v.ok = GetFileVersionInfoW(path.c_str(), 0, size, v.block.data()) != FALSE;
    return v;
}

TEST(VersionResource, FixedVersionsAndTranslation) {
    Version v = ReadVersion(g_dll);
    ASSERT_TRUE(v.ok) << "no version resource";

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(v.block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // project()'s version, four fields, two to a DWORD.
    const DWORD field[] = {TERVIK_VERSION_FIELDS};
    const DWORD ms = field[0] << 16 | field[1], ls = field[2] << 16 | field[3];
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(v.block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes, so 4 is exactly one pair of WORDs.
    ASSERT_EQ(length, 4u) << "one language and code page";
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

TEST(VersionResource, StringTable) {
    Version v = ReadVersion(g_dll);
    ASSERT_TRUE(v.ok) << "no version resource";
    const struct {
        const char* key;
        const char* value;
    } strings[] = {
        {"FileVersion", TERVIK_VERSION}, {"ProductVersion", TERVIK_VERSION},
        {"InternalName", "Tervik.dll"},  {"OriginalFilename", "Tervik.dll"},
        {"ProductName", "Tervik.dll"},   {"FileDescription", "TV3D exporter for Quarn"},
    };
    for (const auto& s : strings) {
        // The table is named by the translation pair in hex: language 0x0409, then code page 1200,
        // which is 0x04B0.
        const std::string query = std::string("\\StringFileInfo\\040904B0\\") + s.key;
        char* text = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(v.block.data(), query.c_str(), reinterpret_cast<void**>(&text),
                            &length)) {
            ADD_FAILURE() << s.key << " missing";
            // Goes on to the next key, so one run reports every missing string.
            continue;
        }
        EXPECT_STREQ(text, s.value) << s.key;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Must come before the count check: it removes googletest's own flags from argv, leaving the
    // program name and two paths.
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tervik_file_test Tervik.dll Careless.dll\n");
        return 2;
    }
    g_dll = WinePath(argv[1]);
    g_careless = WinePath(argv[2]);
    return RUN_ALL_TESTS();
}
