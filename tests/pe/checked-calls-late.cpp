// A library's late binding: the function is found at its first call and kept
// in a pointer in .data, through which every call goes.
#include <windows.h>

using Length = int(WINAPI*)(const char*);
static Length length;

extern "C" __declspec(dllexport) int lateLength(const char* text) {
    if (!length)
        length = reinterpret_cast<Length>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "lstrlenA")));
    return length(text);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
