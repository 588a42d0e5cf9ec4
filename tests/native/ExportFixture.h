// The export command run against a ready project in the stand-in host.
#pragma once

#include "Fixture.h"

#include <algorithm>

// The result variable's one byte.
inline const std::vector<std::uint8_t> kFalse = {0};
inline const std::vector<std::uint8_t> kTrue = {1};

class ExportTest : public PluginTest {
  public:
    void SetUp() override {
        PluginTest::SetUp();
        // The table must be bound before a test runs, since the command reaches the host through
        // it.
        ASSERT_TRUE(Init());
        AddProject();
        result = host.NewVariable(HostType::Bool, "result");
        // Binding and setting up may leave records behind; dropping them lets call indices in a
        // test count from the command's own first call.
        Clear();
    }

    // Keeps the host's maps, the result variable and the scripted dialog answer, so a test can run
    // the command again without a restart.
    void Clear() {
        host.ClearRecords();
        timeline.clear();
        written.clear();
        fw::scripted::Get().boxes.clear();
        fw::scripted::Get().dialogs.clear();
    }

    bool Run() { return ExtTervik(result, 0_h); }

    std::vector<std::uint8_t> ResultValue() const { return host.FindVariable(result)->value; }
    // Matches from position 0, because a logged line goes on with arguments and answer, as in
    // "var.Delete(0) = false".
    bool Logged(const std::string& prefix) const {
        return std::any_of(timeline.begin(), timeline.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    std::size_t DialogsShown() { return fw::scripted::Get().dialogs.size(); }

    HostHandle result = 0_h;
};
