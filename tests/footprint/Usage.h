// What a process has in use, read the ways that work under Wine (where
// GetProcessHandleCount and the memory counters read 0), and the clock.
#pragma once

#include <windows.h>

#include <vector>

namespace footprint {

struct Usage {
    DWORD tlsFree = 0;
    double heap = 0; // bytes in use over every process heap
    double handle = 0;
};

// Free TLS slots, by taking them all and giving them back: one returned index
// misleads, as the lowest free one is handed out.
DWORD FreeTlsSlots();
double HeapInUse();
double FreshHandle();
Usage Measure();

// Totals over a number of runs.
struct Cost {
    int runs = 0;
    double tls = 0, handles = 0, heap = 0;
};

Cost Between(const Usage& before, const Usage& after, int runs);
double Per(double total, int runs);

LONGLONG Now();
double Median(std::vector<double> values);

} // namespace footprint
