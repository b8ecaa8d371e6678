// The member chat sound queue over a loader whose runs the test lets end.
#include "code/scene/networkmenucs/memberchatsequeue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A loader that records each request and ends its run only when the test opens the gate.
class GatedLoader : public CNetworkSeLoadThread {
public:
    ~GatedLoader() override
    {
        gate = true;
        Join();
    }
    std::atomic<bool> gate{false};
    std::vector<int32_t> loadedIds;

    // Lets the running load end and waits for it.
    void Finish()
    {
        gate = true;
        Wait();
        gate = false;
    }

protected:
    int Run() override
    {
        loadedIds.push_back(CurrentRequest().number);
        while (!gate) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SetResult(1);
        return 1;
    }
};

TEST(MemberChatSeQueue, RequestsLoadOneAtATimeAndACompletionMovesTheScanStart)
{
    GatedLoader loader;
    CMemberChatSeQueue queue(loader);
    queue.Init();
    EXPECT_EQ(queue.GetSeLoaderStatus(), -256) << "no loader run yet";
    queue.Request(3, 1, 30);
    queue.Request(5, 2, 50);
    queue.Update();  // both take their request
    EXPECT_EQ(queue.slots[3].state, CMemberChatSeSlot::kWaitingForLoader);
    EXPECT_EQ(queue.slots[5].state, CMemberChatSeSlot::kWaitingForLoader);
    queue.Update();  // slot 3 comes first in the scan and starts the loader; slot 5 waits
    EXPECT_EQ(queue.slots[3].state, CMemberChatSeSlot::kLoading);
    EXPECT_EQ(queue.slots[5].state, CMemberChatSeSlot::kWaitingForLoader);
    EXPECT_EQ(queue.GetSeLoaderStatus(), 1);
    for (int i = 0; i < 3; ++i) queue.Update();
    EXPECT_EQ(queue.slots[5].state, CMemberChatSeSlot::kWaitingForLoader) << "the loader is busy";
    EXPECT_EQ(queue.cursor, 0);

    loader.Finish();
    queue.Update();  // slot 3 completes; the step ends there
    EXPECT_EQ(queue.slots[3].state, CMemberChatSeSlot::kPlayed);
    EXPECT_EQ(queue.slots[5].state, CMemberChatSeSlot::kWaitingForLoader);
    EXPECT_EQ(queue.cursor, 4) << "the next scan starts after the slot that completed";
    queue.Update();  // from slot 4: slot 5 starts its load, slot 3 waits for requests again
    EXPECT_EQ(queue.slots[5].state, CMemberChatSeSlot::kLoading);
    EXPECT_EQ(queue.slots[3].state, CMemberChatSeSlot::kWaitingForRequest);
    EXPECT_EQ(queue.cursor, 0);
    loader.Finish();
    queue.Update();
    EXPECT_EQ(queue.slots[5].state, CMemberChatSeSlot::kPlayed);
    EXPECT_EQ(loader.loadedIds, (std::vector<int32_t>{30, 50}));
}

TEST(MemberChatSeQueue, RowsAndListsOutsideTheRoomAreIgnoredAndAResetQueueKeepsItsRequests)
{
    GatedLoader loader;
    CMemberChatSeQueue queue(loader);
    queue.Init();
    struct Case {
        int32_t slot, list;
    };
    for (const Case c : {Case{9, 0}, Case{-1, 0}, Case{0, 32}, Case{0, -1}}) {
        queue.Request(c.slot, c.list, 7);
        for (const CMemberChatSeSlot& s : queue.slots) EXPECT_EQ(s.pending.flag, 0) << c.slot << " " << c.list;
    }
    // A request posted while the queue is reset waits until Init.
    queue.Reset();
    queue.Request(8, 31, 7);
    queue.Update();
    EXPECT_EQ(queue.slots[8].state, CMemberChatSeSlot::kOff);
    EXPECT_EQ(queue.slots[8].pending.flag, 1);
}

}  // namespace
