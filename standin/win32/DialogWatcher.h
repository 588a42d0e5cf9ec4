// Sees every message box and file dialog of the calling thread as it becomes
// active (a thread CBT hook), so a host program or a test can look at it and
// answer it. One place for what Wine's own tests do with #32770 windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace standin {

constexpr int kBoxTextId = 0xFFFF;      // a message box's text
constexpr int kFileNameComboId = 0x47c; // cmb13: the Explorer dialog's file name box
constexpr int kFileNameEditId = 0x480;  // edt1: the older dialog's file name edit

enum class DialogKind { Box, FileDialog };

class DialogWatcher {
  public:
    // Called on every activation, also when focus comes back to a window.
    using Handler = std::function<void(HWND window, DialogKind kind)>;

    explicit DialogWatcher(Handler handler);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

  private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    DialogWatcher* previous_;
    HHOOK hook_;
};

// As a click on that button of the dialog.
void Press(HWND dialog, int id);

std::string WindowText(HWND window);

} // namespace standin
