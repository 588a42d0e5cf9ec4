// The shapes that cross the boundary between Quarn and the plug-in.
#pragma once

#include <stdint.h>

// Every call across the boundary, either way, is stdcall on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define HOSTCALL __stdcall
#else
#define HOSTCALL
#endif

using HostHandle = uint32_t; // opaque host object; 0 means none
using HostTypeID = uint32_t;
using HostBool = uint8_t; // one-byte true/false as the host returns it

using HostLookupFn = void*(HOSTCALL*)(HostHandle id, const char* name);

// The signature given to a host function that the plug-in binds but never calls:
// only its address is kept.
using HostUncalled = uint32_t(HostHandle id);

namespace HostType {
constexpr HostTypeID Result = 1; // About's registered result type; never written
constexpr HostTypeID Bool = 3;
constexpr HostTypeID String = 11;
constexpr HostTypeID Map = 60;
} // namespace HostType
