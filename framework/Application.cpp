/*
 * Keeps a pointer to the most recently constructed CWinApp and passes module attach and detach on
 * to it, so the object must exist before ModuleAttach for its InitInstance to run.
 */
#include "framework/Application.h"

#include "framework/Platform.h"

const CRuntimeClass CObject::classCObject = {"CObject"};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

namespace {
CWinApp* g_app = nullptr;
} // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    // A later object may have taken the slot; then it stays.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

CWinApp* AfxGetApp() {
    return g_app;
}

namespace fw {

bool ModuleAttach(void* module) {
    platform::ModuleLoaded(module);
    return g_app ? g_app->InitInstance() != FALSE : true;
}

void ModuleDetach() {
    if (g_app)
        g_app->ExitInstance();
}

} // namespace fw
