/*
 * Drives the slots and the request classes from end to end against a hub object that plays the
 * storefront. Requests step on their own workers while the test thread runs the users' callbacks,
 * so an answer arrives only when a test pumps. Typically one user records scores and another reads
 * them back through a second request. The slot table and the connection query are global, so the
 * fixture sets them up and takes them down around each test.
 */
#include "platform/cloud/leaderboards.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/cloud/cloudslots.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/storefront/storefront.h"

namespace {

// Users of one hub, each with its own online context; the test thread runs their callbacks.
struct LeaderboardFixture : ::testing::Test {
    LeaderboardFixture()
    {
        for (int i = 0; i < kUsers; ++i) contexts[i].client = hub.Connect(std::string("user") + char('a' + i));
        CreateSteamLeaderboards();
    }
    // The query is global and would end the next test's uploads if left in place. The pending
    // calls are cancelled here while hub and contexts still exist, since members are destroyed
    // after this body.
    ~LeaderboardFixture() override
    {
        SetLeaderboardConnectionLostQuery(nullptr);
        DestroySteamLeaderboards();
    }
    host::store::StoreId Id(int user) { return contexts[user].client->GetSteamID(); }
    void Pump()
    {
        for (auto& c : contexts) c.client->RunCallbacks();
    }
    // Starts the request as `user` and runs every user's callbacks until it ends.
    void Run(int user, CNpCppWebApiBase& request)
    {
        {
            // Bound for Start alone: the worker steps later, so the request has to take its user
            // from the context bound at this moment.
            OnlineContextBinding binding(contexts[user]);
            ASSERT_TRUE(request.Start(1));
        }
        // Gives up after 3000 turns of at least 1 ms, so a stuck request fails the test instead of
        // hanging it.
        for (int i = 0; i < 3000 && request.Poll(); ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // An ASSERT returns from Run alone; the caller goes on and looks at the result itself.
        ASSERT_FALSE(request.Poll());
    }
    int32_t Record(int user, int32_t board, int32_t score, const std::vector<uint8_t>& large = {},
                   const std::vector<uint8_t>& attached = {})
    {
        CNpCppWebApiLeaderboardsRecordScore r;
        r.SetBoard(board);
        r.SetScore(score);
        r.SetScoreData(nullptr, 0, large.data(), large.size());
        if (!attached.empty()) {
            r.SetAttachedData(attached.size());
            r.AttachedData() = attached;
            r.SetAttachedFlag(1);
        }
        Run(user, r);
        return r.Result();
    }

    // Users 0 to 10 fill a board and user 11 is left to read it without an entry.
    static constexpr int kUsers = 12;
    // Declared before contexts so that it is destroyed after them and their clients.
    host::store::Hub hub;
    OnlineContext contexts[kUsers];
};

TEST_F(LeaderboardFixture, SlotsAreServedLowestFirstAndAFinishedRowBlocksUntilFreed)
{
    OnlineContextBinding binding(contexts[0]);
    int32_t slots[kLeaderboardSlots];
    for (int32_t& s : slots) s = AllocLeaderboardSlot();
    EXPECT_EQ(AllocLeaderboardSlot(), -1);
    EXPECT_EQ(ProcessLeaderboardSlot(8, nullptr), kSlotInvalidArgument);
    EXPECT_EQ(FreeLeaderboardSlot(8), -1);
    // A fresh table hands out 0 to 7 in order, so slots 1 and 3 stay reserved here and the rest
    // are free again.
    for (int32_t s : slots) {
        if (s != 1 && s != 3) FreeLeaderboardSlot(s);
    }

    auto& upload = GetLeaderboardSlotRows(1)->scoreUpload;
    upload.busy = true;
    upload.board = 31;
    upload.score = 5;
    std::vector<LeaderboardEntryRecord> entries(10);
    // A value no download reports, so the 1 expected later has to come from the step.
    int32_t count = -7;
    auto& range = GetLeaderboardSlotRows(3)->rangeDownload;
    range.busy = true;
    range.board = 31;
    range.firstRank = 0;
    range.rankOffset = 1;
    range.entries = entries.data();
    range.rows = 10;
    range.count = &count;

    int32_t step = 1;
    for (int i = 0; i < 100 && step == 1; ++i) {
        EXPECT_EQ(ProcessLeaderboardSlot(3, nullptr), 1);
        step = ProcessLeaderboardSlot(1, nullptr);
        Pump();
    }
    ASSERT_EQ(step, 0);
    EXPECT_TRUE(IsLeaderboardSlotBusy(1));
    EXPECT_EQ(ProcessLeaderboardSlot(1, nullptr), 0);
    EXPECT_EQ(ProcessLeaderboardSlot(3, nullptr), 1);
    FreeLeaderboardSlot(1);
    for (int i = 0; i < 100 && (step = ProcessLeaderboardSlot(3, nullptr)) == 1; ++i) Pump();
    ASSERT_EQ(step, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(entries[0].user, Id(0));
    EXPECT_EQ(entries[0].score, 5);
    EXPECT_EQ(entries[0].rank, 1);
    EXPECT_EQ(range.written, 1);
    FreeLeaderboardSlot(3);
}

TEST_F(LeaderboardFixture, UploadMethodsByBoard)
{
    const struct {
        int32_t board;
        int32_t method;
    } cases[] = {{0, host::store::kForceUpdate}, {30, host::store::kForceUpdate}, {31, host::store::kKeepBest},
                 {180, host::store::kForceUpdate}, {150, host::store::kKeepBest}};
    for (const auto& c : cases) EXPECT_EQ(LeaderboardUploadMethod(c.board), c.method) << c.board;

    // A lower score replaces the entry on a force-update board and not on a keep-best board.
    for (int32_t board : {180, 31}) {
        ASSERT_EQ(Record(0, board, 100), kNpResultSuccess);
        ASSERT_EQ(Record(0, board, 40), kNpResultSuccess);
        CNpCppWebApiLeaderboardsGetRanking read;
        read.SetBoard(board);
        read.SetFirstRank(0);
        read.SetRowCount(5);
        Run(1, read);
        ASSERT_EQ(read.RowsFilled(), 1);
        EXPECT_EQ(read.GetRow(0).score, board == 180 ? 40 : 100) << board;
    }
}

TEST_F(LeaderboardFixture, RankingsRangeAroundAndFriends)
{
    // Users 0-10 record scores 10, 20, ..., 110 on board 211; user 0's five bytes of details
    // travel as two words.
    for (int u = 0; u <= 10; ++u) {
        // User u scores 10 * (u + 1) and larger scores rank higher, so user u has rank 11 - u:
        // user 10 leads with 110 and user 1 is tenth with 20.
        ASSERT_EQ(Record(u, 211, 10 * (u + 1), u == 0 ? std::vector<uint8_t>{1, 2, 3, 4, 5} : std::vector<uint8_t>{}),
                  kNpResultSuccess);
    }

    CNpCppWebApiLeaderboardsGetRanking range;
    range.SetBoard(211);
    range.SetFirstRank(0);
    range.SetRowCount(10);
    Run(11, range);
    EXPECT_EQ(range.Result(), kNpResultSuccess);
    EXPECT_EQ(range.ReportedCount(), 11);  // the board's size
    ASSERT_EQ(range.RowsFilled(), 10);
    EXPECT_EQ(range.GetRow(0).score, 110);
    EXPECT_EQ(range.GetRow(0).rank2, 1);
    EXPECT_EQ(range.GetRow(9).score, 20);
    EXPECT_EQ(range.GetRow(9).account.id, Id(1));
    EXPECT_EQ(std::string(range.GetRow(9).account.text), std::to_string(Id(1)));

    // Ranks 11-20 of an 11-entry board: one entry came, one row filled, the rest reset.
    CNpCppWebApiLeaderboardsGetRanking tail;
    tail.SetBoard(211);
    tail.SetFirstRank(10);
    tail.SetRowCount(10);
    Run(11, tail);
    EXPECT_EQ(tail.ReportedCount(), 11);
    ASSERT_EQ(tail.RowsFilled(), 1);
    const CNpMemberParam last = tail.GetRow(0);
    EXPECT_EQ(last.account.id, Id(0));
    // 5 bytes went up as (5 + 3) / 4 = 2 words, and whole words come back as 8 bytes; the fifth
    // byte still holds its 5.
    ASSERT_EQ(last.data.largeLength, 8u);
    EXPECT_EQ(last.data.large[4], 5);
    // No download step sets a record time, so the date stays 0.
    EXPECT_EQ(last.date[0], 0);
    EXPECT_EQ(tail.GetRow(1).account.valid, 0);

    // Around: 21 rows for 10 asked; users mode with 3 users: 3 rows, the user's own entry.
    CNpCppWebApiLeaderboardsGetRanking around;
    around.SetAround(true);
    around.SetRowCount(10);
    EXPECT_EQ(around.RowCount(), 21);
    CNpCppWebApiLeaderboardsGetRanking users;
    users.SetBoard(211);
    users.SetUsers({Id(3), Id(4), Id(5)}, {});
    users.SetRowCount(10);
    EXPECT_EQ(users.RowCount(), 3);
    Run(4, users);
    EXPECT_EQ(users.Result(), kNpResultSuccess);
    ASSERT_EQ(users.RowsFilled(), 1);
    EXPECT_EQ(users.GetRow(0).account.id, Id(4));
    // User 4 scored 50, and the six scores from 60 to 110 are above it.
    EXPECT_EQ(users.GetRow(0).rank2, 7);

    // Friends on a board of 4 entries into 10 rows.
    for (int u = 0; u < 4; ++u) ASSERT_EQ(Record(u, 212, u + 1), kNpResultSuccess);
    CNpCppWebApiLeaderboardsGetRanking friends;
    friends.SetBoard(212);
    friends.SetFriends(Id(0));
    friends.SetRowCount(10);
    Run(0, friends);
    // For friends the count is that of the entries that came, not of the board.
    EXPECT_EQ(friends.ReportedCount(), 4);
    EXPECT_EQ(friends.RowsFilled(), 4);
    EXPECT_EQ(friends.GetRow(4).score, 0);

    CNpCppWebApiLeaderboardsGetRanking copy;
    copy.SetRowCount(2);
    // Four rows go into room for two: the rows filled are cut to 2 while the reported count stays
    // 4.
    copy.CopyResultsFrom(friends);
    EXPECT_EQ(copy.RowsFilled(), 2);
    EXPECT_EQ(copy.ReportedCount(), 4);
    EXPECT_EQ(copy.GetRow(1).score, friends.GetRow(1).score);

    // A board nobody wrote: finished, nothing filled.
    CNpCppWebApiLeaderboardsGetRanking empty;
    // The lookup creates board 299, so the download runs and comes back with no entries, which
    // ends as success.
    empty.SetBoard(299);
    empty.SetFirstRank(0);
    empty.SetRowCount(3);
    Run(0, empty);
    EXPECT_EQ(empty.Result(), kNpResultSuccess);
    EXPECT_EQ(empty.RowsFilled(), 0);
}

TEST_F(LeaderboardFixture, AttachedDataTravelsWithTheScore)
{
    std::vector<uint8_t> replay(300);
    // The values wrap at 256 (i = 37 gives 259, stored as 3) and do not repeat within 256 bytes,
    // so a shifted copy would not match.
    for (size_t i = 0; i < replay.size(); ++i) replay[i] = uint8_t(i * 7);
    ASSERT_EQ(Record(0, 27, 9, {}, replay), kNpResultSuccess);

    CNpCppWebApiLeaderboardsGetRanking read;
    read.SetBoard(27);
    read.SetFirstRank(0);
    read.SetRowCount(1);
    Run(1, read);
    ASSERT_EQ(read.RowsFilled(), 1);
    const std::string objectId = read.GetRow(0).objectId;
    ASSERT_FALSE(objectId.empty());

    CNpCppWebApiLeaderboardsGetLargeDataByObjectId data;
    data.SetObjectId(objectId);
    // Room for more than the 300 bytes: the first read takes them all and the next finds nothing
    // left, which ends the download.
    data.SetBuffer(1024);
    Run(1, data);
    EXPECT_EQ(data.Result(), kNpResultSuccess);
    EXPECT_TRUE(data.IsDone());
    ASSERT_EQ(data.Total(), 300);
    EXPECT_TRUE(std::equal(replay.begin(), replay.end(), data.Data().begin()));

    // Content larger than the buffer fails with nothing claimed.
    CNpCppWebApiLeaderboardsGetLargeDataByObjectId small;
    small.SetObjectId(objectId);
    small.SetBuffer(100);
    Run(1, small);
    // The step returns -1 because 300 bytes do not fit in 100, and a failed request keeps the
    // running result.
    EXPECT_EQ(small.Result(), kNpResultRunning);
    EXPECT_FALSE(small.IsDone());

    // Object ids that name no content are refused.
    for (const char* text : {"", "12ab", "-5"}) {
        CNpCppWebApiLeaderboardsGetLargeDataByObjectId bad;
        bad.SetObjectId(text);
        bad.SetBuffer(10);
        EXPECT_FALSE(bad.Start(1)) << text;
        EXPECT_EQ(bad.Result(), kNpResultNotStarted);
    }

    // With cloud storage off an attach fails; the score itself was still recorded.
    hub.SetCloudEnabled(false);
    EXPECT_EQ(Record(2, 27, 5, {}, replay), kNpResultRunning);
}

TEST_F(LeaderboardFixture, ConnectionLostEndsUploadsAndAFullSlotTableRefusesReads)
{
    SetLeaderboardConnectionLostQuery([] { return true; });
    // The lost connection ends the upload with 0 before the score is sent, so the request succeeds
    // and the board stays empty, as the read below shows.
    ASSERT_EQ(Record(0, 40, 5), kNpResultSuccess);
    SetLeaderboardConnectionLostQuery(nullptr);
    CNpCppWebApiLeaderboardsGetRanking read;
    read.SetBoard(40);
    read.SetFirstRank(0);
    read.SetRowCount(3);
    Run(1, read);
    EXPECT_EQ(read.RowsFilled(), 0);

    // With every slot taken a read ends with no job slot.
    int32_t slots[kLeaderboardSlots];
    // Takes all eight slots from the test thread, so the read cannot reserve one.
    for (int32_t& s : slots) s = AllocLeaderboardSlot();
    CNpCppWebApiLeaderboardsGetRanking blocked;
    blocked.SetBoard(40);
    blocked.SetFirstRank(0);
    blocked.SetRowCount(3);
    Run(1, blocked);
    EXPECT_EQ(blocked.Result(), kNpResultNoJobSlot);
    for (int32_t s : slots) FreeLeaderboardSlot(s);

    CNpCppWebApiLeaderboardsGetRanking refused;
    EXPECT_FALSE(refused.Start(1));  // no rows, no board
    EXPECT_EQ(refused.Result(), kNpResultNotStarted);
}

TEST_F(LeaderboardFixture, AReadCancelledWhileWaitingItsTurnEndsWithoutTheReadAhead)
{
    ASSERT_EQ(Record(0, 50, 5), kNpResultSuccess);
    const auto makeRead = [] {
        auto read = std::make_unique<CNpCppWebApiLeaderboardsGetRanking>();
        read->SetBoard(50);
        read->SetFirstRank(0);
        read->SetRowCount(3);
        return read;
    };
    // The first read takes its turn and waits for the storefront's answers, which only come when
    // this thread runs the callbacks; the second waits for its turn behind it.
    auto ahead = makeRead();
    auto waiting = makeRead();
    {
        OnlineContextBinding binding(contexts[1]);
        ASSERT_TRUE(ahead->Start(1));
        // Gives the first worker time to reserve its slot, so that it holds the lower one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(waiting->Start(1));
    }
    // Letting the waiting read go ends its worker without the callbacks running meanwhile (the
    // game frame that lets it go is the one that runs them).
    std::atomic<bool> released{false};
    // Finish can block until the worker ends, so it runs on a thread of its own and this thread
    // can time it.
    std::thread releaser([&] {
        waiting->Finish();
        waiting.reset();
        released = true;
    });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!released && std::chrono::steady_clock::now() < bound) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Not an ASSERT: returning here would skip the join, and destroying a joinable std::thread
    // ends the program.
    EXPECT_TRUE(released) << "the cancelled read waited for the read ahead of it";
    // The read ahead finishes once the callbacks run (which also frees a stuck release).
    for (int i = 0; i < 3000 && (ahead->Poll() || !released); ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    releaser.join();
    EXPECT_EQ(ahead->Result(), kNpResultSuccess);
    EXPECT_EQ(ahead->RowsFilled(), 1);
}

TEST_F(LeaderboardFixture, ABetaBranchWritesItsOwnBoards)
{
    {
        OnlineContextBinding binding(contexts[0]);
        // Set while user 0's context is bound, the same user that records the score next.
        GetStorefrontEnvironment().SetBetaBranch();
    }
    ASSERT_EQ(Record(0, 12, 77), kNpResultSuccess);
    // The score went to "debug_board012", not to "board012".
    for (const auto& [name, entries] : {std::pair{"debug_board012", size_t(1)}, {"board012", size_t(0)}}) {
        // Asks the storefront directly as user 1, with plain board names, so the check does not
        // pass through the slots' naming.
        host::store::Client& c = *contexts[1].client;
        uint64_t board = 0;
        c.SetCallResult(c.FindOrCreateLeaderboard(name, 2, 1), [&](const host::store::Event& e) { board = e.id[0]; });
        for (int i = 0; i < 100 && board == 0; ++i) c.RunCallbacks();
        ASSERT_NE(board, 0u) << name;
        // The lookup above creates a missing board, so it is the entry count of 0, not a missing
        // id, that shows nothing went to board012.
        EXPECT_EQ(size_t(c.GetLeaderboardEntryCount(board)), entries) << name;
    }
}

}  // namespace
