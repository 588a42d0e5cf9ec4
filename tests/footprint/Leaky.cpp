// The floor with a leak on every load: one TLS slot, one event handle and a
// heap block, never given back. Shows the footprint check can fail.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        TlsAlloc();
        CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HeapAlloc(GetProcessHeap(), 0, 256);
    }
    return TRUE;
}
