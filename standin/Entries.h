// The host functions as the plug-in reaches them: each works on the active host.
#pragma once

#include "hostapi/HostTypes.h"

#include <string>

namespace standin {

HostLookupFn EntryLookup();
// The entry point for a host name, or null when the host has no such function.
void* EntryAddress(const std::string& name);

} // namespace standin
