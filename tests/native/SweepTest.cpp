// Random host faults, many schedules: whatever the host does, the export keeps
// its promises. A failing schedule names its seed.
#include "ExportFixture.h"

#include <random>

namespace {

// The functions a schedule may take away or make fail. One left out of this list gets no fault
// from the loop below in any schedule.
const char* const kRoadFunctions[] = {
    "app.ReportError",      "var.CreateTemp",        "var.Delete",     "var.SetValueEx",
    "str.GetText",          "map.GetMapType",        "map.GetFlag",    "map.SaveFile",
    "map.GetNameInProject", "format.GetFormatByExt", "project.GetMap", "file.GetFilenameNoExt",
};

// Errors from the checks made before the file dialog. They are matched by exact text, so a message
// reworded elsewhere but not here would drop out of the no-dialog check.
const char* const kEarlyFailures[] = {
    "Tervik error:\r\n - cannot get heightfield.",
    "Tervik error:\r\n - heightfield is not initialised properly.",
    "Tervik error:\r\n - cannot get texture map.",
    "Tervik error:\r\n - texture map is not initialised properly.",
    "Tervik error:\r\n - cannot get heightfield bitmap format.",
    "Tervik error:\r\n - cannot get texture map bitmap format.",
};

// Tells the command's own errors from the reports of the host wrappers, such as "CExtAPI::...",
// which may come in any number.
bool IsTervikError(const std::string& text) {
    return text.rfind("Tervik error:", 0) == 0;
}

// Builds names that strain the suffix and extension handling: stray dots, backslashes and dashes,
// pieces of "-HM" and "TX", and "%s" or "%n", which must pass as plain text. The folder, "-HM" and
// ".bmp" are each optional, so the result runs from an empty string to something like
// "C:\maps\a-HM.bmp".
std::string RandomPath(std::mt19937& rng) {
    static const char kChars[] = "ab-HMTXhm%sn.\\ ";
    std::string path = (rng() % 2) ? "C:\\maps\\" : "";
    const int length = static_cast<int>(rng() % 9);
    // The array holds 15 characters and a closing NUL; taking 1 from its size keeps the NUL out of
    // the path.
    for (int i = 0; i < length; ++i)
        path.push_back(kChars[rng() % (sizeof kChars - 1)]);
    if (rng() % 3 == 0)
        path += "-HM";
    if (rng() % 2)
        path += ".bmp";
    return path;
}

} // namespace

// Adds nothing to the fixture; it gives the sweep a suite name of its own.
class SweepTest : public ExportTest {};

// Each seed draws its faults, binds, draws the dialog's answer and runs the export once. All draws
// come from one generator in a fixed order, so adding or dropping one changes what the seeds stand
// for. A failed ASSERT ends the whole sweep at that seed.
TEST_F(SweepTest, RandomHostFaultsNeverBreakThePromises) {
    std::set<std::string> outcomes;
    for (unsigned seed = 1; seed <= 600; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Restart();
        std::mt19937 rng(seed);
        auto chance = [&](unsigned percent) { return rng() % 100 < percent; };

        // The second draw happens only if the first misses: HF is gone in about 8 schedules of 100
        // and present without flags in about 7 (8% of the other 92).
        if (chance(8))
            host.RemoveMap("HF");
        else if (chance(8))
            host.FindMap("HF")->flags.clear();
        if (chance(8))
            host.RemoveMap("TX");
        else if (chance(8))
            host.FindMap("TX")->flags.clear();
        // One roll settles each function: 3 removes it, 9 makes it fail from its first to fourth
        // call on, 40 leaves it working.
        for (const char* function : kRoadFunctions) {
            const unsigned roll = rng() % 100;
            if (roll < 6)
                host.Without(function);
            else if (roll < 12)
                host.FailFrom(function, 1 + static_cast<int>(rng() % 4)); // from a random call on
        }
        // The faults are set before this because init is what binds the names. It must succeed
        // even with some of them missing.
        ASSERT_TRUE(Init());
        Clear();
        if (chance(85))
            AnswerDialog(RandomPath(rng));
        else
            fw::scripted::Get().nextAnswer = {false, ""};

        const bool ok = Run();

        // An error reaches the user through the host's reporter or, failing that, in a box, so
        // both are gathered before counting.
        std::vector<std::string> messages;
        for (const auto& text : host.Reports())
            if (IsTervikError(text))
                messages.push_back(text);
        for (const auto& box : Boxes())
            if (IsTervikError(box.text))
                messages.push_back(box.text);
        // Success is silent and failure is said exactly once, whichever way it went out.
        ASSERT_EQ(messages.size(), ok ? 0u : 1u);
        outcomes.insert(!messages.empty() ? messages[0]
                        : DialogsShown() == 0 || !fw::scripted::Get().nextAnswer.chosen
                            ? "dismissed"
                            : "exported");

        // No save at all is fine; otherwise HF comes first, and TX follows only if HF was written.
        ASSERT_LE(host.Saves().size(), 2u);
        if (!host.Saves().empty()) {
            ASSERT_EQ(host.Saves()[0].map, "HF");
        }
        if (host.Saves().size() == 2) {
            ASSERT_TRUE(host.Saves()[0].ok) << "texture only after the heightmap";
            ASSERT_EQ(host.Saves()[1].map, "TX");
        }
        const bool bothSaved = host.Saves().size() == 2 && host.Saves()[1].ok;
        // The rule runs one way only: both files may be saved and the value still not be true,
        // since setting it can fail too. The test for empty keeps value[0] in bounds.
        const auto value = ResultValue();
        ASSERT_FALSE(!value.empty() && value[0] == 1 && !bothSaved) << "true only after both saves";
        if (bothSaved) {
            ASSERT_TRUE(ok);
        }

        const bool early =
            !messages.empty() && std::find(std::begin(kEarlyFailures), std::end(kEarlyFailures),
                                           messages[0]) != std::end(kEarlyFailures);
        if (early) {
            ASSERT_EQ(DialogsShown(), 0u) << "no dialog after a failed check";
        }

        // Without "var.Delete" nothing can be deleted; otherwise every temporary is.
        const bool canDelete =
            !Logged("app.ReportError(\"CExtAPI::var_Delete") &&
            std::none_of(Boxes().begin(), Boxes().end(), [](const fw::scripted::Box& b) {
                return b.text.rfind("CExtAPI::var_Delete", 0) == 0;
            });
        for (HostHandle temporary : host.TemporariesCreated()) {
            ASSERT_TRUE(!canDelete || host.DeleteRequests().count(temporary) == 1)
                << "temporary left alive: " << temporary;
        }
        // A request to delete handle 0 is let through; any other handle must be one the host
        // handed out as a temporary.
        for (HostHandle deleted : host.DeleteRequests()) {
            ASSERT_TRUE(deleted == 0_h || host.TemporariesCreated().count(deleted) == 1)
                << "deleted what it did not create: " << deleted;
        }
    }
    // The schedules reach every way out of the command, or the sweep proves little.
    EXPECT_EQ(outcomes.size(), 9u + 2u) << "outcomes seen: " << outcomes.size();
}
