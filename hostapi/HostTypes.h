// The shapes that cross the boundary between Quarn and the plug-in.
#pragma once

#include <stdint.h>

// Every call across the boundary, either way, is stdcall on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define HOSTCALL __stdcall
#else
#define HOSTCALL
#endif

// Each kind of 32-bit value the host takes is a type of its own, so a type ID
// passed where a handle goes does not compile. All are passed as the host's
// plain 32-bit numbers.
enum class HostHandle : uint32_t { None = 0 }; // opaque host object
enum class HostTypeID : uint32_t {};           // a host variable type
enum class HostMapType : uint32_t {};          // what "map.GetMapType" answers
enum class HostMapFlag : uint32_t {};          // a map flag number
using HostBool = uint8_t;                      // one-byte true/false as the host returns it

static_assert(sizeof(HostHandle) == 4 && sizeof(HostTypeID) == 4 && sizeof(HostMapType) == 4 &&
                  sizeof(HostMapFlag) == 4 && sizeof(HostBool) == 1,
              "the host's widths");

constexpr uint32_t Number(HostHandle handle) {
    return static_cast<uint32_t>(handle);
}
constexpr uint32_t Number(HostTypeID type) {
    return static_cast<uint32_t>(type);
}
constexpr uint32_t Number(HostMapType type) {
    return static_cast<uint32_t>(type);
}
constexpr uint32_t Number(HostMapFlag flag) {
    return static_cast<uint32_t>(flag);
}

using HostLookupFn = void*(HOSTCALL*)(HostHandle id, const char* name);

// The signature given to a host function that the plug-in binds but never calls:
// only its address is kept.
using HostUncalled = uint32_t(HostHandle id);

namespace HostType {
constexpr HostTypeID Result{1}; // About's registered result type; never written
constexpr HostTypeID Bool{3};
constexpr HostTypeID String{11};
constexpr HostTypeID Map{60};
} // namespace HostType
