/*
 * Measures what the process holds as plain numbers, so that two snapshots can be subtracted.
 * Measure takes the TLS, heap and handle readings in a fixed order, Between turns two of them into
 * totals for a number of runs, and Per brings a total down to one run. Now and Median serve
 * timings.
 */
#include "tests/footprint/Usage.h"

#include <algorithm>
#include <cstdint>

namespace footprint {

DWORD FreeTlsSlots() {
    static DWORD taken[4096];
    DWORD count = 0;
    for (DWORD slot; count < 4096 && (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        taken[count++] = slot;
    for (DWORD i = 0; i < count; ++i)
        TlsFree(taken[i]);
    return count;
}

double HeapInUse() {
    HANDLE heaps[256];
    const DWORD count = std::min<DWORD>(GetProcessHeaps(256, heaps), 256);
    double total = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry;
        // A null lpData makes HeapWalk start at the heap's first block.
        entry.lpData = nullptr;
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

// Handles are numbered from the lowest free one, four apart.
double FreshHandle() {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(event);
    // Handle 28 gives 7, so one leaked handle moves the reading by one.
    return static_cast<double>(reinterpret_cast<uintptr_t>(event)) / 4;
}

Usage Measure() {
    Usage u;
    u.tlsFree = FreeTlsSlots(); // first: its own bookkeeping must not count as heap
    u.heap = HeapInUse();
    u.handle = FreshHandle();
    return u;
}

Cost Between(const Usage& before, const Usage& after, int runs) {
    Cost c;
    c.runs = runs;
    // Subtracted the other way round, as a leak lowers the free slots: 1000 before and 990 after
    // cost 10.
    c.tls = static_cast<double>(before.tlsFree) - after.tlsFree;
    c.handles = after.handle - before.handle;
    c.heap = after.heap - before.heap;
    return c;
}

double Per(double total, int runs) {
    return runs > 0 ? total / runs : 0;
}

LONGLONG Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace footprint
