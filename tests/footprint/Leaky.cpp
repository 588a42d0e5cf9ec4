// The floor with a leak on every load: one TLS slot, one event handle and a
// heap block, never given back. Shows the footprint check can fail.
#include <windows.h>

namespace {

// Built by the run-time on every load; the floor's DllMain stays the floor's.
struct Leak {
    Leak() {
        TlsAlloc();
        CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HeapAlloc(GetProcessHeap(), 0, 256);
    }
} g_leak;

} // namespace
