#include "platform/storefront/threadholder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/storefront/mutexholder.h"

TEST(ThreadHolder, EndsOnceAndWaits)
{
    CThreadHolder holder;
    holder.detached = 0;
    std::atomic<int> runs{0};
    holder.Start([&] { ++runs; });
    holder.End();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(holder.done, 1);
    holder.End();  // nothing the second time
    int called = 0;
    holder.SetEndCallback([&](uintptr_t user) { called += int(user); }, 3);
    holder.Start([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    holder.detached = 1;
    holder.End();
    EXPECT_EQ(called, 3);
    CMutexHolder mutex;
    EXPECT_FALSE(mutex.Lock());
    EXPECT_TRUE(mutex.Create());
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Unlock());
    mutex.Destroy();
    mutex.Destroy();
}
