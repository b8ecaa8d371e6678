/*
 * Takes one holder through its life: no routine, running, ended, closed. The thread spins until
 * g_release is set, which keeps the running state steady while it is checked.
 */
#include "librariesandsdks/dxtools/system/threadobject.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> g_runs{0};
std::atomic<bool> g_release{false};

uint32_t CountAndWait(void* parameter)
{
    ++g_runs;
    while (!g_release.load()) {
    }
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameter));
}

TEST(CThreadObject, StartsOnceAndReportsItsState)
{
    g_runs = 0;
    g_release = false;
    CThreadObject holder;
    EXPECT_EQ(holder.GetState(), -1);
    EXPECT_EQ(holder.Start(nullptr, nullptr), 0);  // no routine known

    ASSERT_EQ(holder.Start(CountAndWait, reinterpret_cast<void*>(uintptr_t{7})), 1);
    EXPECT_EQ(holder.GetState(), 1);
    EXPECT_EQ(holder.Start(CountAndWait, nullptr), 0);  // a second start while it runs
    holder.SetRoutine(nullptr);                          // ignored while a handle exists
    EXPECT_EQ(holder.routine, &CountAndWait);

    // Join waits without time-out, so the flag has to be set first or the test would hang.
    g_release = true;
    holder.Join();
    EXPECT_EQ(holder.GetState(), 0);
    EXPECT_EQ(g_runs.load(), 1);
    EXPECT_EQ(holder.Close(), 1);
    EXPECT_EQ(holder.handle, nullptr);
    EXPECT_EQ(holder.parameter, nullptr);
    // The first Close cleared the handle, so this one finds nothing to close.
    EXPECT_EQ(holder.Close(), 0);
}

}  // namespace
