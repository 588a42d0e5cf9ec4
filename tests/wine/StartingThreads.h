// Wine (8 and 10 alike) ends a process with SIGSEGV, now and then, when the
// process ends while one of its threads is still starting: the thread takes
// the signal that stops it before Wine has made ready to handle one.
// GoogleTest starts a thread beside every test program's main thread, the
// host program its watchdog; a program that ends a few milliseconds later
// loses the race. So every Wine program of ours, as it ends, first waits until
// each of its threads has started (StartingThreads.cpp, linked into each of
// them); one that may end abruptly (a crash, a fast fail) waits right after it
// starts one.
#pragma once

#include <windows.h>

namespace standin {

// Whether every thread of this process had run its start-up within the time;
// false at once if the threads cannot be listed.
bool AwaitThreadsStarted(DWORD milliseconds);

} // namespace standin
