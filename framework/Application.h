// The application object and the module's start-up and tear-down.
#pragma once

#include "framework/Heap.h"
#include "framework/WinDefs.h"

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

    // The application title when it was built with one; without, each box is
    // captioned with the module's file title.
    const char* m_pszAppName;
};

CWinApp* AfxGetApp();

namespace fw {

// Called by the module's loader glue: start-up and tear-down of the module.
// Attach only remembers; nothing in it allocates or can fail.
bool ModuleAttach(void* module);
void ModuleDetach();

} // namespace fw
