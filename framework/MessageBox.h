// The framework's modal message box.
#pragma once

#include "framework/WinDefs.h"

// Modal; returns the button the user pressed.
int AfxMessageBox(const char* text, UINT flags = MB_OK);

namespace fw {

// Flags that ask for the OK button and no icon get the exclamation icon.
UINT MessageBoxFlags(UINT flags);

} // namespace fw
