// A small application framework in the shape the plug-in expects: the
// application object, a modal message box, the save dialog and a string class.
//
// It lives inside someone else's process, so it needs nothing of the C++
// run-time: no exceptions, no RTTI, no standard library, and every allocation
// can fail and says so.
#pragma once

#include "framework/WinDefs.h"

#include <stdarg.h>
#include <stddef.h>

namespace fw {

// The module's heap; null when memory runs out.
void* Allocate(size_t bytes);
void Free(void* block);

} // namespace fw

struct CRuntimeClass {
    const char* m_lpszClassName;
};

class CArchive;

class CObject {
  public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& archive);

    // Deleting destructors free through the module's heap, not the C++ library's.
    static void operator delete(void* block) { fw::Free(block); }

    static const CRuntimeClass classCObject;

  protected:
    CObject() = default;
};

class CWinApp : public CObject {
  public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // The application title: the given name, else the module's file title,
    // worked out when a box first needs it.
    const char* m_pszAppName;
};

CWinApp* AfxGetApp();

// Modal; returns the button the user pressed.
int AfxMessageBox(const char* text, UINT flags = MB_OK);

// The framework's 8-bit string. Where the original would throw on running out
// of memory, this one becomes empty and remembers it (IsOutOfMemory), and so
// does every string built from it; the host table refuses to pass such a text on.
class CString {
  public:
    CString() = default;
    CString(const char* text); // NOLINT: implicit like the original
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    ~CString();

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // One text into one "%s": a text that ran out of memory makes this one run out too.
    void Format(const char* format, const CString& text);
    void Format(const char* format, const char* text);
    int GetLength() const { return static_cast<int>(m_length); }
    CString Left(int count) const;
    CString Right(int count) const;
    operator const char*() const { return m_text ? m_text : ""; }
    bool operator==(const char* other) const;

    // True when building this text ran out of memory; it is then empty.
    bool IsOutOfMemory() const { return m_outOfMemory; }

  private:
    void FormatList(const char* format, va_list args);
    void FormatAny(const char* format, ...);
    void Assign(const char* text, size_t length);
    void Clear();

    char* m_text = nullptr;
    size_t m_length = 0;
    bool m_outOfMemory = false;
};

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

namespace fw {

// Called by the module's loader glue: start-up and tear-down of the module.
// Attach only remembers; nothing in it allocates or can fail.
bool ModuleAttach(void* module);
void ModuleDetach();

// The module's file name without folder and extension, in the code page, cut
// between characters to fit `size`; the module's built name when there is no
// such title or the code page has no exact form for it.
void ModuleTitle(const char16_t* modulePath, char* title, size_t size);

// The caption every box carries.
const char* AppTitle();

// Flags that ask for the OK button and no icon get the exclamation icon.
UINT MessageBoxFlags(UINT flags);

} // namespace fw
