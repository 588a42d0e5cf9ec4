// The four functions Quarn calls; the export command's own lives with it in
// export/. On Windows they are exported by the module definition file under
// their plain names (the version call under its decorated one), never by
// dllexport, which would add decorated duplicates.
#pragma once

#include "export/ExportCommand.h"
#include "hostapi/Boundary.h"
#include "hostapi/HostTypes.h"

extern "C" {
HostBool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id);
HostBool HOSTCALL ExtAbout(HostHandle result, HostHandle args);
const char* HOSTCALL ExtGetApiVersion();
}

TERVIK_CHECK_EXPORT_SHAPES();
