/*
 * Expands the function list into the host names InitAPI looks up, each at the index of its HostFn
 * value.
 */
#include "hostapi/HostFunctions.h"

const char* const kHostFunctionNames[kHostFunctionCount] = {
#define TERVIK_NAME(name, ident, signature) name,
    TERVIK_HOST_FUNCTIONS(TERVIK_NAME)
#undef TERVIK_NAME
};
