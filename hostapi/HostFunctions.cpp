#include "hostapi/HostFunctions.h"

const char* const kHostFunctionNames[kHostFunctionCount] = {
#define TERVIK_NAME(name, ident, signature) name,
    TERVIK_HOST_FUNCTIONS(TERVIK_NAME)
#undef TERVIK_NAME
};

const char* const kHostFunctionWrappers[kHostFunctionCount] = {
#define TERVIK_WRAPPER(name, ident, signature) #ident,
    TERVIK_HOST_FUNCTIONS(TERVIK_WRAPPER)
#undef TERVIK_WRAPPER
};
