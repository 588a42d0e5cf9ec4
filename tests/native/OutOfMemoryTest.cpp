// Running out of memory is the one failure the plug-in meets of its own: each
// allocation the export makes is failed in turn, and each time the user is told,
// the host keeps no variable of ours and nothing half-named is written.
#include "ExportFixture.h"

#include "hostapi/ExtVar.h"
#include "hostapi/Messages.h"

#include <functional>

namespace {
const char kOutOfMemory[] = "Tervik error:\r\n - out of memory.";

// A host call handed a text that is empty: a name lost on the way.
bool HandedAnEmptyText(const standin::Call& call) {
    return call.args.find("\"\"") != std::string::npos;
}
} // namespace

TEST_F(ExportTest, RunningOutOfMemoryAnywhereIsSaidAndLeavesNothingBehind) {
    const struct {
        const char* what;
        fw::scripted::DialogAnswer answer;
        std::vector<std::string> written; // once memory lasts
    } roads[] = {
        // "-HM" trimmed: the longest road, every string the export builds.
        {"a name chosen",
         {true, "C:\\maps\\terrain-HM.bmp"},
         {"HF C:\\maps\\terrain-HM.bmp", "TX C:\\maps\\terrain-TX.bmp"}},
        {"the dialog failed", {false, "", CDERR_DIALOGFAILURE}, {}},
    };
    for (const auto& road : roads) {
        int failed = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(road.what) + ", allocation " + std::to_string(n));
            Restart();
            const int liveBefore = fw::scripted::Get().liveBlocks;
            fw::scripted::Get().nextAnswer = road.answer;
            fw::scripted::Get().failAllocation = n;
            const bool returned = Run();
            const bool ranOut = fw::scripted::Get().failAllocation == 0;

            EXPECT_EQ(host.LiveTemporaries(), 0u);
            EXPECT_EQ(host.DeleteRequests(), host.TemporariesCreated());
            EXPECT_EQ(fw::scripted::Get().liveBlocks, liveBefore) << "every block is freed";
            if (!ranOut) {
                // Past the last allocation: the road runs as it does with memory to spare.
                EXPECT_EQ(written, road.written);
                EXPECT_GT(failed, 0) << "the road allocates";
                break;
            }
            ++failed;
            EXPECT_FALSE(returned);
            ASSERT_FALSE(host.Reports().empty());
            EXPECT_EQ(host.Reports().front(), kOutOfMemory);
            EXPECT_EQ(host.Reports().size(), 1u) << "out of memory, said once";
            for (const standin::Call& call : host.Calls())
                EXPECT_FALSE(HandedAnEmptyText(call)) << standin::Line(call, host.PluginId());
            EXPECT_TRUE(written.empty()) << "no file under a name built without memory";
            EXPECT_EQ(ResultValue(), kFalse);
            ASSERT_LT(n, 100) << "the sweep must end";
        }
    }
}

// A text that ran out of memory never reaches the host, whoever forgot to ask:
// each wrapper that takes a text reports it and answers as for a failure.
TEST_F(ExportTest, TheHostTableRefusesEveryTextThatRanOutOfMemory) {
    fw::scripted::Get().failAllocation = 1;
    const CString lost("C:\\maps\\terrain-HM.bmp");
    ASSERT_TRUE(lost.IsOutOfMemory());
    const HostHandle hf = theAPI.project_GetMap("HF");
    ASSERT_NE(hf, 0_h);
    CExtMap map;
    map.Attach(hf);
    const struct {
        const char* wrapper;
        std::function<bool()> givesFallback;
    } wrappers[] = {
        {"var_Create", [&] { return theAPI.var_Create(HostType::String, lost) == 0_h; }},
        {"map_SaveFile", [&] { return !theAPI.map_SaveFile(hf, lost, 1_h, 0, 1); }},
        {"format_GetFormatByExt",
         [&] { return theAPI.format_GetFormatByExt(lost, HostMapType{1}, "bmp") == 0_h; }},
        {"format_GetFormatByExt's extension",
         [&] { return theAPI.format_GetFormatByExt("HF", HostMapType{1}, lost) == 0_h; }},
        {"project_GetMap", [&] { return theAPI.project_GetMap(lost) == 0_h; }},
        {"file_GetFilenameNoExt", [&] { return !theAPI.file_GetFilenameNoExt(1_h, lost); }},
        {"kivfunc_LoadFunc", [&] { return theAPI.kivfunc_LoadFunc(lost, HostType::Bool, 0) == 0; }},
        {"menu_InsertItem", [&] { return !theAPI.menu_InsertItem("ExtTervik", lost); }},
        {"a holder's SaveFile", [&] { return !map.SaveFile(lost, 1_h, 0, 1); }},
    };
    for (const auto& w : wrappers) {
        SCOPED_TRACE(w.wrapper);
        host.ClearRecords();
        EXPECT_TRUE(w.givesFallback());
        EXPECT_EQ(host.Reports(), std::vector<std::string>{msg::kOutOfMemory});
        for (const standin::Call& call : host.Calls())
            EXPECT_EQ(call.function, "app.ReportError") << standin::Line(call, host.PluginId());
    }
    // A report whose own text was lost says what was lost.
    host.ClearRecords();
    theAPI.ReportError(lost);
    EXPECT_EQ(host.Reports(), std::vector<std::string>{msg::kOutOfMemory});
}
