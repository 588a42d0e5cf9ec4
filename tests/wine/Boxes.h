// Sees every message box a loaded module shows: what it asked MessageBoxA for,
// and what the box window really was, answered with OK at once.
#pragma once

#include "standin/win32/DialogWatcher.h"

#include <windows.h>

#include <string>
#include <vector>

namespace boxes {

struct Box {
    // As the module asked for it.
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT flags = 0;
    DWORD thread = 0;
    HWND activeAtCall = nullptr; // the calling thread's active window when it was asked for
    // As the window came up.
    bool shown = false;
    std::string shownCaption;
    std::string shownText;
    HWND shownOwner = nullptr;
    bool ownerDisabledWhileUp = false;
    bool timedOut = false; // closed by the fallback timer, never seen to activate
};

// Routes the module's MessageBoxA through the recorder; false when it imports none.
bool Watch(HMODULE module);

std::vector<Box> Taken(); // every box since the last call, in order

// Installs the box answerer on the calling thread for its lifetime.
class Answerer {
  public:
    Answerer();

  private:
    standin::DialogWatcher watcher_;
};

} // namespace boxes
