// Calls through a pointer the caller hands over, in a DLL built with Control
// Flow Guard: clang checks each, but for the one in a function that opts out
// (UNCHECKED), as code marked so, or written in assembly, does.
#include <windows.h>

#include <cstdint>

extern "C" std::uintptr_t __stack_chk_guard = 0xBB40E64E;

using Callback = int (*)(int);

extern "C" __declspec(dllexport) int checkedCall(Callback callback, int value) {
    return callback(value) + static_cast<int>(GetTickCount());
}

#ifdef UNCHECKED
extern "C" __declspec(dllexport) __declspec(guard(nocf)) int uncheckedCall(Callback callback,
                                                                           int value) {
    return callback(value);
}
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
