// A program's end waits for a thread that has not started yet, and only for it.
#include "tests/wine/StartingThreads.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

struct Events {
    HANDLE ran = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Events() = default;
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;
    ~Events() {
        CloseHandle(ran);
        CloseHandle(quit);
    }
};

DWORD WINAPI RunUntilQuit(void* param) {
    const Events& events = *static_cast<const Events*>(param);
    SetEvent(events.ran);
    WaitForSingleObject(events.quit, INFINITE);
    return 0;
}

TEST(StartingThreads, TheEndWaitsForAThreadUntilItHasStarted) {
    Events events;
    // Suspended: created and listed, but its start-up not run until resumed,
    // however long a look takes. A look of no time then has no window load
    // could close.
    HANDLE thread = CreateThread(nullptr, 0, RunUntilQuit, &events, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(standin::AwaitThreadsStarted(0)) << "a thread not yet started counted as started";

    // Once its body has run, the loader has told of its start: the wait that
    // follows ends whatever the load, and its time only bounds a fault.
    ResumeThread(thread);
    ASSERT_EQ(WaitForSingleObject(events.ran, 60000), WAIT_OBJECT_0);
    EXPECT_TRUE(standin::AwaitThreadsStarted(60000)) << "a running thread not counted as started";

    SetEvent(events.quit);
    EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_TRUE(standin::AwaitThreadsStarted(60000)) << "a thread that has ended still waited for";
}

} // namespace
