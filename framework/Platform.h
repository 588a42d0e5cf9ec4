// What the framework needs from the system beneath it: one implementation for
// Windows, one scripted for the native tests.
#pragma once

#include "framework/Framework.h"

#include <string>

namespace fw::platform {

void ModuleLoaded(); // remembers the loading thread
int ShowMessageBox(const char* caption, const char* text, UINT flags);
// IDOK with the chosen path, or IDCANCEL.
int ShowFileDialog(const FileDialogRequest& request, std::string& path);

} // namespace fw::platform
