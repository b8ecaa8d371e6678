/*
 * Drives the match upload state machines over a storefront hub, with requests that start, run and
 * end. A test puts the session into a state by hand, then calls a step function and the client's
 * callbacks in turn until the machine reports its end, and checks the result words, the slots and
 * the profile. Failing starts are forced by setting the start user to 0. The session and the local
 * profile are reached through global accessors, so tests reset them before and after use. The last
 * test runs over a service with its own folder and port and asks what arrived there.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "host/storefront_service.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/match/matchflowrecords.h"
#include "network/match/matchsession.h"
#include "network/profile/networkprofile.h"
#include "network/testing/serviceuploads.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// The local user over the storefront stand-in: cloud and leaderboard requests really run.
struct MatchUploadFixture : ::testing::Test {
    MatchUploadFixture()
    {
        context.client = hub.Connect("me");
        // A start user of 1 lets requests start; tests set it to 0 to make each start fail.
        SetCloudStorageStartUser(1);
        SetLeaderboardStartUser(1);
        ResetCloudStorage();
        StartLeaderboardLayer();
        ShutdownMatchSession();
        // The lock is held while the match state is reset and lasts to the end of the constructor.
        std::lock_guard lock(MatchMutex());
        ResetMatchState();
        GetLocalProfile().Clear();
    }
    ~MatchUploadFixture() override
    {
        {
            // The inner scope gives the mutex back before the requests are aborted.
            std::lock_guard lock(MatchMutex());
            ResetMatchState();
        }
        AbortAllLeaderboardRequests();
        ResetCloudStorage();
        GetLocalProfile().Clear();
    }
    // Steps the machine until it reaches a state or gives up.
    template <class Done, class Step>
    bool RunUntil(Done done, Step step)
    {
        // Gives up after 3000 rounds of at least 1 ms each, so a stuck request fails the test
        // after some seconds instead of hanging it. The condition is looked at before each step,
        // so one that already holds takes no step.
        for (int i = 0; i < 3000 && !done(); ++i) {
            step();
            // Requests need the client's callbacks between steps to make progress.
            context.client->RunCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void FillSelfInfo()
    {
        CMatchSelfInfo& info = GetMatchSelfInfo();
        // StartSelfInfoUploads does nothing while this is 0.
        info.valid = 1;
        info.second[1] = 700;
    }
    // The order of these members matters. The binding needs the context, and s is fetched once the
    // binding stands. Destruction runs backwards, so the client in the context goes before the hub
    // it came from.
    host::store::Hub hub;
    OnlineContext context;
    OnlineContextBinding binding{context};
    MatchSession& s = GetMatchSession();
};

TEST_F(MatchUploadFixture, ResultUploadsRunToTheEndAndCountTheMatch)
{
    FillSelfInfo();
    // With the start marker done and the goodbye over, a single step counts the match and starts
    // the uploads.
    s.startMarkerDone = 1;
    s.resultState = kResultGoodbyeDone;
    GetLocalProfile().matchCount = 4;
    StepMatchResult();
    ASSERT_EQ(s.resultState, kResultUploading);
    // The count rises from 4 to 5 when the uploads start, not when they end.
    EXPECT_EQ(GetLocalProfile().matchCount, 5);
    // Words 0 and 1 are the two cloud uploads, 2 to 6 the five self-info rows.
    for (int word = 0; word <= 6; ++word) EXPECT_EQ(s.requestResults[word], 1) << word;

    ASSERT_TRUE(RunUntil([&] { return IsMatchResultDone(); }, [] { StepMatchResult(); }));
    for (int word = 0; word <= 6; ++word) EXPECT_EQ(s.requestResults[word], 2) << word;
    EXPECT_EQ(s.failureIndex, 0);
    // An ended request must also have given its slot back.
    for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(IsLeaderboardSlotIssued(slot)) << slot;
}

TEST_F(MatchUploadFixture, FirstFailureIsTheSummary)
{
    // No start user: nothing can start. The counters upload fails first, so it is the summary,
    // even though the self-info uploads failed too.
    SetCloudStorageStartUser(0);
    SetLeaderboardStartUser(0);
    FillSelfInfo();
    s.startMarkerDone = 1;
    StartMatchResultUploads();
    EXPECT_EQ(s.requestResults[0], -1);
    EXPECT_EQ(s.requestResults[1], -1);
    EXPECT_EQ(s.requestResults[2], -1);
    // Every word is already -1, so one step finds nothing running and ends the machine.
    StepMatchResult();
    EXPECT_TRUE(IsMatchResultDone());
    EXPECT_EQ(s.failureIndex, 1);
    EXPECT_EQ(s.failureDetail, GetCloudSlotResult(0));

    // Only the self-info uploads failed: the first of them is the summary (index 3 = slot 0).
    std::lock_guard lock(MatchMutex());
    ResetMatchState();
    FillSelfInfo();
    s.requestResults[2] = 2;
    // Word 3 is row 1, the first failed row, so the summary is 3 + 1 = 4.
    s.requestResults[3] = -1;
    s.requestResults[4] = -1;
    PickSelfInfoFailure();
    EXPECT_EQ(s.failureIndex, 4);
    // Row 0 would now give index 3, but 4 lies in the range that is kept.
    s.requestResults[2] = -1;
    PickSelfInfoFailure();
    EXPECT_EQ(s.failureIndex, 4);  // a later look does not replace it
}

TEST_F(MatchUploadFixture, LaterResultStatesEndWithoutOrAfterTheSelfInfoUploads)
{
    s.resultState = kResultCheckSelfInfo;
    StepMatchResult();
    EXPECT_EQ(s.resultState, kResultFinished);  // no self-info record: nothing to wait for

    FillSelfInfo();
    s.resultState = kResultCheckSelfInfo;
    StepMatchResult();
    EXPECT_EQ(s.resultState, kResultSelfInfoUploading);
    // The uploads are started by hand here: the step before only moved the state on to waiting for
    // them.
    StartSelfInfoUploads();
    ASSERT_TRUE(RunUntil([&] { return IsMatchResultDone(); }, [] { StepMatchResult(); }));
    // Word 6 is the last of the five rows.
    EXPECT_EQ(s.requestResults[6], 2);

    s.resultState = kResultSettling;
    StepMatchResult();
    EXPECT_EQ(s.resultState, kResultSettled);
}

TEST_F(MatchUploadFixture, ProfileEntryUploadPutsTheEntryBackOnlyAfterItStarted)
{
    StartProfileEntryUpload();
    StepProfileEntryUpload();
    // One step both swaps the entry in and starts the upload.
    EXPECT_EQ(s.profileEntryState, kEntryUploading);
    EXPECT_TRUE(IsMatchEntrySwapped());
    ASSERT_TRUE(RunUntil([] { return IsProfileEntryUploadDone(); }, [] { StepProfileEntryUpload(); }));
    EXPECT_FALSE(IsMatchEntrySwapped());
    EXPECT_FALSE(IsCloudSlotIssued(0));

    // An upload that cannot start ends in state 3 with the entry still swapped.
    {
        std::lock_guard lock(MatchMutex());
        ResetMatchState();
    }
    SetCloudStorageStartUser(0);
    StartProfileEntryUpload();
    StepProfileEntryUpload();
    EXPECT_EQ(s.profileEntryState, kEntryUploadDone);
    EXPECT_TRUE(IsMatchEntrySwapped());
    // Puts the entry back by hand, so the next part does not begin with it swapped.
    PutBackSavedMatchEntry();

    // A skipped upload is done at once; a started one is not skipped.
    {
        std::lock_guard lock(MatchMutex());
        ResetMatchState();
    }
    // From idle the skip reaches the done state without a step.
    SkipProfileEntryUpload();
    EXPECT_TRUE(IsProfileEntryUploadDone());
}

TEST_F(MatchUploadFixture, DataUploadStoresTheValueThenUploadsTheProfile)
{
    // StartMatchDataUpload keeps only the address, so the array has to outlive the steps.
    static const uint8_t data[4] = {1, 2, 3, 4};
    StartMatchDataUpload(1, data, sizeof data, 77);
    StartMatchDataUpload(2, nullptr, 0, 5);  // a second start while one runs is ignored
    EXPECT_EQ(s.dataUploadKind, 1);
    ASSERT_TRUE(RunUntil([] { return IsMatchDataUploadDone(); }, [] { StepMatchDataUpload(); }));
    EXPECT_EQ(GetLocalProfile().stored.matchFlag, 1);
    EXPECT_EQ(GetLocalProfile().stored.matchValue, 77);
    // The clean-up step resets the arguments before the machine reports its end.
    EXPECT_EQ(s.dataUploadKind, -1);
    EXPECT_EQ(s.dataUploadData, nullptr);
    EXPECT_FALSE(IsCloudSlotIssued(0));

    // One that cannot start cleans up and ends without touching the profile.
    {
        std::lock_guard lock(MatchMutex());
        ResetMatchState();
    }
    GetLocalProfile().Clear();
    SetCloudStorageStartUser(0);
    StartMatchDataUpload(1, data, sizeof data, 9);
    // Takes two steps: the failed start moves to the clean-up, and the clean-up to done.
    ASSERT_TRUE(RunUntil([] { return IsMatchDataUploadDone(); }, [] { StepMatchDataUpload(); }));
    EXPECT_EQ(GetLocalProfile().stored.matchFlag, 0);
}

TEST_F(MatchUploadFixture, GoodbyeEndsAtOnceWhenNobodyElseIsLeft)
{
    // The member count is saved here and put back at the end, so later tests find the old value.
    const int32_t members = MatchMembers().count;
    s.stream.inputDelay = 5;
    s.resultState = kResultGoodbye;
    // With two members the step has to keep waiting; with one there is nobody whose end could
    // come.
    MatchMembers().count = 2;
    StepMatchResult();
    EXPECT_EQ(s.resultState, kResultGoodbye);  // still waiting for the peer's end
    MatchMembers().count = 1;
    StepMatchResult();
    EXPECT_EQ(s.resultState, kResultGoodbyeDone);
    MatchMembers().count = members;
}

TEST_F(MatchUploadFixture, SidePairUploadsNeedTheRecord)
{
    // Without a valid record the call returns before it touches a word, so word 7 stays 0.
    EXPECT_FALSE(StartSidePairUploads(nullptr, 0));
    EXPECT_EQ(s.requestResults[7], 0);

    CMatchSideSlots& slots = GetMatchSideSlots();
    slots.valid = 1;
    slots.wordB[0] = 3;
    slots.wordB[1] = 4;
    static const uint8_t replay[6] = {9, 9, 9, 9, 9, 9};
    s.stream.localSide = 0;
    ASSERT_TRUE(StartSidePairUploads(replay, sizeof replay));
    // The record takes on the attachment's length, here 6 bytes.
    EXPECT_EQ(slots.words[4], 6);
    for (int word = 7; word <= 9; ++word) EXPECT_EQ(s.requestResults[word], 1) << word;
    // The step is empty because PollSidePairUploads does the work in the condition: each call also
    // turns ended words into 2 and releases their slots.
    ASSERT_TRUE(RunUntil([] { return !PollSidePairUploads(); }, [] {}));
    for (int word = 7; word <= 9; ++word) EXPECT_EQ(s.requestResults[word], 2) << word;
}

// The closing of a rank match uploads the counters and the profile through the cloud storage
// requests; over the local service those uploads arrive there, after the match's start marker,
// and the service reports them under the player's name.
TEST(MatchUploadsOnTheService, TheClosingUploadsArriveAfterTheStartMarker)
{
    // The clock's ticks in the name give each run a folder of its own.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("zvuploads_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    host::store::ServiceOptions options;
    options.folder = folder.string();
    host::store::Service service(options);
    ASSERT_TRUE(service.Start());
    std::string why;
    OnlineContext player;
    player.client = host::store::ConnectToService(service.Port(), options.folder, "first player", &why);
    ASSERT_TRUE(player.client) << why;
    {
        // This scope ends the binding and the resets before the client is dropped and the service
        // stopped.
        OnlineContextBinding binding(player);
        SetCloudStorageStartUser(1);
        ResetCloudStorage();
        ShutdownMatchSession();
        MatchSession& s = GetMatchSession();
        {
            std::lock_guard lock(MatchMutex());
            ResetMatchState();
        }
        // An invalid record keeps the self-info uploads out, leaving the two cloud uploads of
        // words 0 and 1.
        GetMatchSelfInfo().valid = 0;
        GetLocalProfile().Clear();
        auto runUntil = [&](auto done, auto step) {
            for (int i = 0; i < 5000 && !done(); ++i) {
                step();
                player.client->RunCallbacks();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        };

        EXPECT_FALSE(MatchUploadsReachedService(service.GetHub(), "first player", &why));
        EXPECT_EQ(why, "first player: no start marker");
        // The match begins: the start marker goes up as the match session sets it.
        ASSERT_TRUE(MarkCloudReset());
        // The poll has to answer false before the result of slot 0 is read.
        ASSERT_TRUE(runUntil([] { return !PollCloudStorageRequest(0); }, [] {}));
        ASSERT_EQ(GetCloudSlotResult(0), 0);
        // The closing uploads need slot 0 again.
        ReleaseCloudSlot(0);
        EXPECT_FALSE(MatchUploadsReachedService(service.GetHub(), "first player", &why));
        // The start marker has arrived, but nothing of the closing yet, so each closing item is
        // named as missing.
        EXPECT_EQ(why, "first player: no marker cleared, disconnect counter, match counter, profile");

        // The marker went up directly above, so the session is told so by hand.
        s.startMarkerDone = 1;
        s.resultState = kResultGoodbyeDone;
        ASSERT_TRUE(runUntil([] { return IsMatchResultDone(); }, [] { StepMatchResult(); }));
        EXPECT_EQ(s.requestResults[0], 2);
        EXPECT_EQ(s.requestResults[1], 2);
        EXPECT_TRUE(MatchUploadsReachedService(service.GetHub(), "first player", &why)) << why;
        EXPECT_FALSE(MatchUploadsReachedService(service.GetHub(), "second player", &why)) << "nothing of another player";

        std::lock_guard lock(MatchMutex());
        ResetMatchState();
        ResetCloudStorage();
        GetLocalProfile().Clear();
    }
    // The client goes before its service, and the folder is removed only after the service has
    // stopped.
    player.client.reset();
    service.Stop();
    std::filesystem::remove_all(folder);
}

}  // namespace
