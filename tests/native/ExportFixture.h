// The export command run against a ready project in the stand-in host.
#pragma once

#include "Fixture.h"

#include <algorithm>
#include <memory>

class ExportTest : public PluginTest {
  public:
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_TRUE(Init());
        AddProject();
        result = host.NewVariable(HostType::Bool, "result");
        Clear();
    }

    void Clear() {
        host.ClearRecords();
        timeline.clear();
        written.clear();
        fw::scripted::Get().boxes.clear();
        fw::scripted::Get().dialogs.clear();
    }

    // The host's function fails from its (n+1)th call on.
    void FailAfter(const std::string& function, int n) {
        auto count = std::make_shared<int>(0);
        auto log = host.onLog;
        host.onLog = [this, function, n, count, log](const std::string& line) {
            if (log)
                log(line);
            if (line.rfind(function + "(", 0) == 0 && ++*count == n)
                host.Fail(function);
        };
        if (n == 0)
            host.Fail(function);
    }

    bool Run() { return ExtTervik(result, 0); }

    std::vector<std::uint8_t> ResultValue() const { return host.FindVariable(result)->value; }
    bool Called(const std::string& function) const {
        const auto names = host.CallNames();
        return std::find(names.begin(), names.end(), function) != names.end();
    }
    bool Logged(const std::string& prefix) const {
        return std::any_of(timeline.begin(), timeline.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    std::size_t DialogsShown() { return fw::scripted::Get().dialogs.size(); }

    HostHandle result = 0;
};
