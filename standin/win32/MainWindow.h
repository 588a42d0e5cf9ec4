// The stand-in host's main window: the project drawn in it, a File menu and
// the Plug-ins menu that the plug-in's registrations fill.
#pragma once

#include "standin/Host.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quarnhost {

struct MainWindowCommands {
    std::function<void(std::size_t entry)> runMenuEntry; // a click on a Plug-ins entry
    std::function<void()> runScript;                     // posted by PostRunScript
};

HWND CreateMainWindow(HINSTANCE instance, standin::Host& host, MainWindowCommands commands);

// Fills the Plug-ins menu in the order given; returns its captions as the
// menu shows them, quoted and comma-separated.
std::string FillPluginsMenu(const std::vector<standin::MenuItem>& items);

void PostRunScript();
// Opens the Plug-ins menu as Alt+P would, for pictures of it.
void PostOpenMenu();
// Closes the window after that many seconds.
void CloseAfter(int seconds);

} // namespace quarnhost
