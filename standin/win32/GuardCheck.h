// Control Flow Guard enforced on one plug-in, as a loader that enforces it
// would: Wine enforces none. Before the plug-in's entry point runs, its check
// pointer (named in its load config) is made to point at the host's own check,
// which keeps every register, passes a target outside the plug-in's image,
// passes one inside it only if its RVA is in the plug-in's GuardCFFunctionTable,
// and ends the process with __fastfail(FAST_FAIL_GUARD_ICALL_CHECK_FAILURE)
// otherwise. It counts the checks, and those whose target lies outside the
// image apart: the plug-in's calls into the host. Each target of the table
// that passes is printed the first time, so a test can pick one the plug-in
// really calls through a pointer.
#pragma once

#include <string>

namespace quarnhost {

// Asks the loader to call back when the DLL of that file name is mapped: the
// loader's notification comes after mapping and relocation and before the
// DLL's entry point, which is when an enforcing loader writes the pointer.
bool EnforceGuard(const std::wstring& fileName, std::string& error);
// Whether the pointer was written at the DLL's load, and what went wrong if not.
bool GuardArmed(std::string& error);
struct GuardCounts {
    unsigned checks = 0;
    unsigned outside = 0; // of them, those whose target lies outside the image
};
GuardCounts GuardCounted();

} // namespace quarnhost
