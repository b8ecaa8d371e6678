/*
 * Drives the request lifecycle with a fake request whose worker waits on a gate. A closed gate
 * holds the worker in place, so states during a run can be checked without racing its end; an open
 * gate lets it finish at once. The remaining tests cover the error code mapping, which needs no
 * worker, and the request set's handling of its entries.
 */
#include "platform/storefront/npwebapi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A request whose work waits on a gate the test opens, then stores a result.
class GatedRequest : public CNpCppWebApiBase {
public:
    explicit GatedRequest(std::shared_ptr<std::atomic<bool>> gate, bool prepareOk = true)
        : gate_(std::move(gate)), prepareOk_(prepareOk) {}
    // The worker uses gate_ and the virtual Execute of this class, so it has to end before these
    // fields are destroyed; the base destructor would join too late.
    ~GatedRequest() override { StopWorker(); }

    std::atomic<int> executed{0};
    std::atomic<bool> leftWait{false};
    int32_t finalResult = 7;

protected:
    bool Prepare() override {
        // Refuses while a response is held, which makes a second Start fail until Finish has
        // released it.
        if (!prepareOk_ || response_) return false;
        response_ = std::make_unique<char>(0);
        return true;
    }
    void ReleaseResponse() override { response_.reset(); }
    int Execute() override {
        ++executed;
        // A cancelled wait stores nothing, so the -2 set by Abort stays.
        if (WaitUntil([this] { return gate_->load(); })) SetResult(finalResult);
        leftWait = true;
        return 0;
    }

private:
    std::shared_ptr<std::atomic<bool>> gate_;
    bool prepareOk_;
    std::unique_ptr<char> response_;
};

void WaitForEnd(CNpCppWebApiBase& r) {
    // Gives up after 500 steps of 2 ms, about a second, so a stuck worker fails the checks that
    // follow instead of hanging here.
    for (int i = 0; i < 500 && r.Poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(NpWebApi, ErrorMappingTable) {
    struct Case {
        int64_t code;
        int32_t result;
        bool mapped;
    };
    const Case cases[] = {
        {0x82230402, 1, true},     {0x8222F404, 2, true},        {0x8222F407, 3, true},
        {0x82221402, -9984, true}, {0x82221430, -9985, true},    {0x82221429, -9986, true},
        {0x82221407, -9987, true}, {0x8222100D, -9988, true},    {0x8222109D, -9989, true},
        {0x8222A09D, -9989, true}, {0x8222F09D, -9989, true},    {0x8223009D, -9989, true},
        {-3, -2, true},            {-2, -2, true},               {-1, -5, false},
        {0, -5, false},            {1, -5, false},               {0x8222F402, -5, false},
        {0x8055070E, -5, false},   {int32_t(0x8222109Du), -9989, true},
    };
    // Never started: the mapping only writes the result. The default -5 is no row's result, so it
    // shows that nothing matched.
    GatedRequest r(std::make_shared<std::atomic<bool>>(true));
    for (const Case& c : cases) {
        EXPECT_EQ(r.SetResultFromError(c.code, -5), c.mapped) << std::hex << c.code;
        EXPECT_EQ(r.Result(), c.result) << std::hex << c.code;
    }
}

TEST(NpWebApi, LostConnectionReportsToTheHub) {
    int reports = 0;
    NpWebApiSetConnectionLostHandler([&] { ++reports; });
    GatedRequest r(std::make_shared<std::atomic<bool>>(true));
    EXPECT_TRUE(r.SetResultFromError(-4, 0));
    EXPECT_EQ(r.Result(), -9990);
    EXPECT_EQ(reports, 1);
    // The handler holds a reference to the local counter and is stored globally, so it is removed
    // before the counter goes away.
    NpWebApiSetConnectionLostHandler(nullptr);
}

TEST(NpWebApi, StartRefusalsAndNoThread) {
    auto gate = std::make_shared<std::atomic<bool>>(true);
    GatedRequest none(gate);
    EXPECT_FALSE(none.Poll());
    EXPECT_FALSE(none.Start(0));
    EXPECT_EQ(none.Result(), kNpResultNotStarted);
    GatedRequest refused(gate, false);
    EXPECT_FALSE(refused.Start(1));
    EXPECT_EQ(refused.Result(), kNpResultNotStarted);
    EXPECT_FALSE(refused.Poll());
    // Parameter 0 is refused before Prepare and the other request by Prepare itself; neither
    // reaches Execute.
    EXPECT_EQ(none.executed + refused.executed, 0);
}

TEST(NpWebApi, RunsOnceFinishesAndIsReused) {
    auto gate = std::make_shared<std::atomic<bool>>(false);
    GatedRequest r(gate);
    ASSERT_TRUE(r.Start(42));
    EXPECT_TRUE(r.Poll());
    EXPECT_EQ(r.Result(), kNpResultRunning);
    // A second start before Finish is refused by the response still held.
    EXPECT_FALSE(r.Start(42));
    // The refusal overwrites the -1 of the run in progress, but the first worker goes on and
    // stores 7 once the gate opens.
    EXPECT_EQ(r.Result(), kNpResultNotStarted);
    *gate = true;
    WaitForEnd(r);
    EXPECT_FALSE(r.Poll());
    EXPECT_EQ(r.Result(), 7);
    EXPECT_EQ(r.Parameter(), 42u);
    r.Finish();
    EXPECT_EQ(r.Result(), kNpResultRunning);
    EXPECT_EQ(r.Parameter(), 0u);
    // Finish left the ended thread unjoined; this Start joins it before launching the next. The
    // gate is still open, so the second run ends without waiting.
    ASSERT_TRUE(r.Start(43));
    WaitForEnd(r);
    EXPECT_EQ(r.Result(), 7);
    // Two runs, since the refused start launched no worker.
    EXPECT_EQ(r.executed, 2);
}

TEST(NpWebApi, AbortAndDeleteWhileTheWorkerWaits) {
    auto gate = std::make_shared<std::atomic<bool>>(false);
    auto r = std::make_unique<GatedRequest>(gate);
    ASSERT_TRUE(r->Start(1));
    // Gives the worker time to enter its wait, which checks for a cancel every 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r->Abort();
    EXPECT_FALSE(r->Poll());
    EXPECT_EQ(r->Result(), kNpResultAborted);
    // Finish and delete: the cancel ends the worker's wait, so nothing runs on a freed request.
    r->Finish();
    // The gate never opens, so only the cancel can end the wait; without it the join in the
    // destructor would hang.
    r.reset();
    SUCCEED();

    // Abort after the worker finished still leaves -2.
    GatedRequest done(std::make_shared<std::atomic<bool>>(true));
    ASSERT_TRUE(done.Start(1));
    WaitForEnd(done);
    done.Abort();
    EXPECT_EQ(done.Result(), kNpResultAborted);
}

TEST(NpWebApi, RequestSetEntries) {
    auto gate = std::make_shared<std::atomic<bool>>(true);
    CNpWebApiRequestSet set;
    set.Reset(9);
    // Set after Reset, which zeroes it, and before Create, which copies it into the request.
    set.ownerTag = 5;
    EXPECT_EQ(set.GetResult(2), kNpResultRunning);
    EXPECT_FALSE(set.Start(2));
    EXPECT_FALSE(set.Poll(2));
    auto make = [&] { return new GatedRequest(gate); };
    EXPECT_EQ(set.Create(2, 3, make), 0);
    // The entry keeps its first request, so the kind below is still 3 and not 4.
    EXPECT_EQ(set.Create(2, 4, make), CNpWebApiRequestSet::kOccupied);
    EXPECT_EQ(set.GetKind(2), 3);
    ASSERT_NE(set.GetRequest(2), nullptr);
    EXPECT_EQ(set.GetRequest(2)->ownerTag, 5);
    ASSERT_TRUE(set.Start(2));
    EXPECT_EQ(set.GetRequest(2)->Parameter(), 9u);
    while (set.Poll(2)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(set.GetResult(2), 7);
    set.Release(2);
    EXPECT_EQ(set.GetRequest(2), nullptr);
    EXPECT_EQ(set.GetKind(2), 0);
    // Release emptied the entry, so the index can be used again. This request is never started;
    // ReleaseAll must cope with one that has no worker.
    EXPECT_EQ(set.Create(2, 3, make), 0);
    set.ReleaseAll();
    EXPECT_EQ(set.parameter, 0u);
    EXPECT_EQ(set.GetRequest(2), nullptr);
}

}  // namespace
