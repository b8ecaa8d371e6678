#include "network/profile/cloudstorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "network/profile/networkprofile.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/onlinecontext.h"

namespace {

struct CloudStorageTest : ::testing::Test {
    CloudStorageTest()
    {
        context.client = hub.Connect("me");
        SetCloudStorageStartUser(1);
        ResetCloudStorage();
        GetLocalProfile().Clear();
    }
    ~CloudStorageTest() override
    {
        ResetCloudStorage();
        GetLocalProfile().Clear();
    }
    int32_t Wait(int32_t slot = 0)
    {
        for (int i = 0; i < 2000 && PollCloudStorageRequest(slot); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return GetCloudSlotResult(slot);
    }
    host::store::Hub hub;
    OnlineContext context;
    OnlineContextBinding binding{context};
};

TEST_F(CloudStorageTest, ProfileGoesUpAndComesBackEqual)
{
    // Nothing stored yet: the download finds no file and the profile has no cloud file; no
    // account is named, so the account cache learns nobody.
    GetAccountCache().Clear();
    ASSERT_TRUE(RequestProfileDownload());
    ASSERT_EQ(Wait(), 0);
    EXPECT_EQ(IsDownloadPresent(), 0);
    int cached = -1;
    EXPECT_FALSE(GetAccountCache().Find(context.client->GetSteamID(), &cached));
    GetLocalProfile().stored.rank = 4;
    EXPECT_FALSE(LoadDownloadedProfile());
    EXPECT_EQ(GetLocalProfile().stored.rank, 0);

    CNetworkPlayerProfile& local = GetLocalProfile();
    local.stored.rank = 6;
    local.stored.rankPoints = -40;
    local.entry.charaIndex = 9;
    ASSERT_TRUE(UploadProfileToCloud(2));
    ASSERT_EQ(Wait(2), 0);
    std::vector<uint8_t> sent(CNetworkPlayerProfile::kCloudBufferBytes);
    local.Serialize(sent.data());

    local.Clear();
    ASSERT_TRUE(RequestProfileDownload());
    ASSERT_EQ(Wait(), 0);
    ASSERT_EQ(IsDownloadPresent(), 1);
    ASSERT_EQ(GetDownloadedSize(), sent.size());
    ASSERT_TRUE(LoadDownloadedProfile());
    std::vector<uint8_t> back(sent.size());
    local.Serialize(back.data());
    EXPECT_EQ(back, sent);
    EXPECT_EQ(local.stored.rank, 6);

    CNetworkPlayerProfile other;
    ASSERT_TRUE(LoadDownloadedProfileInto(other));
    EXPECT_EQ(other.stored.rankPoints, -40);

    // Small data: a copy longer than the data copies only the data.
    const uint8_t small[3] = {7, 8, 9};
    ASSERT_TRUE(UploadData(1, small, sizeof small));
    ASSERT_EQ(Wait(), 0);
    CNpAccountId me;
    me.valid = 1;
    me.id = context.client->GetSteamID();
    ASSERT_TRUE(RequestSmallDataDownload(me, 0));
    ASSERT_EQ(Wait(), 0);
    ASSERT_EQ(GetDownloadedSize(), 3u);
    // The file found names its owner: the account cache keeps it for four hours.
    ASSERT_TRUE(GetAccountCache().Find(me.id, &cached));
    EXPECT_EQ(GetAccountCache().Entry(cached).status, 2);
    EXPECT_EQ(GetAccountCache().Entry(cached).lifetime, int64_t(14400) * 1000000);
    uint8_t copy[8] = {};
    ASSERT_TRUE(CopyDownloadedData(copy, sizeof copy));
    EXPECT_EQ(copy[2], 9);
    EXPECT_EQ(copy[3], 0);
    // A small-data kind outside 0-4 names no data: the request does not start.
    EXPECT_FALSE(RequestSmallDataDownload(me, 5));
    EXPECT_EQ(GetCloudSlotResult(0), -10000);
    EXPECT_EQ(IsDownloadPresent(), -1);
}

TEST_F(CloudStorageTest, CountersReachTheCloudAndSaturate)
{
    CNetworkPlayerProfile& local = GetLocalProfile();
    local.matchCount = std::numeric_limits<int64_t>::max();
    local.disconnectCount = 4;
    ASSERT_TRUE(CountDisconnectedMatch());
    ASSERT_EQ(Wait(), 0);
    EXPECT_EQ(local.matchCount, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(local.disconnectCount, 5);

    EXPECT_EQ(AreCloudCountersPresent(), -1);
    local.matchCount = local.disconnectCount = 0;
    ASSERT_TRUE(RequestCloudVariables());
    ASSERT_EQ(Wait(), 0);
    EXPECT_EQ(AreCloudCountersPresent(), 1);
    int64_t counters[2];
    EXPECT_EQ(GetCloudCounters(counters), 1);
    EXPECT_EQ(counters[0], 5);
    EXPECT_EQ(counters[1], std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(ApplyCloudVariablesToProfile());
    EXPECT_EQ(local.disconnectCount, 5);

    // A reset marker of 1: the counters are still copied, the answer is false.
    ASSERT_TRUE(MarkCloudReset());
    ASSERT_EQ(Wait(), 0);
    ASSERT_TRUE(RequestCloudVariables());
    ASSERT_EQ(Wait(), 0);
    EXPECT_EQ(GetCloudVariable(0), 1);
    local.disconnectCount = 0;
    EXPECT_FALSE(ApplyCloudVariablesToProfile());
    EXPECT_EQ(local.disconnectCount, 5);

    // Cloud off: reading the variables fails and nothing is taken from it.
    hub.SetCloudEnabled(false);
    ASSERT_TRUE(RequestCloudVariables());
    EXPECT_EQ(Wait(), -9994);
    EXPECT_EQ(AreCloudCountersPresent(), -1);
    ReleaseCloudSlot(0);
    EXPECT_FALSE(IsCloudSlotIssued(0));
    EXPECT_EQ(GetCloudSlotResult(0), -9994);
}

}  // namespace
