#include "plugin/TervikApp.h"

#include "hostapi/ExtAPI.h"

#include <new>

// The module's two objects, built in this order, as one file keeps it: the
// application, then the empty host table. Each lives in storage of its own and
// is never destroyed: a static object with a destructor has it registered at
// load and called at unload through a table in writable memory. Neither
// destructor releases anything, and the image goes with the unload.
namespace {
alignas(CTervikApp) unsigned char g_app[sizeof(CTervikApp)];
alignas(CExtAPI) unsigned char g_api[sizeof(CExtAPI)];
} // namespace

CTervikApp& theApp = *new (g_app) CTervikApp;
CExtAPI& theAPI = *new (g_api) CExtAPI;

CTervikApp::~CTervikApp() {}

BOOL CTervikApp::InitInstance() {
    CWinApp::InitInstance();
    return TRUE;
}
