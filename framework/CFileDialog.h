// The save and open dialog, and what it is asked to show.
#pragma once

#include "framework/CString.h"
#include "framework/WinDefs.h"

#include <stddef.h>

namespace fw {

// The size of the common dialog record before its three extension fields.
constexpr unsigned kOpenFileNameOldSize = 76;
constexpr unsigned kPathBufferChars = 260;
constexpr size_t kFilterBytes = 256;
constexpr size_t kDefaultExtBytes = 16;

// What a file dialog is asked to show; the platform turns it into the system's dialog.
struct FileDialogRequest {
    bool openForm = false;
    char defaultExt[kDefaultExtBytes] = {};
    char initialName[kPathBufferChars] = {};
    // "|" already turned into NUL separators, ended by an empty string.
    char filter[kFilterBytes] = {};
    size_t filterBytes = 0; // with both closing NULs; 0 for no filter
    DWORD flags = 0;
    unsigned structSize = 0;
    unsigned bufferChars = 0;
};

// How a dialog ended: a name, a dismissal, or why there is no name.
enum class DialogFailure {
    Chosen,            // a name the plug-in can pass on
    Dismissed,         // by the user: no failure
    NameTooLong,       // longer than the path buffer
    NameNotInCodePage, // a character the system code page cannot hold exactly
    OutOfMemory,       // the name could not be kept
    SystemError,       // the common dialog or the system failed; see CFileDialog::GetError
};

} // namespace fw

class CFileDialog {
  public:
    CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr,
                const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a name the plug-in can pass on; IDCANCEL for
    // every other outcome, with GetFailure saying whether it was a failure.
    int DoModal();
    const CString& GetPathName() const { return m_path; }
    fw::DialogFailure GetFailure() const { return m_failure; }
    // The common dialog's own code, or the system's when it refused to convert the name.
    DWORD GetError() const { return m_error; }

    const fw::FileDialogRequest& Request() const { return m_request; }

  private:
    fw::FileDialogRequest m_request;
    CString m_path;
    fw::DialogFailure m_failure = fw::DialogFailure::Dismissed;
    DWORD m_error = 0;
};
