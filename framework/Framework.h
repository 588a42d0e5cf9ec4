// A small application framework in the shape the plug-in expects: the
// application object, a modal message box, the save dialog and a string class.
#pragma once

#include "framework/WinDefs.h"

#include <cstddef>
#include <string>

struct CRuntimeClass {
    const char* m_lpszClassName;
};

class CArchive;

class CObject {
  public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& archive);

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

    // The application title: the given name, else the module's file title.
    const char* m_pszAppName;
};

CWinApp* AfxGetApp();

// Modal; returns the button the user pressed.
int AfxMessageBox(const char* text, UINT flags = MB_OK);

// The framework's 8-bit string.
class CString {
  public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {} // NOLINT: implicit like the original
    CString(const CString&) = default;
    CString& operator=(const CString&) = default;
    CString& operator=(const char* text);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int GetLength() const { return static_cast<int>(m_text.size()); }
    CString Left(int count) const;
    CString Right(int count) const;
    operator const char*() const { return m_text.c_str(); }
    bool operator==(const char* other) const { return m_text == (other ? other : ""); }

  private:
    std::string m_text;
};

namespace fw {

// What a file dialog is asked to show; the platform turns it into the system's dialog.
struct FileDialogRequest {
    bool openForm = false;
    std::string defaultExt;
    std::string initialName;
    std::string filter; // "|" already turned into NUL separators, double-NUL terminated
    DWORD flags = 0;
    unsigned structSize = 0;
    unsigned bufferChars = 0;
};

// The size of the common dialog record before its three extension fields.
constexpr unsigned kOpenFileNameOldSize = 76;
constexpr unsigned kPathBufferChars = 260;

} // namespace fw

class CFileDialog {
  public:
    CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr,
                const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a name; IDCANCEL for every other outcome.
    int DoModal();
    CString GetPathName() const { return CString(m_path.c_str()); }

    const fw::FileDialogRequest& Request() const { return m_request; }

  private:
    fw::FileDialogRequest m_request;
    std::string m_path;
};

namespace fw {

// Called by the module's loader glue: start-up and tear-down of the module.
bool ModuleAttach(const char* modulePath);
void ModuleDetach();

// The module's file name without folder and extension.
std::string ModuleTitle(const char* modulePath);

// Flags that ask for the OK button and no icon get the exclamation icon.
UINT MessageBoxFlags(UINT flags);

} // namespace fw
