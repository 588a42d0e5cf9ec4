// The host program's answers to the boxes and dialogs that come up while the
// plug-in runs: each is printed as one line and, in a scripted run, answered
// as the options say.
#pragma once

#include "standin/win32/Options.h"

#include <windows.h>

#include <cstddef>
#include <string>

namespace quarnhost {

// Watches the calling thread's boxes and dialogs until StopAnswering.
void StartAnswering(const Options& options, HWND mainWindow);
void StopAnswering();

// A box that the plug-in or the host asks for, noted before its window exists
// so the line can say who asked and with which flags.
class AskedBox {
  public:
    AskedBox(const char* from, UINT flags);
    ~AskedBox();
    AskedBox(const AskedBox&) = delete;
    AskedBox& operator=(const AskedBox&) = delete;

    bool Shown() const; // its window became active

  private:
    std::size_t depth_;
};

// The import recorder brackets each save dialog with these.
void SaveDialogOpening();
void SaveDialogClosed();

// "host", "save-dialog", "none" or "other".
std::string OwnerName(HWND owner);

} // namespace quarnhost
