/*
 * Shows a modal box through the platform layer, with its caption kept in this call's own stack
 * buffer and null text passed on as empty.
 */
#include "framework/MessageBox.h"

#include "framework/ModuleTitle.h"
#include "framework/Platform.h"

namespace fw {

UINT MessageBoxFlags(UINT flags) {
    if ((flags & MB_ICONMASK) == 0 && (flags & MB_TYPEMASK) == MB_OK)
        flags |= MB_ICONEXCLAMATION;
    return flags;
}

} // namespace fw

int AfxMessageBox(const char* text, UINT flags) {
    char caption[fw::kCaptionBytes];
    return fw::platform::ShowMessageBox(fw::AppTitle(caption), text ? text : "",
                                        fw::MessageBoxFlags(flags));
}
