#include "plugin/Exports.h"

#include "hostapi/ExtAPI.h"
#include "hostapi/Messages.h"

namespace {

const char kApiVersion[] = "1.6";

struct Command {
    const char* function;
    HostTypeID resultType;
    const char* caption;
};

// Export first: the host learns both commands before either menu entry.
const Command kCommands[] = {
    {"ExtTervik", HostType::Bool, "Tervik"},
    {"ExtAbout", HostType::Result, "About"},
};

} // namespace

extern "C" HostBool HOSTCALL ExtInitPlugin(HostLookupFn lookup, HostHandle id) {
    if (!theAPI.InitAPI(lookup, id)) {
        AfxMessageBox(msg::kInitFailed, MB_OK);
        return false;
    }
    // A refusal by the host is not ours to judge; registration goes on regardless.
    for (const Command& command : kCommands)
        theAPI.kivfunc_LoadFunc(command.function, command.resultType, 0);
    for (const Command& command : kCommands)
        theAPI.menu_InsertItem(command.function, command.caption);
    return true;
}

extern "C" const char* HOSTCALL ExtGetApiVersion() {
    return kApiVersion;
}
