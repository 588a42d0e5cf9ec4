/*
 * Shows the About text in a box and answers true, using neither handle.
 */
#include "framework/Framework.h"
#include "hostapi/Messages.h"
#include "plugin/Exports.h"

extern "C" HostBool HOSTCALL ExtAbout(HostHandle, HostHandle) {
    AfxMessageBox(msg::kAbout, MB_ICONINFORMATION);
    return true;
}
