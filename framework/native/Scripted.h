// The native stand-in for the system's boxes and dialogs: tests see every box
// and every dialog request, and script the dialog's answer.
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
    bool chosen = false; // false: the user dismissed the dialog
    std::string path;
};

struct State {
    std::vector<Box> boxes;
    std::vector<FileDialogRequest> dialogs;
    DialogAnswer nextAnswer;
    std::function<void(const Box&)> onBox;                  // sees each box as it is shown
    std::function<void(const FileDialogRequest&)> onDialog; // sees each dialog as it is shown
};

State& Get();
void Reset();

} // namespace fw::scripted
