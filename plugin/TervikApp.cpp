#include "plugin/TervikApp.h"

#include "hostapi/ExtAPI.h"

#include <new>

// The module's two objects, built in this order, as one file keeps it: the
// application, then the empty host table. Each lives in storage of its own: a
// static object with a destructor has it registered at load and called at
// unload through a table in writable memory. They are destroyed instead from
// the linker's destructor list, which is read-only.
namespace {
alignas(CTervikApp) unsigned char g_app[sizeof(CTervikApp)];
alignas(CExtAPI) unsigned char g_api[sizeof(CExtAPI)];
} // namespace

CTervikApp& theApp = *new (g_app) CTervikApp;
CExtAPI& theAPI = *new (g_api) CExtAPI;

// At unload, after the framework's exit step: the host table first, then the
// application.
__attribute__((destructor)) static void DestroyModuleObjects() {
    theAPI.~CExtAPI();
    theApp.~CTervikApp();
}

CTervikApp::~CTervikApp() {}

BOOL CTervikApp::InitInstance() {
    CWinApp::InitInstance();
    return TRUE;
}
