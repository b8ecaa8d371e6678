// The search job, the match record and the player-session manager over the hub.
#include <gtest/gtest.h>

#include <string>

#include "platform/sessions/playersessionmanager.h"
#include "platform/sessions/sessionmatch.h"
#include "platform/sessions/sessionsearchjob.h"
#include "platform/sessions/sessionusers_test.h"

namespace {

// Steps a per-frame poll with the world's frames until it reports done (about 5 seconds at most).
template <typename F>
void PollUntilDone(SessionTestWorld& world, SessionTestUser& user, F poll)
{
    // The poll must return true while work remains. Running out of rounds is not reported here, so
    // callers check the final state themselves.
    for (int i = 0; i < 2500 && user.As(poll); ++i) {
        world.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    world.Frame();
}

// Creates a two-player session as the owner and returns its id. The kind goes into integer
// attribute 0, the value the search test looks for.
std::string CreateSession(SessionTestWorld& world, SessionTestUser& owner, int32_t kind)
{
    CNpCppWebApiSessionManagerCreateGameSession create;
    create.SetLocalUser(1);
    create.SetPlatform();
    create.SetMaxPlayers(2);
    create.SetRoomType("RANK_MATCH");
    create.Attributes().AllocateInts();
    create.Attributes().SetInt(0, kind);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(world.Run(owner, create), kNpResultSuccess);
    return create.CreatedSessionId();
}

}  // namespace

TEST(SessionSearchJobTest, FindsReadsAndEndsOne)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    SessionTestUser& b = world.Add("b");
    const std::string id = CreateSession(world, a, 7);

    CSessionSearchJob job;
    job.SetUser(1);
    ASSERT_TRUE(job.PrepareSearch());
    // Called outside any user context, which is enough because the job refuses before it starts a
    // request.
    EXPECT_FALSE(job.StartSearch());  // no read parameters yet
    EXPECT_EQ(job.Result(), CSessionSearchJob::kNothingPrepared);

    // Runs a whole search as user b for the session that user a created. The order matters: the
    // request must be prepared before its conditions can be filled in.
    auto search = [&](int32_t kind) {
        job.PrepareSearch();
        auto* s = job.GetSearchRequest();
        s->AllocateConditions();
        s->SetIntCondition(0, 1, 0, kind);
        s->SetSearchIndex("i");
        job.SetReadParameters(50, 2);
        EXPECT_TRUE(b.As([&] { return job.StartSearch(); }));
        PollUntilDone(world, b, [&] { return job.PollSearch(); });
    };
    search(7);
    EXPECT_EQ(job.Result(), 1);
    // ASSERT stops the test here, since the next checks go through this pointer.
    ASSERT_NE(job.GetReadRequest(), nullptr);
    EXPECT_EQ(job.GetReadRequest()->FoundCount(), 1);
    EXPECT_EQ(*job.GetReadRequest()->Record(0)->maxPlayers, 2);
    EXPECT_FALSE(job.PollSearch());  // settled: nothing more happens

    search(8);  // nothing found: done without a read
    // The result is 1 both with and without a match, so only the found count tells the two cases
    // apart.
    EXPECT_EQ(job.Result(), 1);
    EXPECT_EQ(job.GetReadRequest()->FoundCount(), 0);

    CSessionSearchJob noUser;
    noUser.PrepareSearch();
    // Search and read parameters are both in place, so the missing user is the only reason left to
    // refuse.
    noUser.SetReadParameters(50, 2);
    EXPECT_FALSE(noUser.StartSearch());
    EXPECT_EQ(noUser.Result(), CSessionSearchJob::kNoUser);
}

TEST(SessionMatchTest, RefusalsAndTheFailingCreate)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    CSessionMatch match;
    // 2678401 is one above the first limit's maximum of 2678400, while 86400 below is exactly the
    // second limit's maximum and passes.
    EXPECT_FALSE(match.SetFirstTimeLimit(2678401));
    EXPECT_TRUE(match.SetSecondTimeLimit(86400));
    EXPECT_FALSE(match.Create());  // no players, no activity
    EXPECT_EQ(match.Error(), -10000);

    match.SetUser(1);
    match.SetActivity("rank");
    match.UseTwoPlayers();
    EXPECT_TRUE(match.SetPlayer(0, "p0", 5));
    EXPECT_FALSE(match.SetPlayer(1, "", 6));
    EXPECT_FALSE(match.Create());  // an invalid player
    EXPECT_EQ(match.State(), CSessionMatch::kFailed);
    // A failed record can be repaired: replacing the bad player lets the next Create start.
    EXPECT_TRUE(match.SetPlayer(1, "p1", 6));

    // The match service does nothing on this platform: the create ends -1 and the record fails.
    ASSERT_TRUE(a.As([&] { return match.Create(); }));
    EXPECT_TRUE(match.IsBusy());
    EXPECT_TRUE(match.UpdateStatus(4));  // an end asked for while creating waits
    EXPECT_TRUE(match.EndPending());
    // While the create runs, only the end status 4 can wait; status 2 is refused with -9996.
    EXPECT_FALSE(match.UpdateStatus(2));
    EXPECT_EQ(match.Error(), -9996);

    // The first match now has an end waiting, so a fresh one is used to follow a failing create
    // from start to finish.
    CSessionMatch creating;
    creating.SetUser(1);
    creating.SetActivity("rank");
    creating.UseTwoPlayers();
    creating.SetPlayer(0, "p0", 5);
    creating.SetPlayer(1, "p1", 6);
    ASSERT_TRUE(a.As([&] { return creating.Create(); }));
    PollUntilDone(world, a, [&] { return creating.Poll(); });
    EXPECT_EQ(creating.State(), CSessionMatch::kFailed);
    EXPECT_EQ(creating.Error(), -9997);

    // Without a match id: results cannot be reported; the end is local.
    const int32_t results[2] = {1, 2};
    EXPECT_FALSE(creating.SetResults(results));
    EXPECT_EQ(creating.Error(), -9992);
    // Ends at once, without polling or a user context, and still records 4 as the requested
    // status.
    EXPECT_TRUE(creating.EndMatch());
    EXPECT_EQ(creating.State(), CSessionMatch::kEnded);
    EXPECT_EQ(creating.RequestedStatus(), 4);
}

TEST(PlayerSessionManagerTest, JoinReadLeaveAndFailures)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    SessionTestUser& b = world.Add("b");
    // One byte of custom data, which the read later returns behind its two leading bytes.
    const uint8_t custom[] = {0x42};
    std::string id;
    {
        CNpCppWebApiSessionManagerCreateGameSession create;
        create.SetLocalUser(1);
        create.SetPlatform();
        create.SetMaxPlayers(2);
        create.SetRoomType("PLAYER_MATCH");
        create.SetCustomData(0, custom, 1);
        ASSERT_EQ(world.Run(a, create), kNpResultSuccess);
        id = create.CreatedSessionId();
    }

    struct Observer : CPlayerSessionCallbackFuncs {
        std::vector<uint8_t> got;
        void OnPlayerSessionRead(CNpCppWebApiSessionManagerGetPlayerSession* r) override
        {
            // Copies the bytes because the manager drops the request after this call. The three
            // bytes are the two leading ones and the single custom byte.
            got.assign(r->Response(), r->Response() + 3);
        }
    } observer;
    // Declared after the observer and so destroyed before it; the manager keeps only a plain
    // pointer to it.
    CPlayerSessionManager manager;
    manager.SetUser(1);
    manager.SetObserver(&observer);
    ASSERT_TRUE(manager.PrepareJoin());
    manager.GetJoinRequest()->SetLocalUser(1);
    // The join request's Prepare rejects a word of 0, which is also its default.
    manager.GetJoinRequest()->SetWord(1);
    manager.GetJoinRequest()->SetSessionId(id.c_str());
    ASSERT_TRUE(b.As([&] { return manager.StartJoin(); }));
    // Looks at the state instead of Poll's return value, because Poll returns false at kJoined,
    // one step before kInSession.
    PollUntilDone(world, b, [&] {
        manager.Poll();
        return manager.State() != CPlayerSessionManager::kInSession && manager.State() != CPlayerSessionManager::kFailed;
    });
    EXPECT_EQ(manager.State(), CPlayerSessionManager::kInSession);
    // The join contacts no service; the manager takes this id from the request once it has
    // succeeded.
    EXPECT_EQ(std::string(manager.SessionId()), id);

    ASSERT_TRUE(manager.PrepareRead());
    manager.GetReadRequest()->SetSessionId(id.c_str());
    manager.GetReadRequest()->RequestCustomData();
    // Needed after RequestCustomData, since Prepare fails when custom data is asked for without a
    // buffer.
    manager.GetReadRequest()->AllocateResponse();
    ASSERT_TRUE(b.As([&] { return manager.StartRead(); }));
    // Poll's return value is enough here, as a read goes straight from kReading to kRead or
    // kFailed.
    PollUntilDone(world, b, [&] { return manager.Poll(); });
    EXPECT_EQ(manager.State(), CPlayerSessionManager::kRead);
    EXPECT_EQ(observer.got, (std::vector<uint8_t>{0x00, 0x06, 0x42}));

    // A read of a session without custom data fails with -982.
    ASSERT_TRUE(manager.PrepareRead());
    manager.GetReadRequest()->SetSessionId("5");
    manager.GetReadRequest()->AllocateResponse();
    ASSERT_TRUE(b.As([&] { return manager.StartRead(); }));
    PollUntilDone(world, b, [&] { return manager.Poll(); });
    EXPECT_EQ(manager.State(), CPlayerSessionManager::kFailed);
    EXPECT_EQ(manager.Error(), -982);

    // The failed read did not end the membership, so there is still a session to leave.
    ASSERT_TRUE(b.As([&] { return manager.StartLeave(); }));
    EXPECT_EQ(manager.State(), CPlayerSessionManager::kLeaving);
    // The last session id is available as soon as the leave starts, before it completes.
    EXPECT_EQ(std::string(manager.LastSessionId()), id);
    PollUntilDone(world, b, [&] { return manager.Poll(); });
    EXPECT_EQ(manager.State(), CPlayerSessionManager::kLeft);
    // Starting the leave cleared the -982 left by the read.
    EXPECT_EQ(manager.Error(), 0);

    CPlayerSessionManager noSession;
    noSession.SetUser(1);
    // Needs no user context or polling, because without a session the leave finishes inside the
    // call.
    noSession.StartLeave();
    EXPECT_EQ(noSession.State(), CPlayerSessionManager::kLeft);
    EXPECT_EQ(noSession.Error(), -981);
    CPlayerSessionManager noRequest;
    noRequest.SetUser(1);
    // The user is set, so the error can only come from the join request that was never prepared.
    noRequest.StartJoin();
    EXPECT_EQ(noRequest.Error(), -995);
}
