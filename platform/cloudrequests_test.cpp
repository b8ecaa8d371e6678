/*
 * Runs the set and get requests end to end against an in-process storefront hub. The fixture swaps
 * the global client for one connected to that hub, and each request is started, polled to its end
 * and finished before it is used again.
 */
#include "platform/cloudrequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/storefront.h"
#include "host/storefront_hub.h"
#include "platform/onlinecontext.h"

namespace {

// The requests' workers reach the storefront through the program's own context here.
struct CloudRequestFixture : ::testing::Test {
    CloudRequestFixture() {
        saved = std::move(GetOnlineContext().client);
        GetOnlineContext().client = hub.Connect("alice");
        ResetCloudSlots();
    }
    // Runs before the members are destroyed, so the hub's client is gone while the hub still
    // exists.
    ~CloudRequestFixture() override { GetOnlineContext().client = std::move(saved); }
    host::store::Hub hub;
    std::unique_ptr<host::store::Client> saved;
};

void RunToEnd(CNpCppWebApiBase& r) {
    ASSERT_TRUE(r.Start(1));
    // Waits at most 500 polls of 2 ms, about one second, so a stuck worker fails the test's
    // expectations and does not loop forever.
    for (int i = 0; i < 500 && r.Poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(CloudRequestFixture, SetThenGetVariables) {
    CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser set;
    set.SetCount(2);
    // Entry 1 keeps id -1 and must be skipped.
    set.SetEntry(0, 2, 10);
    RunToEnd(set);
    EXPECT_EQ(set.Result(), kNpResultSuccess);
    set.Finish();

    // Only variable 2 exists: its entry is filled, the others stay absent.
    CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser get;
    get.SetIds({1, 2, 3});
    RunToEnd(get);
    ASSERT_EQ(get.Result(), kNpResultSuccess);
    ASSERT_EQ(get.Entries().size(), 3u);
    EXPECT_FALSE(get.Entries()[0].present);
    EXPECT_TRUE(get.Entries()[1].present);
    EXPECT_EQ(get.Entries()[1].value, 10);
    EXPECT_FALSE(get.Entries()[2].present);
    get.Finish();

    // With the cloud off, the same get object must start again after Finish and report the
    // failure.
    hub.SetCloudEnabled(false);
    RunToEnd(get);
    EXPECT_EQ(get.Result(), kNpResultNoJobSlot);
    get.Finish();

    CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser empty;
    EXPECT_FALSE(empty.Start(1));
    EXPECT_EQ(empty.Result(), kNpResultNotStarted);
}

}  // namespace
