// A DLL that imports msvcrt.dll through two descriptors, one of them naming it
// in capitals: what descriptors.sh must refuse.
#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" __declspec(dllexport) int Measure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = _vscprintf(format, args);
    va_end(args);
    return length + static_cast<int>(strlen(format));
}
