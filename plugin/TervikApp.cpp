#include "plugin/TervikApp.h"

// Built before the host table and destroyed after it.
CTervikApp theApp __attribute__((init_priority(2000)));

CTervikApp::~CTervikApp() {}

BOOL CTervikApp::InitInstance() {
    CWinApp::InitInstance();
    return TRUE;
}
