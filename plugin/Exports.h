// The four functions Quarn calls; the export command's own lives with it in
// export/. On Windows they are exported by the module definition file under
// their plain names (the version call under its decorated one), never by
// dllexport, which would add decorated duplicates.
#pragma once

#include "export/ExportCommand.h"
#include "hostapi/HostTypes.h"

extern "C" {
bool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id);
bool HOSTCALL ExtAbout(HostHandle result, HostHandle args);
const char* HOSTCALL ExtGetApiVersion();
}
