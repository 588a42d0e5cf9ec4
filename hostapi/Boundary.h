// The plug-in's four exports as the host finds and calls them: by name, with
// the host's one-byte true/false. The host program, the Wine tests, the
// footprint program and the floor DLL all call or define them through these
// types; the export table itself is plugin/Tervik.def.
#pragma once

#include "hostapi/HostTypes.h"

#include <string.h>

using ExtInitPluginFn = HostBool(HOSTCALL*)(HostLookupFn lookup, HostHandle id);
// ExtAbout and ExtTervik: a command, given its result variable and argument list.
using ExtCommandFn = HostBool(HOSTCALL*)(HostHandle result, HostHandle args);
using ExtGetApiVersionFn = const char*(HOSTCALL*)();

struct ExportName {
    const char* name;
    unsigned ordinal;
};
// The export table, ordinal base 1; the version call only by its decorated name.
constexpr ExportName kExports[] = {
    {"ExtInitPlugin", 1}, {"ExtAbout", 2}, {"ExtTervik", 3}, {"_ExtGetApiVersion@0", 4}};

// Compiles only for a function of exactly that shape.
template <typename Fn> constexpr bool HasShape(Fn) {
    return true;
}
#define TERVIK_CHECK_EXPORT_SHAPES()                                                               \
    static_assert(HasShape<ExtInitPluginFn>(&ExtInitPlugin) &&                                     \
                      HasShape<ExtCommandFn>(&ExtAbout) && HasShape<ExtCommandFn>(&ExtTervik) &&   \
                      HasShape<ExtGetApiVersionFn>(&ExtGetApiVersion),                             \
                  "each export has the shape the host calls it by")

// GetProcAddress's answer as the export's own type.
template <typename Fn, typename Proc> Fn ExportAs(Proc proc) {
    static_assert(sizeof(Fn) == sizeof(Proc), "function pointers of one width");
    Fn fn;
    memcpy(&fn, &proc, sizeof fn);
    return fn;
}
