// Running out of memory is the one failure the plug-in meets of its own: each
// allocation the export makes is failed in turn, and each time the user is told,
// the host keeps no variable of ours and nothing half-named is written.
#include "ExportFixture.h"

namespace {
const char kOutOfMemory[] = "Tervik error:\r\n - out of memory.";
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
            EXPECT_EQ(host.Reports().back(), kOutOfMemory);
            EXPECT_EQ(host.Reports().size(), 1u);
            EXPECT_TRUE(written.empty()) << "no file under a name built without memory";
            EXPECT_EQ(ResultValue(), kFalse);
            ASSERT_LT(n, 100) << "the sweep must end";
        }
    }
}
