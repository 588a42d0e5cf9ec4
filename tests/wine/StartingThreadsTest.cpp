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
    // Suspended: created and listed, but its start-up not yet run.
    HANDLE thread = CreateThread(nullptr, 0, RunUntilQuit, &events, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(standin::AwaitThreadsStarted(300))
        << "a thread not yet started counted as started";

    ResumeThread(thread);
    EXPECT_TRUE(standin::AwaitThreadsStarted(5000)) << "a running thread not counted as started";
    EXPECT_EQ(WaitForSingleObject(events.ran, 0), WAIT_OBJECT_0);

    SetEvent(events.quit);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_TRUE(standin::AwaitThreadsStarted(5000)) << "a thread that has ended still waited for";
}

} // namespace
