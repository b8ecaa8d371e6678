/*
 * Exercises the account cache, the reading of the local user and the job record against an
 * in-process storefront hub. A HubUser supplies the client, and its clock decides the times the
 * cache stores. The cache tests call Clear before they touch or insert anything, so their
 * expectations start from an empty table. The job test needs no hub: it drives the records by
 * calling Step until a worker ends.
 */
#include "platform/storefront/accountcache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// Members are built in this order and destroyed in reverse, so the binding ends before the context
// it refers to, and the hub outlives the client it handed out.
struct HubUser {
    HubUser() : hub(Options()), binding(context) { context.client = hub.Connect("local"); }
    static host::store::HubOptions Options()
    {
        host::store::HubOptions o;
        o.serverTimeBase = 1000;
        o.country = "jp";
        return o;
    }
    host::store::Hub hub;
    OnlineContext context;
    OnlineContextBinding binding;
};

}  // namespace

TEST(AccountCache, FullTableReusesTheOldestTouched)
{
    HubUser user;
    CAccountCache& cache = GetAccountCache();
    cache.Clear();
    // Touch 128 accounts a second apart; account 60 is touched first.
    std::vector<uint64_t> order;
    order.push_back(60);
    for (uint64_t id = 1; id <= 128; ++id) {
        // Account 60 is already at the front, so skipping it here keeps the total at 128 touches,
        // each account once.
        if (id != 60) order.push_back(id);
    }
    for (uint64_t id : order) {
        cache.Touch(id);
        // Without this step the touches would share one time and no entry would be the oldest.
        user.hub.AdvanceMs(1000);
    }
    EXPECT_FALSE(cache.Insert(5));  // already cached: nothing changes
    EXPECT_TRUE(cache.Insert(1000));
    int index = 0;
    EXPECT_FALSE(cache.Find(60, &index));
    EXPECT_TRUE(cache.Find(1000, &index));
    EXPECT_EQ(cache.Entry(index).status, 1);
    // Account 61 was touched later than 60, so it must survive the insert that pushed 60 out.
    EXPECT_TRUE(cache.Find(61, &index));
}

TEST(AccountCache, EntriesTouchAndStatus)
{
    HubUser user;
    CAccountCache& cache = GetAccountCache();
    cache.Clear();
    EXPECT_EQ(cache.SortKind(), 5);
    cache.Touch(0);
    CNpOnlineId online;
    online.Set("someone");
    cache.SetEntry(0, online, 10);
    int index = 0;
    // Id 0 may be absent or present with status 0; either way neither Touch nor SetEntry may have
    // made it a live entry.
    EXPECT_FALSE(cache.Find(0, &index) && cache.Entry(index).status != 0);

    RegisterUserNetInfo(SetAccountIdRecord(42, 0), online);
    ASSERT_TRUE(cache.Find(42, &index));
    CAccountCacheEntry entry = cache.Entry(index);
    EXPECT_EQ(entry.status, 2);
    EXPECT_EQ(entry.lifetime, 14400LL * 1000000);
    // The hub clock starts at 1000 and this test does not advance it.
    EXPECT_EQ(entry.dataTime.utcSeconds, 1000);
    EXPECT_EQ(entry.onlineId.Text(), "someone");
    EXPECT_STREQ(entry.account.text, "42");
    cache.MarkNotFound(42);
    ASSERT_TRUE(cache.Find(42, &index));
    EXPECT_EQ(cache.Entry(index).status, 3);

    // Sorting by status puts status 1 first.
    cache.Insert(7);
    cache.SortBy(3);
    EXPECT_EQ(cache.Entry(0).status, 1);
    cache.SortBy(9);  // unknown kinds do nothing
    // The refused kind 9 leaves the kind set by SortBy(3) in place.
    EXPECT_EQ(cache.SortKind(), 3);
}

TEST(LocalUser, IdNameAndRegion)
{
    HubUser user;
    CNpUserInfo info;
    ReadLocalUser(&info);
    EXPECT_EQ(info.account.id, user.context.client->GetSteamID());
    EXPECT_EQ(info.account.word, 4);
    EXPECT_EQ(info.onlineId.Text(), "local");
    ReadRegionCode(&info);
    EXPECT_EQ(info.regionCode, ('J' << 8) | 'P');
    // The filler shows that two characters are written and no terminator follows them.
    char region[4] = {'#', '#', '#', '#'};
    GetRegionText(region);
    EXPECT_EQ(std::string(region, 4), "JP##");
}

TEST(NpJob, MissingParametersFailAndACountdownTimesOut)
{
    CNpJobRecord job;
    // Begin answers true even for a job without parameters; the failure is read from the state and
    // the error.
    EXPECT_TRUE(job.Begin());
    EXPECT_EQ(job.State(), CNpJobRecord::kFailed);
    EXPECT_EQ(job.Error(), -1000);

    CNpJobRecord slow;
    int a = 0, b = 0, c = 0;
    slow.SetUser(1);
    slow.SetParameters(&a, &b);
    slow.SetThirdParameter(&c);
    ASSERT_TRUE(slow.Begin());
    ASSERT_EQ(slow.State(), CNpJobRecord::kRunning);
    std::atomic<bool> release{false};
    // The worker is held until release is set, so the steps below meet a running job however fast
    // the machine is.
    slow.StartWorker([&](CNpJobRecord&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    slow.SetCountdown(3);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(slow.Step());
    // Five steps use up the countdown of 3, which records the error but leaves the job running
    // until its worker ends.
    EXPECT_EQ(slow.Error(), -994);
    EXPECT_EQ(slow.State(), CNpJobRecord::kRunning);
    release = true;
    while (slow.State() == CNpJobRecord::kRunning) slow.Step();
    EXPECT_EQ(slow.State(), CNpJobRecord::kFailed);
    EXPECT_TRUE(slow.Finished());
    EXPECT_EQ(slow.JobWord(0), -1);
    EXPECT_FALSE(slow.Step());

    CNpJobRecord quick;
    quick.SetUser(1);
    quick.SetParameters(&a, &b);
    quick.SetThirdParameter(&c);
    quick.Begin();
    quick.StartWorker([](CNpJobRecord&) {});
    while (quick.State() == CNpJobRecord::kRunning) quick.Step();
    EXPECT_EQ(quick.State(), CNpJobRecord::kDone);
    quick.ResetAll();
    EXPECT_EQ(quick.State(), CNpJobRecord::kIdle);
}
