// A plug-in loaded into the stand-in host, with the scripted framework
// recording every box and dialog on the same timeline as the host's calls.
#pragma once

#include "framework/scripted/Scripted.h"
#include "hostapi/ExtAPI.h"
#include "plugin/Exports.h"
#include "standin/Host.h"
#include "standin/HostNames.h"
#include "standin/Terrain.h"
#include "tests/native/HostValues.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

inline void ResetHostTable() {
    // The table is one global; every test starts from the state after load.
    theAPI.~CExtAPI();
    new (&theAPI) CExtAPI();
}

class PluginTest : public ::testing::Test {
  public:
    void SetUp() override {
        fw::scripted::Reset();
        ResetHostTable();
        host.SetWriter([this](const standin::Map& map, const std::string& path) {
            written.push_back(map.name + " " + path);
            return true;
        });
        host.OnLog([this](const std::string& line) { timeline.push_back(line); });
        fw::scripted::Get().onBox = [this](const fw::scripted::Box& box) {
            timeline.push_back("box " + box.text);
        };
        fw::scripted::Get().onDialog = [this](const fw::FileDialogRequest&) {
            timeline.push_back("dialog");
        };
    }

    void TearDown() override {
        EXPECT_EQ(host.WrongIdCalls(), 0) << "a host call without the plug-in's ID handle";
        fw::scripted::Reset();
    }

    // A table of cases runs each case against a fresh host and plug-in.
    void Restart() {
        host.~Host();
        new (&host) standin::Host();
        timeline.clear();
        written.clear();
        SetUp();
    }

    bool Init() { return ExtInitPlugin(host.Lookup(), host.PluginId()); }

    // Small maps: the plug-in never looks at pixels.
    // Returns the heightfield's handle.
    HostHandle AddProject() {
        standin::Map hf = standin::GeneratedHeightfield(8, 1);
        host.SetMap(standin::TextureFor(hf));
        return host.SetMap(hf);
    }

    void AnswerDialog(const std::string& path) { fw::scripted::Get().nextAnswer = {true, path}; }

    const std::vector<fw::scripted::Box>& Boxes() { return fw::scripted::Get().boxes; }

    standin::Host host;
    std::vector<std::string> timeline;
    std::vector<std::string> written;
};
