// No path longer than an ANSI host holds, 259 bytes in its code page, reaches
// it by any road: the dialog's choice, the names derived from it, a long base
// name of the host's own, a folder reached by its short name.
#include "ExportFixture.h"
#include "hostapi/HostFunctions.h"
#include "standin/Characters.h"
#include "standin/Entries.h"
#include "tests/native/Texts.h"

#include <cstring>
#include <functional>
#include <map>

namespace {

const char kTooLong[] = "Tervik error:\r\n - file name is too long.";
const char kChosen[] = "file.GetFilenameNoExt";
const char kSave[] = "map.SaveFile";

// 地: three bytes in UTF-8, two in 932 and 936.
std::string Cjk(int count) {
    return Repeat("\xE5\x9C\xB0", count);
}

const char kZh[] = "C:\\\xD0\x96"; // Ж, shortened to ZH0~1
std::string ShortRoad(int ns) {
    return std::string(kZh) + "\\" + std::string(static_cast<size_t>(ns), 'n') + ".bmp";
}

} // namespace

// Lengths in the code page's bytes, as the host is given them; 0: never given.
TEST_F(ExportTest, NoPathLongerThanTheHostHoldsReachesIt) {
    const UINT k1252 = fw::scripted::kWestern, k932 = fw::scripted::kJapanese,
               k936 = fw::scripted::kChinese, k65001 = fw::scripted::kUtf8;
    const struct {
        const char* what;
        UINT codePage;
        std::string typed; // UTF-8
        std::map<std::string, std::string> shortNames;
        std::string baseName; // the host's own answer; empty: what it makes of the path
        size_t chosen;        // bytes file.GetFilenameNoExt is given
        size_t saved;         // bytes of each name map.SaveFile is given
    } cases[] = {
        // The chosen path, checked after the dialog; then the derived names, before any save.
        {"1252: a 258-byte path", k1252, "C:\\" + std::string(251, 'a') + ".bmp", {}, "", 258, 0},
        {"1252: 259 bytes chosen", k1252, "C:\\" + std::string(252, 'a') + ".bmp", {}, "", 259, 0},
        {"1252: derived names of 260 bytes",
         k1252,
         "C:\\" + std::string(250, 'a') + ".bmp",
         {},
         "",
         257,
         0},
        {"1252: derived names of 259 bytes are written",
         k1252,
         "C:\\" + std::string(249, 'a') + ".bmp",
         {},
         "",
         256,
         259},
        {"65001: 250 CJK characters", k65001, "C:\\" + Cjk(243) + ".bmp", {}, "", 0, 0},
        {"65001: 259 bytes chosen", k65001, "C:\\" + Cjk(84) + ".bmp", {}, "", 259, 0},
        {"65001: 260 bytes chosen", k65001, "C:\\" + Cjk(84) + "a.bmp", {}, "", 0, 0},
        {"65001: derived names of 260 bytes", k65001, "C:\\" + Cjk(83) + "a.bmp", {}, "", 257, 0},
        {"65001: derived names of 259 bytes are written",
         k65001,
         "C:\\" + Cjk(83) + ".bmp",
         {},
         "",
         256,
         259},
        {"932: 200 CJK characters", k932, "C:\\" + Cjk(193) + ".bmp", {}, "", 0, 0},
        {"932: 259 bytes chosen", k932, "C:\\" + Cjk(126) + ".bmp", {}, "", 259, 0},
        {"932: 260 bytes chosen", k932, "C:\\" + Cjk(126) + "a.bmp", {}, "", 0, 0},
        {"932: derived names of 260 bytes", k932, "C:\\" + Cjk(125) + ".bmp", {}, "", 257, 0},
        {"932: derived names of 259 bytes are written",
         k932,
         "C:\\" + Cjk(124) + "a.bmp",
         {},
         "",
         256,
         259},
        {"936: 259 bytes chosen", k936, "C:\\" + Cjk(126) + ".bmp", {}, "", 259, 0},
        {"936: 260 bytes chosen", k936, "C:\\" + Cjk(126) + "a.bmp", {}, "", 0, 0},
        {"936: derived names of 259 bytes are written",
         k936,
         "C:\\" + Cjk(124) + "a.bmp",
         {},
         "",
         256,
         259},
        // A host whose base name is longer than any path.
        {"the host's own base name of 4,100 bytes",
         k1252,
         "C:\\maps\\terrain.bmp",
         {},
         "C:\\" + std::string(4097, 'a'),
         19,
         0},
        // Folders by their short names, measured after shortening.
        {"short names: 260 units", k1252, ShortRoad(247), {{kZh, "C:\\ZH0~1"}}, "", 0, 0},
        {"short names: 259 bytes chosen", k1252, ShortRoad(246), {{kZh, "C:\\ZH0~1"}}, "", 259, 0},
        {"short names: derived names of 260 bytes",
         k1252,
         ShortRoad(244),
         {{kZh, "C:\\ZH0~1"}},
         "",
         257,
         0},
        {"short names: derived names of 259 bytes are written",
         k1252,
         ShortRoad(243),
         {{kZh, "C:\\ZH0~1"}},
         "",
         256,
         259},
        {"short names: a folder whose short form is longer than any path",
         k1252,
         std::string(kZh) + "\\t.bmp",
         {{kZh, "C:\\" + std::string(300, 'S')}},
         "",
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        fw::scripted::Get().codePage = c.codePage;
        fw::scripted::Get().shortNames = c.shortNames;
        if (!c.baseName.empty())
            host.AnswerBaseName(c.baseName);
        AnswerDialog(c.typed);

        const bool writes = c.saved != 0;
        EXPECT_EQ(Run(), writes);
        EXPECT_EQ(ResultValue(), writes ? kTrue : kFalse);
        EXPECT_EQ(host.Reports(),
                  writes ? std::vector<std::string>{} : std::vector<std::string>{kTooLong});
        std::vector<std::pair<std::string, size_t>> given;
        for (const auto& path : host.Paths())
            given.emplace_back(path.first, path.second.size());
        std::vector<std::pair<std::string, size_t>> expected;
        if (c.chosen)
            expected.emplace_back(kChosen, c.chosen);
        if (c.saved) {
            expected.emplace_back(kSave, c.saved);
            expected.emplace_back(kSave, c.saved);
        }
        EXPECT_EQ(given, expected);
        EXPECT_EQ(written.size(), writes ? 2u : 0u);
        if (!c.chosen) {
            // Refused right after the dialog: nothing but the report follows.
            const auto at = std::find(timeline.begin(), timeline.end(), "dialog");
            const std::vector<std::string> after(at == timeline.end() ? at : at + 1,
                                                 timeline.end());
            EXPECT_TRUE(after.size() == 1 && after[0].rfind("app.ReportError(", 0) == 0)
                << after.size()
                << " lines after the dialog, the first: " << (after.empty() ? "none" : after[0]);
        }
        EXPECT_EQ(host.LiveTemporaries(), 0u);
    }
}

// The host table's last word: no wrapper hands the host a path it cannot hold.
TEST_F(ExportTest, TheHostTableRefusesAPathTheHostCannotHold) {
    const HostHandle hf = host.SetMap(standin::GeneratedHeightfield(8, 1));
    const HostHandle str = host.NewVariable(HostType::String, "name");
    const HostHandle bmp = host.AddFormat("bmp", standin::kHeightfieldType);
    const struct {
        const char* what;
        std::function<bool(const std::string&)> call;
    } wrappers[] = {
        {kChosen,
         [&](const std::string& path) { return theAPI.file_GetFilenameNoExt(str, path.c_str()); }},
        {kSave,
         [&](const std::string& path) { return theAPI.map_SaveFile(hf, path.c_str(), bmp, 0, 1); }},
    };
    for (const auto& w : wrappers)
        for (const size_t bytes : {259u, 260u, 4100u}) {
            SCOPED_TRACE(std::string(w.what) + " " + std::to_string(bytes));
            Clear();
            const std::string path = "C:\\" + std::string(bytes - 7, 'a') + ".bmp";
            const bool fits = bytes <= 259;
            EXPECT_EQ(w.call(path), fits);
            EXPECT_EQ(host.Paths().size(), fits ? 1u : 0u);
            EXPECT_EQ(host.Reports(),
                      fits ? std::vector<std::string>{} : std::vector<std::string>{kTooLong});
        }
}

// The stand-in is as strict as an ANSI host, so that a plug-in that hands it a
// long path fails in the tests; and it splits names between characters.
TEST_F(ExportTest, TheStandInRefusesWhatAnAnsiHostCannotHoldAndSaysSo) {
    const HostHandle hf = host.SetMap(standin::GeneratedHeightfield(8, 1));
    const HostHandle bmp = host.AddFormat("bmp", standin::kHeightfieldType);
    const auto baseName =
        reinterpret_cast<HostFnPtr<HostFn::file_GetFilenameNoExt>>(standin::EntryAddress(kChosen));
    const auto save =
        reinterpret_cast<HostFnPtr<HostFn::map_SaveFile>>(standin::EntryAddress(kSave));
    for (const size_t bytes : {259u, 260u, 261u}) {
        SCOPED_TRACE(bytes);
        const HostHandle str = host.NewVariable(HostType::String, "name");
        Clear();
        const std::string path = "C:\\" + std::string(bytes - 7, 'a') + ".bmp";
        const bool fits = bytes <= 259;
        const std::string refusal =
            "(refused: a path of " + std::to_string(bytes) + " bytes, more than 259)";
        EXPECT_EQ(baseName(host.PluginId(), str, path.c_str()) != 0, fits);
        EXPECT_EQ(save(host.PluginId(), hf, path.c_str(), bmp, 0, 1) != 0, fits);
        ASSERT_EQ(host.Calls().size(), 2u);
        EXPECT_EQ(host.Calls()[0].result, fits ? "true" : "false " + refusal);
        EXPECT_EQ(host.Calls()[1].result, fits ? "true" : "false " + refusal);
        EXPECT_EQ(written.size(), fits ? 1u : 0u);
        EXPECT_EQ(host.FindVariable(str)->text, fits ? path.substr(0, bytes - 4) : "");
    }
}

TEST_F(ExportTest, TheStandInTakesTheExtensionOffByCharacters) {
    const HostHandle str = host.NewVariable(HostType::String, "name");
    const auto baseName =
        reinterpret_cast<HostFnPtr<HostFn::file_GetFilenameNoExt>>(standin::EntryAddress(kChosen));
    const struct {
        unsigned codePage;
        const char* path;
        const char* base;
    } cases[] = {
        // 許 is 0xB3 0x5C in Big5, 表 0x95 0x5C and ソ 0x83 0x5C in Shift JIS.
        {950, "C:\\maps\\terrain.\xB3\x5C", "C:\\maps\\terrain"},
        {950, "C:\\\xB3\x5C.d\\terrain", "C:\\\xB3\x5C.d\\terrain"},
        {932, "C:\\maps\\terrain.\x95\x5C", "C:\\maps\\terrain"},
        {932, "C:\\a.b\\\x83\x5C", "C:\\a.b\\\x83\x5C"},
        {936, "C:\\maps\\terrain.\x9C\x5C", "C:\\maps\\terrain"}, // 淺
        // Byte by byte where no character takes two.
        {1252, "C:\\maps\\terrain.\xB3\\x", "C:\\maps\\terrain.\xB3\\x"},
        {950, "C:\\maps\\terrain.\xB3\\x", "C:\\maps\\terrain"},
        {65001, "C:\\\xE5\x9C\xB0.d\\\xE5\x9C\xB0.bmp", "C:\\\xE5\x9C\xB0.d\\\xE5\x9C\xB0"},
        {950, "C:\\maps.d\\terrain", "C:\\maps.d\\terrain"},
        {950, "terrain", "terrain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        host.SetCodePage(c.codePage);
        EXPECT_NE(baseName(host.PluginId(), str, c.path), 0);
        EXPECT_EQ(host.FindVariable(str)->text, c.base);
    }
    // A lead byte at the very end steps onto the NUL, not past it.
    EXPECT_STREQ(standin::NextChar(950, "\xB3"), "");
    // The stand-in's lead bytes are those the system's code pages have.
    for (const UINT page : fw::scripted::kCodePages)
        for (int byte = 1; byte < 256; ++byte) {
            const char text[] = {static_cast<char>(byte), 'x', 0};
            EXPECT_EQ(standin::NextChar(page, text) - text,
                      fw::scripted::IsLeadByte(page, static_cast<unsigned char>(byte)) ? 2 : 1)
                << "byte " << byte << " in " << page;
        }
}
