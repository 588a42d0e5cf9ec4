// The scripted back end of the framework, for the native tests: it records
// every box and dialog, answers dialogs as scripted, stands in for the system
// code page (Windows-1252) and can make the module's heap run out.
#pragma once

#include "framework/Framework.h"

#include <functional>
#include <string>
#include <vector>

namespace fw::scripted {

struct Box {
    std::string caption;
    std::string text;
    UINT flags;
};

struct DialogAnswer {
    bool chosen = false; // false: the dialog gave no name
    std::string path;    // as typed, in UTF-8
    DWORD error = 0;     // when not chosen: the common dialog's error, 0 for a dismissal
};

struct State {
    std::string modulePath = "C:\\Quarn\\Plugins\\Tervik.dll";
    std::vector<Box> boxes;
    std::vector<FileDialogRequest> dialogs;
    DialogAnswer nextAnswer;
    std::function<void(const Box&)> onBox;                  // sees each box as it is shown
    std::function<void(const FileDialogRequest&)> onDialog; // sees each dialog as it is shown
    // The heap fails its nth allocation from now on (1 for the next); 0 never.
    int failAllocation = 0;
    int allocations = 0; // made so far
    int liveBlocks = 0;  // allocated and not yet freed
};

State& Get();
void Reset();

} // namespace fw::scripted
