#include "plugin/TervikApp.h"

#include "hostapi/ExtAPI.h"

// The module's two objects, in their load order: the application first, then
// the empty host table; unload destroys them the other way round.
CTervikApp theApp __attribute__((init_priority(2000)));
CExtAPI theAPI __attribute__((init_priority(2001)));

CTervikApp::~CTervikApp() {}

BOOL CTervikApp::InitInstance() {
    CWinApp::InitInstance();
    return TRUE;
}
