/*
 * Declares the application object and the reference through which other code reaches it.
 */
#pragma once

#include "framework/Framework.h"

class CTervikApp : public CWinApp {
  public:
    CTervikApp() : CWinApp(nullptr) {}
    ~CTervikApp() override;
    BOOL InitInstance() override;
};

extern CTervikApp& theApp;
