#include "tests/wine/StartingThreads.h"

#include <tlhelp32.h>

#include <cstdio>

namespace {

// The threads that have run their start-up and not yet ended: the main
// thread, and each the loader has announced to this program since.
volatile LONG g_started = 1;

void NTAPI OnThread(void*, DWORD reason, void*) {
    if (reason == DLL_THREAD_ATTACH)
        InterlockedIncrement(&g_started);
    else if (reason == DLL_THREAD_DETACH)
        InterlockedDecrement(&g_started);
}

// The loader runs every callback the C run-time's TLS directory lists
// between .CRT$XLA and .CRT$XLZ, in each new thread once it has started.
extern "C" __attribute__((section(".CRT$XLS"), used))
const PIMAGE_TLS_CALLBACK standin_thread_started = OnThread;

LONG ThreadsListed() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    LONG count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

// Run as the program ends, after main has returned.
struct AtEnd {
    AtEnd(const AtEnd&) = delete;
    AtEnd& operator=(const AtEnd&) = delete;
    AtEnd() = default;
    ~AtEnd() {
        if (!standin::AwaitThreadsStarted(10000))
            std::fputs("at its end, a thread of this program was still starting after 10 s, "
                       "or its threads could not be listed\n",
                       stderr);
    }
} g_atEnd;

} // namespace

namespace standin {

bool AwaitThreadsStarted(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        const LONG listed = ThreadsListed();
        if (listed >= 0 && listed <= g_started)
            return true;
        if (listed < 0 || GetTickCount() - start >= milliseconds)
            return false;
        Sleep(1);
    }
}

} // namespace standin
