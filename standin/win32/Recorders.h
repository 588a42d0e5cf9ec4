// The import recorder: the plug-in's own MessageBoxA and GetSaveFileNameW are
// swapped for recorders that print what was asked, then call through.
#pragma once

#include <windows.h>

namespace quarnhost {

// Prints a note for each of the two the plug-in does not import.
void RecordPluginImports(HMODULE plugin);

} // namespace quarnhost
