// The application and the objects around it, built in this order and
// destroyed from the linker's destructor list, as Tervik's are (TervikApp.cpp).
#include "framework/Framework.h"
#include "tests/startup/Told.h"

#include <new>

namespace {

class CRefusingApp : public CWinApp {
  public:
    CRefusingApp() { startup::Tell("build", "application"); }
    ~CRefusingApp() override { startup::Tell("destroy", "application"); }
    BOOL InitInstance() override {
        startup::Tell("start", "application");
        return startup::Accepts() ? TRUE : FALSE;
    }
    int ExitInstance() override {
        startup::Tell("exit", "application");
        return CWinApp::ExitInstance();
    }
};

alignas(startup::Tracked) unsigned char g_before[sizeof(startup::Tracked)];
alignas(CRefusingApp) unsigned char g_app[sizeof(CRefusingApp)];
alignas(startup::Tracked) unsigned char g_after[sizeof(startup::Tracked)];

startup::Tracked& before = *new (g_before) startup::Tracked("before the application");
CRefusingApp& theApp = *new (g_app) CRefusingApp;
startup::Tracked& after = *new (g_after) startup::Tracked("after the application");

__attribute__((destructor)) void DestroyObjects() {
    after.~Tracked();
    theApp.~CRefusingApp();
    before.~Tracked();
}

} // namespace
