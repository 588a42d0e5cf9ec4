// The honest floor's import table: every function Tervik.dll binds, from the
// same DLLs, each bound by the loader and never called. A table of the import
// slots' addresses keeps them in the link; nothing reads it.
// pe.*.honest_floor holds this list to the built Tervik.dll's.

// The import slots by their linker names: stdcall ones decorated with the
// bytes of their arguments, msvcrt's cdecl ones bare.
#define HONEST_STDCALL(f, bytes)                                                                   \
    extern "C" const void* const imp_##f __asm__("__imp__" #f "@" #bytes);
#define HONEST_CDECL(f) extern "C" const void* const imp_##f __asm__("__imp__" #f);
#define HONEST_ADDRESS_STDCALL(f, bytes) &imp_##f,
#define HONEST_ADDRESS_CDECL(f) &imp_##f,

// clang calls memset where g++ stores zeroes itself.
#ifdef __clang__
#define HONEST_MEMSET(X) X(memset)
#else
#define HONEST_MEMSET(X)
#endif

#define HONEST_IMPORTS(S, C)                                                                       \
    S(CommDlgExtendedError, 0)                                                                     \
    S(GetOpenFileNameW, 4)                                                                         \
    S(GetSaveFileNameW, 4)                                                                         \
    S(GetACP, 0)                                                                                   \
    S(GetCurrentDirectoryW, 8)                                                                     \
    S(GetCurrentProcess, 0)                                                                        \
    S(GetCurrentProcessId, 0)                                                                      \
    S(GetCurrentThreadId, 0)                                                                       \
    S(GetLastError, 0)                                                                             \
    S(GetModuleFileNameW, 12)                                                                      \
    S(GetProcessHeap, 0)                                                                           \
    S(GetShortPathNameW, 12)                                                                       \
    S(GetSystemTimeAsFileTime, 4)                                                                  \
    S(GetTickCount, 0)                                                                             \
    S(HeapAlloc, 12)                                                                               \
    S(HeapFree, 12)                                                                                \
    S(IsProcessorFeaturePresent, 4)                                                                \
    S(MultiByteToWideChar, 24)                                                                     \
    S(QueryPerformanceCounter, 4)                                                                  \
    S(SetCurrentDirectoryW, 4)                                                                     \
    S(TerminateProcess, 8)                                                                         \
    S(WideCharToMultiByte, 32)                                                                     \
    S(GetActiveWindow, 0)                                                                          \
    S(GetAncestor, 8)                                                                              \
    S(GetLastActivePopup, 4)                                                                       \
    S(MessageBoxA, 16)                                                                             \
    C(_vscprintf)                                                                                  \
    C(_vsnprintf)                                                                                  \
    C(memcpy)                                                                                      \
    HONEST_MEMSET(C)                                                                               \
    C(strcmp)                                                                                      \
    C(strlen)

HONEST_IMPORTS(HONEST_STDCALL, HONEST_CDECL)

// Named to the linker, which keeps it, as no code refers to it.
extern "C" const void* const* const tervik_honest_imports[] = {
    HONEST_IMPORTS(HONEST_ADDRESS_STDCALL, HONEST_ADDRESS_CDECL)};
