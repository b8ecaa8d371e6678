/*
 * Checks named mutexes and thread handles, with a second thread where ownership or a time-out must
 * be seen from outside. The mutex test takes one name through its whole life: opened twice, taken,
 * contended, released and closed. The thread test holds a worker in a loop, so that its running
 * and ended states can both be observed.
 */
#include "host/sync.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/thread.h"

namespace {

TEST(NamedMutex, SameNameOpensTheSameMutex)
{
    bool existed = true;
    host::Mutex* first = host::CreateMutex("0x1234", false, &existed);
    EXPECT_FALSE(existed);
    host::Mutex* second = host::CreateMutex("0x1234", true, &existed);
    EXPECT_TRUE(existed);

    ASSERT_EQ(host::WaitForMutex(first, host::INFINITE), host::WAIT_OBJECT_0);
    // Both handles share one state, so this second wait brings depth to 2.
    EXPECT_EQ(host::WaitForMutex(second, 0), host::WAIT_OBJECT_0);  // re-entrant for its owner
    uint32_t otherResult = 0;
    bool otherRelease = true;
    std::thread other([&] {
        // The time-out must be finite: the main thread keeps the mutex until after the join, so an
        // unlimited wait would hang the test.
        otherResult = host::WaitForMutex(second, 10);
        otherRelease = host::ReleaseMutex(second);
    });
    other.join();
    EXPECT_EQ(otherResult, host::WAIT_TIMEOUT);
    EXPECT_FALSE(otherRelease);  // not the owner
    EXPECT_TRUE(host::ReleaseMutex(first));
    EXPECT_TRUE(host::ReleaseMutex(first));
    // Two waits were matched by two releases, so the third finds depth 0.
    EXPECT_FALSE(host::ReleaseMutex(first));

    host::CloseMutex(first);
    host::CloseMutex(second);
    host::Mutex* fresh = host::CreateMutex("0x1234", false, &existed);
    EXPECT_FALSE(existed);  // the name left the registry with its last handle
    host::CloseMutex(fresh);
}

TEST(Thread, WaitTimesOutWhileRunningAndReportsTheExitCode)
{
    // Static because the routine is a plain function pointer, and a lambda that captures does not
    // convert to one.
    static std::atomic<bool> release{false};
    // Set again here so that a repeated run in the same process also starts with the worker held.
    release = false;
    host::Thread* thread = host::CreateThread(
        [](void*) -> uint32_t {
            while (!release.load()) {
            }
            return 9;
        },
        nullptr, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(host::WaitForThread(thread, 5), host::WAIT_TIMEOUT);
    uint32_t code = 0;
    EXPECT_FALSE(host::GetThreadExitCode(thread, &code));
    release = true;
    EXPECT_EQ(host::WaitForThread(thread, host::INFINITE), host::WAIT_OBJECT_0);
    EXPECT_TRUE(host::GetThreadExitCode(thread, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_TRUE(host::CloseThread(thread));
    EXPECT_EQ(host::WaitForThread(nullptr, 0), host::WAIT_FAILED);
}

}  // namespace
