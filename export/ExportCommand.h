// The export command as the host calls it; plugin/ registers it and exports it by name.
#pragma once

#include "hostapi/HostTypes.h"

extern "C" HostBool HOSTCALL ExtTervik(HostHandle result, HostHandle args);
