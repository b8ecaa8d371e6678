#include "platform/system/plx_lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SpinLock, KeepsCriticalSectionsApart)
{
    plx::SpinLock lock;
    plx::LockObject& object = lock;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                object.Lock();
                ++counter;
                object.Unlock();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 80000);
    plx::GetGlobalSpinLock().Lock();
    plx::GetGlobalSpinLock().Unlock();
}

}  // namespace

#include "platform/system/namedmutex.h"

namespace {

TEST(CNamedMutex, EachHolderNamesItsOwnMutex)
{
    CNamedMutex first;
    CNamedMutex second;
    first.Create();
    second.Create();
    ASSERT_NE(first.Handle(), nullptr);
    first.Lock();
    // Another holder's mutex is free while the first is held.
    bool secondTaken = false;
    std::thread other([&] {
        second.Lock();
        secondTaken = true;
        second.Unlock();
    });
    other.join();
    EXPECT_TRUE(secondTaken);
    first.Unlock();
    first.Close();
    first.Close();
    second.Close();
}

}  // namespace
