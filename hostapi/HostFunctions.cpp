#include "hostapi/HostFunctions.h"

const char* const kHostFunctionNames[kHostFunctionCount] = {
#define TERVIK_NAME(name, ident, signature) name,
    TERVIK_HOST_FUNCTIONS(TERVIK_NAME)
#undef TERVIK_NAME
};

const char* const kHostFunctionMissing[kHostFunctionCount] = {
#define TERVIK_MISSING(name, ident, signature) "CExtAPI::" #ident " error - function not found",
    TERVIK_HOST_FUNCTIONS(TERVIK_MISSING)
#undef TERVIK_MISSING
};
