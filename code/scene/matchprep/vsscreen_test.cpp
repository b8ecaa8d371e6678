// The versus screen's load protocol with fake loader jobs (the normal visit, the kept battle of a
// rematch, loaders that cannot start or fail), its per-frame decision, and the opponent set-up of
// single-player battles.
#include "code/btlfunc/gauge/kxtgauge.h"
#include "code/scene/matchprep/vsscreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "code/btlbg/stagelist.h"
#include "code/btlbg/stageload.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/stagetable.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/savedata/recordblocks.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/modes/continuescene.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/sceneproc/interrupt/challenger.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/scene/matchprep/arcaderoute_testfixture.h"
#include "code/scene/matchprep/vsload.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/match/netmatchwords.h"
#include "network/match/peerhandshake.h"
#include "network/rollback/rollbackglue.h"
#include "librariesandsdks/gamelibrary/asyncsoundloader.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "platform/devices/launchersettings.h"
#include "network/match/networklog.h"
#include "code/loadcharaset/btlcharatbl.h"

namespace {

std::atomic<int> g_resourceRuns{0}, g_loadRuns{0}, g_endRuns{0};
std::atomic<int> g_endResult{1};
std::atomic<bool> g_holdLoad{false};
std::atomic<bool> g_rootsWhileLoading{false};

int32_t FakeResource()
{
    ++g_resourceRuns;
    return 1;
}
int32_t FakeLoad()
{
    ++g_loadRuns;
    g_rootsWhileLoading = AreSearchRootsEnabled();
    while (g_holdLoad.load() && !IsMatchLoadAborted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return IsMatchLoadAborted() ? 0 : 1;
}
int32_t FakeEnd()
{
    ++g_endRuns;
    return g_endResult.load();
}

// Each case starts with no pad held: a held button skips the presentation.
class VsLoad : public PadLayerTest {
protected:
    void SetUp() override
    {
        GetVsLoadJobs() = VS_LOAD_JOBS{&FakeResource, &FakeLoad, &FakeEnd};
        g_resourceRuns = g_loadRuns = g_endRuns = 0;
        g_endResult = 1;
        g_holdLoad = false;
        GetVsScreenControl() = VS_SCREEN_CONTROL{};
        GetVsScreenControl().quickLoad = 1;  // no script, no music
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = kSceneVersusLoad;
        ClearMatchLoadAbort();
    }
    void TearDown() override
    {
        g_holdLoad = false;
        JoinVsLoaders();
        ClearMatchLoadAbort();
        ResetVsLoadJobs();
        GetVsScreenControl() = VS_SCREEN_CONTROL{};
        GetSceneState() = SceneState{};
    }
    // Steps until the state is reached (the loaders run on threads); false at the limit.
    // Steps until the loader threads have moved the load on; the limit (some minutes of steps)
    // only ends a hang, since a loaded machine can keep the threads waiting for a long while.
    static bool StepUntilState(int32_t state)
    {
        constexpr int kHangLimit = 1'000'000;
        for (int i = 0; i < kHangLimit && GetVsScreenControl().loadState != state; ++i) {
            VsLoadStep();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return GetVsScreenControl().loadState == state;
    }
    CBattleWorld world;
    CBattleScope scope{world};
};

TEST_F(VsLoad, AVisitLoadsOnThreeThreadsAndFadesOverThirtyStepsBeforeTheBattle)
{
    CSoundEffect_Manager::HoldFades();
    SetVsLoadState(0);
    EXPECT_EQ(VsLoadStep(), 1);
    EXPECT_EQ(GetVsScreenControl().loadState, 1);
    ASSERT_TRUE(StepUntilState(2));
    EXPECT_EQ(VsLoadStep(), 0) << "the presentation runs in state 2";
    EXPECT_EQ(GetSoundEffectManagerState().fadeHold, 0) << "the screen's resources are in: fades go on";
    EXPECT_EQ(g_resourceRuns.load(), 1);
    int32_t skip = 1;
    for (int i = 0; i < 200 && GetVsLoadThread().IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(VsScreenDecide(kSceneVersusLoad, skip, 0), 1);

    SetVsLoadState(3);
    VsLoadStep();
    EXPECT_EQ(GetVsScreenControl().loadState, 4);
    EXPECT_EQ(GetVsScreenControl().fadeMode, 2);
    int fadeSteps = 1;
    while (GetVsScreenControl().loadState == 4 && fadeSteps < 100) {
        VsLoadStep();
        ++fadeSteps;
    }
    EXPECT_EQ(GetVsScreenControl().fadeCounter, 30);
    EXPECT_EQ(fadeSteps, 31) << "30 fade steps, then the end-of-load state";
    ASSERT_TRUE(StepUntilState(6));
    EXPECT_EQ(VsLoadStep(), 1);
    EXPECT_EQ(g_loadRuns.load(), 1);
    EXPECT_EQ(g_endRuns.load(), 1);
    EXPECT_EQ(GetVsScreenControl().loadFailed, 0);
}

// The battle loader searches the file layer's roots only when the launcher's switch is set; they
// are on again once it has ended.
TEST_F(VsLoad, TheBattleLoaderSearchesTheRootsOnlyWhenTheLauncherSaysSo)
{
    for (const int32_t launcherSwitch : {0, 1}) {
        GetLauncherSettings().item1084 = launcherSwitch;
        g_rootsWhileLoading = launcherSwitch == 0;
        GetVsScreenControl() = VS_SCREEN_CONTROL{};
        GetVsScreenControl().quickLoad = 1;
        SetVsLoadState(0);
        ASSERT_TRUE(StepUntilState(2)) << launcherSwitch;
        GetVsLoadThread().Join();
        EXPECT_EQ(g_rootsWhileLoading.load(), launcherSwitch == 1) << launcherSwitch;
        EXPECT_TRUE(AreSearchRootsEnabled()) << launcherSwitch;
    }
    ResetLauncherSettings();
    GetLauncherSettings().item1084 = 0;
}

// Entering the screen ends a continue voice the last play left and counts a use of each person's
// character; online, this machine counts the other side's character only.
TEST_F(VsLoad, EntryEndsTheContinueVoiceAndCountsThePeoplesCharacters)
{
    CharaResultBlock& results = GetSaveDataCharaResult().record;
    const CharaResultBlock saved = results;
    for (uint32_t chara : {1u, 2u}) {
        results.rows[chara].present = 1;
        results.rows[chara].useCount = 0;
    }
    const PLAYER_SELECT savedSelect[2] = {GetPlayerSelect(0), GetPlayerSelect(1)};
    GetPlayerSelect(0).control = 0;
    GetPlayerSelect(0).chara = 1;
    GetPlayerSelect(1).control = 1;
    GetPlayerSelect(1).chara = 2;
    GetContinueScene().continueVoice = std::make_unique<CSoundEffect_Element>();
    const auto enter = [] {
        GetVsScreenEntryWords() = VsScreenEntryWords{1, 1};
        GetSceneState().entryParameter = 1;
        VsScreenFrame();
    };
    enter();
    EXPECT_EQ(GetContinueScene().continueVoice, nullptr);
    EXPECT_EQ(results.rows[1].useCount, 1u);
    EXPECT_EQ(results.rows[2].useCount, 0u) << "the computer's character";

    GetPlayerSelect(1).control = 0;
    MatchStream& stream = GetMatchSession().stream;
    stream.SetNetworkBattle();
    stream.localSide = 0;
    enter();
    EXPECT_EQ(results.rows[1].useCount, 1u) << "this machine's own side";
    EXPECT_EQ(results.rows[2].useCount, 1u);
    stream.ClearNetworkBattle();
    stream.localSide = -1;
    results = saved;
    GetPlayerSelect(0) = savedSelect[0];
    GetPlayerSelect(1) = savedSelect[1];
}

TEST_F(VsLoad, AKeptBattleSkipsBothLoadersAndResetsTheFightersBeforeTheStart)
{
    GetVsScreenControl().keepLoaded = 1;
    KxtJudge().judgeMode = -1;  // the training settings' "no judge" of the last battle
    CSoundEffect_Manager::HoldFades();
    SetVsLoadState(7);
    VsLoadStep();
    EXPECT_EQ(GetVsScreenControl().loadState, 3);
    EXPECT_EQ(GetSoundEffectManagerState().fadeHold, 0) << "the entry's fade hold ends with a kept battle too";
    bool passedRematchReset = false;
    for (int i = 0; i < 2000 && GetVsScreenControl().loadState != 6; ++i) {
        VsLoadStep();
        passedRematchReset = passedRematchReset || GetVsScreenControl().loadState == 8;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(GetVsScreenControl().loadState, 6);
    EXPECT_TRUE(passedRematchReset);
    EXPECT_EQ(KxtJudge().judgeMode, 0) << "the rematch judges the round-state gauges again";
    EXPECT_EQ(g_resourceRuns.load(), 0);
    EXPECT_EQ(g_loadRuns.load(), 0);
    EXPECT_EQ(g_endRuns.load(), 1);
}

// A loader that cannot start, or the end loader failing, would leave the screen waiting for
// ever: the load has failed and the screen leaves for the title.
TEST_F(VsLoad, ALoaderThatCannotStartOrFailsEndsTheVisitAsALoadFailure)
{
    struct Case {
        const char* name;
        int32_t startState;
        bool failStart;
        int32_t endResult;
    };
    const Case cases[] = {
        {"first loader cannot start", 0, true, 1},
        {"end loader cannot start", 3, true, 1},
        {"end loader fails", 3, false, 0},
    };
    for (const Case& c : cases) {
        GetVsScreenControl() = VS_SCREEN_CONTROL{};
        GetVsScreenControl().quickLoad = 1;
        g_endResult = c.endResult;
        CSoundEffect_Manager::HoldFades();
        SetVsLoadState(c.startState);
        if (c.failStart) FailNextLoaderStart();
        for (int i = 0; i < 2000 && GetVsScreenControl().loadFailed == 0; ++i) {
            VsLoadStep();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(GetVsScreenControl().loadFailed, 1) << c.name;
        EXPECT_EQ(GetSoundEffectManagerState().fadeHold, 0) << c.name << ": a failed load holds no fades";
        int32_t skip = 0;
        EXPECT_EQ(VsScreenDecide(kSceneVersusLoad, skip, 0), -1) << c.name;
        JoinVsLoaders();
        ClearMatchLoadAbort();
    }
}

// Leaving while the battle still loads: the loaders are asked to stop first, so the wait ends.
TEST_F(VsLoad, LeavingWhileLoadingRaisesTheAbortBeforeWaiting)
{
    g_holdLoad = true;
    SetVsLoadState(0);
    ASSERT_TRUE(StepUntilState(2));
    ASSERT_EQ(GetVsLoadThread().IsRunning(), 1);
    const auto start = std::chrono::steady_clock::now();
    TeardownVsScreen();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(GetVsLoadThread().IsRunning(), 0);
    EXPECT_TRUE(IsMatchLoadAborted());
}

TEST_F(VsLoad, TheDecisionWaitsForTheBattleThenForTimeOutOrSkip)
{
    struct Case {
        const char* name;
        int32_t scene, entry, quick, timeOut, skip, abort, result;
        int32_t expected;
    };
    const Case cases[] = {
        {"other scene", kSceneTitle, 0, 0, 0, 0, 0, 1, -1},
        {"entry frame", kSceneVersusLoad, 1, 0, 0, 0, 0, 1, -1},
        {"presenting", kSceneVersusLoad, 0, 0, 0, 0, 0, 1, 0},
        {"time out", kSceneVersusLoad, 0, 0, 1, 0, 0, 1, 1},
        {"skip", kSceneVersusLoad, 0, 0, 0, 1, 0, 1, 1},
        {"quick load", kSceneVersusLoad, 0, 1, 0, 0, 0, 1, 1},
        {"aborted", kSceneVersusLoad, 0, 0, 1, 0, 1, 1, -1},
        {"battle loader failed", kSceneVersusLoad, 0, 0, 1, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        GetVsLoadJobs().load = c.result == 1 ? &FakeLoad : +[]() -> int32_t { return 0; };
        GetVsLoadThread().Start();
        GetVsLoadThread().Wait();
        GetSceneState().sceneId = c.scene;
        GetSceneState().entryParameter = c.entry;
        VS_SCREEN_CONTROL& control = GetVsScreenControl();
        control.quickLoad = c.quick;
        control.timeOut = c.timeOut;
        control.abort = c.abort;
        int32_t skip = c.skip;
        EXPECT_EQ(VsScreenDecide(kSceneVersusLoad, skip, 0), c.expected) << c.name;
        GetVsLoadThread().Join();
    }
    // A loader still running holds the decision whatever else is there.
    g_holdLoad = true;
    GetVsLoadJobs().load = &FakeLoad;
    GetVsLoadThread().Start();
    GetSceneState() = SceneState{kSceneVersusLoad};
    GetVsScreenControl().timeOut = 1;
    GetVsScreenControl().abort = 0;
    int32_t skip = 1;
    EXPECT_EQ(VsScreenDecide(kSceneVersusLoad, skip, 0), 0);
    g_holdLoad = false;
    GetVsLoadThread().Join();
}

// The System page's skip switches end the presentation by themselves once the battle is loaded:
// byte 2 in an offline versus, byte 3 in an online one; the other byte changes nothing.
TEST_F(VsLoad, TheSkipSwitchOfTheBattlesKindEndsThePresentation)
{
    SetVsLoadState(0);
    ASSERT_TRUE(StepUntilState(2));
    for (int i = 0; i < 2000 && GetVsLoadThread().IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GetVsScreenControl().quickLoad = 0;
    std::span<uint8_t> settings = GetSystemSettingData().MutableBytes();
    const struct {
        uint8_t online, offlineSwitch, onlineSwitch;
        bool skipped;
    } cases[] = {
        {0, 0, 0, false}, {0, 1, 0, true}, {0, 0, 1, false}, {1, 0, 0, false}, {1, 0, 1, true}, {1, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "online " << int(c.online) << ", bytes 2/3 " << int(c.offlineSwitch) << "/"
                                        << int(c.onlineSwitch));
        if (c.online != 0) GetMatchStream().SetNetworkBattle();
        else GetMatchStream().ClearNetworkBattle();
        settings[2] = c.offlineSwitch;
        settings[3] = c.onlineSwitch;
        SetVsLoadState(2);
        GetVsScreen().frameCounter = 0;
        VsScreenFrame();
        EXPECT_EQ(GetVsScreenControl().loadState >= 3, c.skipped);
        EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    }
    GetMatchStream().ClearNetworkBattle();
    settings[2] = settings[3] = 0;
}

// Finishing the screen with its stop-sound word cancels the streamed sound loader; without it a
// sound that streams goes on.
// The end of loading in a rank match: both loaded signals, the connection wait (no session here:
// over at once), then the start exchange by member; offline and a player match start at once.
TEST(VsOnlineStart, ARankMatchStartsOnceBothAreLoadedAndTheStartMarksAreExchanged)
{
    MatchSession& s = GetMatchSession();
    MatchStream& stream = s.stream;
    const uint8_t oldBattle = stream.networkBattle;
    const int32_t oldMode = s.onlineMode, oldLocal = stream.localSide;
    auto clearSignals = [&] {
        for (auto& side : stream.signalFlags) side[0] = side[1] = 0;
    };

    stream.networkBattle = 0;
    ResetVsOnlineStart();
    EXPECT_EQ(VsOnlineStartAnswer(), 1) << "offline";
    stream.networkBattle = 1;
    s.onlineMode = 2;
    EXPECT_EQ(VsOnlineStartAnswer(), 1) << "a player match";

    for (int32_t member : {0, 1}) {
        s.onlineMode = 1;
        stream.localSide = member;
        clearSignals();
        ResetVsOnlineStart();
        EXPECT_EQ(VsOnlineStartAnswer(), 0) << "the peer has not loaded";
        EXPECT_EQ(stream.signalFlags[member][0], 1) << "this side's loaded signal is up";
        stream.signalFlags[1 - member][0] = 1;  // the peer's loaded signal arrives
        EXPECT_EQ(VsOnlineStartAnswer(), 0) << member << ": the peer's start mark is missing";
        EXPECT_EQ(s.startBarrier[size_t(member)], 1) << "the own mark is set";
        EXPECT_EQ(VsOnlineStartAnswer(), 0);
        s.startBarrier[size_t(1 - member)] = 1;  // the peer's 178 (mark B) or 179 (mark A)
        if (member == 0) {
            AgreeSyncStart(200000);
            EXPECT_EQ(VsOnlineStartAnswer(), 0) << "the agreed start moment is 200 ms away";
            AgreeSyncStart(1000);
        }
        EXPECT_EQ(VsOnlineStartAnswer(), 1) << member;
        EXPECT_EQ(VsOnlineStartAnswer(), 1) << "started stays started";
    }
    clearSignals();
    ResetVsOnlineStart();
    stream.networkBattle = oldBattle;
    s.onlineMode = oldMode;
    stream.localSide = oldLocal;
}

// A rollback session that only counts its polls and says whether it still synchronises.
struct CountingSession : GGPOSession {
    int polls = 0;
    bool synchronizing = true;
    GGPOErrorCode DoPoll(int) override
    {
        ++polls;
        return GGPO_OK;
    }
    GGPOErrorCode AddPlayer(GGPOPlayer*, GGPOPlayerHandle*) override { return GGPO_OK; }
    GGPOErrorCode AddLocalInput(GGPOPlayerHandle, void*, int) override { return GGPO_OK; }
    GGPOErrorCode SyncInput(void*, int, int*) override { return GGPO_OK; }
    GGPOErrorCode IncrementFrame() override { return GGPO_OK; }
    bool IsSynchronizing() const override { return synchronizing; }
};

// Once this side's connection wait is over it still polls the session every frame while it waits
// for the start marks: the peer may still be synchronising, and without this side's answers its
// wait would never end (both sides would wait for ever).
TEST(VsOnlineStart, TheSessionIsPolledEveryFrameAlsoAfterThisSidesWaitHasEnded)
{
    MatchSession& s = GetMatchSession();
    MatchStream& stream = s.stream;
    const uint8_t oldBattle = stream.networkBattle;
    const int32_t oldMode = s.onlineMode, oldLocal = stream.localSide;
    for (auto& side : stream.signalFlags) side[0] = side[1] = 0;
    stream.networkBattle = 1;
    s.onlineMode = 1;
    stream.localSide = 1;
    ResetVsOnlineStart();
    EXPECT_EQ(VsOnlineStartAnswer(), 0);
    stream.signalFlags[0][0] = 1;  // the peer has loaded
    auto owned = std::make_unique<CountingSession>();
    CountingSession& session = *owned;
    AdoptRollbackSession(std::move(owned));
    EXPECT_EQ(VsOnlineStartAnswer(), 0) << "still synchronising";
    EXPECT_EQ(session.polls, 1);
    session.synchronizing = false;
    EXPECT_EQ(VsOnlineStartAnswer(), 0) << "connected; the peer's start mark is missing";
    EXPECT_EQ(s.startBarrier[1], 1);
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(VsOnlineStartAnswer(), 0);
    EXPECT_EQ(session.polls, 5) << "one poll a frame while the start marks are exchanged";

    CloseRollbackSession();
    for (auto& side : stream.signalFlags) side[0] = side[1] = 0;
    ResetVsOnlineStart();
    stream.networkBattle = oldBattle;
    s.onlineMode = oldMode;
    stream.localSide = oldLocal;
}

// The ready handshake of an online battle: phase 1 goes out only once this side's battle has
// loaded, phase 2 only once the presentation is over, and the battle waits for both of the other
// side's notices. A rank match runs the match handshake, a player match the room's (its notices
// carry this player's play-order position to every other member); offline nothing is waited for.
TEST_F(VsLoad, AnOnlineBattleWaitsUntilBothReadyPhasesArePassed)
{
    MatchSession& s = GetMatchSession();
    const int32_t oldMode = s.onlineMode;
    const uint8_t oldBattle = s.stream.networkBattle;
    static std::vector<std::pair<int32_t, std::vector<uint8_t>>> roomSent;
    roomSent.clear();
    ROOM_HANDSHAKE_VIEW& room = GetRoomHandshakeView();
    room = ROOM_HANDSHAKE_VIEW{};
    // Member 4 is this player at play-order position 1; member 2 plays at 0, member 5 watches.
    room.playOrder[0] = 2;
    room.playOrder[1] = 4;
    room.playOrder[2] = 5;
    room.playOrderCount = 3;
    room.rowInUse[2] = room.rowInUse[4] = room.rowInUse[5] = 1;
    room.localMember = 4;
    room.sendToRow = [](int32_t row, const uint8_t* data, uint32_t length) {
        roomSent.emplace_back(row, std::vector<uint8_t>(data, data + length));
    };
    auto step = [] {
        VsLoadStep();
        StepVsReadyHandshake();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    auto stepUntil = [&](int32_t state) {
        for (int i = 0; i < 2000 && GetVsScreenControl().loadState != state; ++i) step();
        return GetVsScreenControl().loadState == state;
    };

    s.stream.networkBattle = 0;
    StartVsReadyHandshake();
    EXPECT_TRUE(IsVsReadyHandshakeDone()) << "offline nothing is waited for";

    s.stream.networkBattle = 1;
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "rank match" : "player match");
        s.onlineMode = mode;
        roomSent.clear();
        GetMatchHandshake().Reset();
        ResetRoomHandshake();
        CMemberHandshake& h = mode == 1 ? GetMatchHandshake() : GetRoomHandshake();
        // The peer's phase-1 notice can come before this side has even loaded: it is kept.
        h.answer1 = 1;
        g_holdLoad = true;
        SetVsLoadState(0);
        StartVsReadyHandshake();
        ASSERT_TRUE(stepUntil(2));
        for (int i = 0; i < 5; ++i) step();
        EXPECT_EQ(h.state, 1) << "nothing is announced while the battle loads";
        EXPECT_TRUE(roomSent.empty());

        g_holdLoad = false;
        for (int i = 0; i < 2000 && GetVsLoadThread().IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step();
        step();
        EXPECT_EQ(h.state, 3) << "phase 1 announced, the early answer taken; the presentation still runs";
        for (int i = 0; i < 5; ++i) step();
        EXPECT_EQ(h.state, 3) << "phase 2 waits for the end of the presentation";

        SetVsLoadState(3);
        ASSERT_TRUE(stepUntil(6));
        step();
        EXPECT_EQ(h.state, 4);
        EXPECT_FALSE(IsVsReadyHandshakeDone()) << "loaded, but the peer's phase 2 is missing";
        if (mode == 1) {
            h.answer2 = 1;
        } else {
            OnRoomReadyMessage(2, 0);
            using Sent = std::vector<std::pair<int32_t, std::vector<uint8_t>>>;
            const Sent expected{{2, {0, 147, 0, 1}}, {5, {0, 147, 0, 1}}, {2, {0, 148, 0, 1}}, {5, {0, 148, 0, 1}}};
            EXPECT_EQ(roomSent, expected) << "each phase once, to every other member, with position 1";
        }
        step();
        EXPECT_TRUE(IsVsReadyHandshakeDone());
        JoinVsLoaders();
        ClearMatchLoadAbort();
    }

    GetMatchHandshake().Reset();
    ResetRoomHandshake();
    room = ROOM_HANDSHAKE_VIEW{};
    s.stream.networkBattle = oldBattle;
    s.onlineMode = oldMode;
    StartVsReadyHandshake();
}

TEST(VsFinish, TheStopSoundWordCancelsTheStreamedSound)
{
    CAsyncSoundLoader& loader = GetStreamedSoundLoader();
    loader.state = CAsyncSoundLoader::kEnded;
    FinishVsScreen(0, 0, 0);
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kEnded);
    FinishVsScreen(0, 0, 1);
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kIdle);
}

TEST(VsStage, ADifferentStageReleasesTheLoadedOneTheSameStageKeepsIt)
{
    SetCurrentStageIndex(3);
    ReleaseStageIfChanged(3);
    EXPECT_EQ(GetCurrentStageIndex(), 3);
    ReleaseStageIfChanged(4);
    EXPECT_EQ(GetCurrentStageIndex(), -1);
    EXPECT_FALSE(AreStageResourcesLoaded());
}

// The attract demonstration's fighters are both the computer's, the teams alternating.
// With the network log open, entering the attract demonstration writes the two fighters to it.
TEST_F(VsLoad, TheDemonstrationNamesItsFightersInTheNetworkLog)
{
    TempDataFolder folder;
    CNetworkLog& log = GetNetworkLog();
    log.Open("net.txt");
    log.SetTimeStamps(false);
    GetSceneState().sceneId = kSceneVersusVariant;
    GetSceneState().entryParameter = 1;
    VsDemoFrame();
    const std::vector<std::string> lines = log.GetLines();
    log.Close();
    log.WaitWritten();
    log.SetTimeStamps(true);
    ASSERT_EQ(lines.size(), 1u);
    std::string names[2];
    const std::string expected = std::string(" ") + FormatCharaLongName(names[0], uint32_t(GetPlayerSelect(0).chara)) + " [" +
                                 std::to_string(GetPlayerSelect(0).color) + "] vs " +
                                 FormatCharaLongName(names[1], uint32_t(GetPlayerSelect(1).chara)) + " [" +
                                 std::to_string(GetPlayerSelect(1).color) + "]";
    EXPECT_EQ(lines[0], expected);
    GetVsScreenControl().demoMark = 0;
    Battle().status.demo = 0;
    ResetPlayerSelect(0);
    ResetPlayerSelect(1);
}

TEST(VsStage, TheDemonstrationLayoutMakesBothSidesComputerFighters)
{
    CBattleWorld world;
    CBattleScope scope{world};
    GetPlayerSelect(0) = PLAYER_SELECT{0, 0, 0, 0, 1, -1, 0};
    GetPlayerSelect(1) = PLAYER_SELECT{0, 0, 0, 0, 0, -1, 0};
    MATCH_CHARA_LIST list;
    GetVsScreenControl().demoMark = 1;
    BuildMatchCharaList(list);
    GetVsScreenControl().demoMark = 0;
    for (int32_t slot = 0; slot < 6; ++slot) EXPECT_EQ(list.slots[size_t(slot)].ownerSide, slot & 1) << slot;
    EXPECT_EQ(list.slots[0].control, 1);
    EXPECT_EQ(list.slots[1].control, 1);
    BuildMatchCharaList(list);
    EXPECT_EQ(list.slots[0].control, 0) << "outside the demonstration the selection stands";
    ResetPlayerSelect(0);
    ResetPlayerSelect(1);
}

// An online event pulls the screen away while the battle loads: the loaders are asked to stop,
// the interruption writes the title itself, and the battle is released.
TEST_F(VsLoad, AnInterruptionStopsTheLoadersAndLetsTheInterruptionChooseTheScene)
{
    g_holdLoad = true;
    SetVsLoadState(0);
    ASSERT_TRUE(StepUntilState(2));
    GetSceneInterruptInputs().matchErrorCode = 5;
    VsScreenFrame();
    GetSceneInterruptInputs() = SceneInterruptInputs{};
    EXPECT_TRUE(IsMatchLoadAborted());
    EXPECT_EQ(GetVsLoadThread().IsRunning(), 0) << "joined on leaving";
    EXPECT_EQ(GetVsScreenControl().interrupt, 1);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().entryParameter, 1);
}

class ArcadeSetup : public TwoCharacterRouteTest {
protected:
    void SetUp() override
    {
        TwoCharacterRouteTest::SetUp();
        world.status.battleMode = 0;
        world.status.localSide = 0;
    }
    void TearDown() override
    {
        TwoCharacterRouteTest::TearDown();
        ResetPlayerSelect(0);
        ResetPlayerSelect(1);
    }
};

TEST_F(ArcadeSetup, TheRouteEntryGivesOpponentStageColourAndMusic)
{
    struct Case {
        const char* name;
        bool route;
        int32_t playerChara, playerColour;
        int32_t enemy, stage, colour, bgm;
        int32_t opponent, opponentColour, battleStage, music;
    };
    const Case cases[] = {
        {"route entry", true, 0, 0, 1, 7, 3, 11, 1, 3, 7, 11},
        {"entry without music plays the opponent's", true, 0, 0, 1, 7, -1, -1, 1, 0, 7, 6},
        {"mirror match moves off the player's colour", true, 1, 0, 1, 7, -1, 11, 1, 1, 7, 11},
        {"no route: character 0 on stage 1", false, 1, 0, 0, 0, 0, 0, 0, 0, 1, 5},
    };
    for (const Case& c : cases) {
        STAGE_TABLE& route = GetLocalPcInfo().route;
        route.Reset();
        GetLocalPcInfo().stageIndex = 0;
        if (c.route) {
            route.loaded = 1;
            route.count = 1;
            route.entries[0].Clear();
            route.entries[0].enemy = c.enemy;
            route.entries[0].stageNo = c.stage;
            route.entries[0].color = c.colour;
            route.entries[0].bgm = c.bgm;
        }
        world.status.playKind = 0;
        GetPlayerSelect(0) = PLAYER_SELECT{0, c.playerColour, c.playerChara, 0, 0, -1, 0};
        GetPlayerSelect(1) = PLAYER_SELECT{0, 0, 0, 0, 1, -1, 0};
        SetBattleStageIndex(2);
        EXPECT_EQ(SetupArcadeMatch(), c.music) << c.name;
        EXPECT_EQ(GetPlayerSelect(1).chara, c.opponent) << c.name;
        EXPECT_EQ(GetPlayerSelect(1).control, 1) << c.name << ": the computer plays the opponent";
        EXPECT_EQ(GetPlayerSelect(1).color, c.opponentColour) << c.name;
        EXPECT_EQ(GetBattleStageIndex(), c.battleStage) << c.name;
    }
}

// Survival gives its opponents no colour: each is drawn among the ten colours every fighter may
// wear, and the character select's side record is left as it was.
TEST_F(ArcadeSetup, SurvivalOpponentsWearARandomColour)
{
    STAGE_TABLE& route = GetLocalPcInfo().route;
    route.Reset();
    route.loaded = 1;
    route.count = 1;
    route.entries[0].Clear();
    route.entries[0].enemy = 1;
    route.entries[0].stageNo = 7;
    route.entries[0].color = -1;
    world.status.playKind = 4;
    GetCharaSelectSide(1).chara = 0;
    std::set<int32_t> worn;
    for (int32_t seed = 1; seed <= 12; ++seed) {
        GetCharaSelectRandom().Seed(seed);
        GetLocalPcInfo().stageIndex = 0;
        GetPlayerSelect(0) = PLAYER_SELECT{0, 0, 0, 0, 0, -1, 0};
        GetPlayerSelect(1) = PLAYER_SELECT{0, 0, 0, 0, 1, -1, 0};
        SetupArcadeMatch();
        EXPECT_EQ(GetPlayerSelect(1).chara, 1);
        EXPECT_EQ(GetPcInfo(1).color, GetPlayerSelect(1).color);
        worn.insert(GetPlayerSelect(1).color);
    }
    EXPECT_GT(worn.size(), 1u) << "the colour is drawn, not fixed";
    EXPECT_GE(*worn.begin(), 0);
    EXPECT_LT(*worn.rbegin(), 10);
    EXPECT_EQ(GetCharaSelectSide(1).chara, 0);
}

}  // namespace
