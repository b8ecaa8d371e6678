#include "code/sceneproc/battle/battleonline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padinput.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/padinput/padstate.h"
#include "code/savedata/savedata.h"
#include "librariesandsdks/ggpo/p2p.h"
#include "network/rollback/deferredachievement.h"
#include "network/match/matchseries.h"
#include "network/profile/networkprofile.h"
#include "network/rollback/rollbackglue.h"
#include "network/rollback/synctest_fixture.h"
#include "base/bytestream.h"

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/rounds/btlmatchend.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/scene/battle/battleend.h"
#include "code/scene/battle/battleintro.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchsession.h"
#include "network/room/networkroom.h"
#include "network/transport/netframe.h"
#include "network/transport/networkstatus.h"
#include "code/padinput/padscreenwords.h"

namespace {

// The link reads the local pad: each test starts from the pad layer of a fresh program.
class BattleOnlineLink : public PadLayerTest {};

// A decided online match reaches the match layer's result report through the battle's online link.
TEST_F(BattleOnlineLink, DecidedOnlineMatchReachesTheResultReport)
{
    CBattleWorld world;
    CBattleScope scope{world};
    ConnectBattleOnline(world);
    MatchSession& s = GetMatchSession();
    {
        std::lock_guard lock(MatchMutex());
        ResetMatchState();
    }
    s.seriesWins[0] = s.seriesWins[1] = 0;

    ROUND_BOOKING b;
    b.battleMode = 1;
    b.winnerSide = 1;
    b.matchDecided = 1;
    b.sideChara = {3, 4};
    ApplyMatchEndBooking(b);
    EXPECT_EQ(s.seriesWins[1], 0) << "not a network battle: nothing is reported";

    s.onlineMode = 1;
    s.matchKind = 1;
    s.stream.localSide = 0;
    s.stream.SetNetworkBattle();
    EXPECT_TRUE(world.Services().online->IsNetworkBattle());
    EXPECT_EQ(world.Services().online->LobbyKind(), 1);
    ApplyMatchEndBooking(b);
    EXPECT_EQ(s.seriesWins[1], 1);

    s.stream.ClearNetworkBattle();
    s.stream.localSide = -1;
    s.onlineMode = s.matchKind = 0;
    s.seriesWins[1] = 0;
    SetRollbackBattleHooks({});
}

// The battle's wait for its peer writes the network layer's battle end code, once: a code another
// check set first stays. The codes are the match errors that take the online screens away, except
// a seat given up from the room's menu (15), with which the match goes on to its end.
TEST_F(BattleOnlineLink, TheBattleEndCodeIsTheMatchErrorExceptAGivenUpSeat)
{
    CBattleOnlineLink link;
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    status.battleEndCode = 0;
    EXPECT_FALSE(link.NetworkErrorPending());
    link.SetNetworkError(16);
    EXPECT_TRUE(link.NetworkErrorPending());
    link.SetNetworkError(11);
    EXPECT_EQ(status.battleEndCode, 16) << "the first end code stays";
    const struct {
        int32_t endCode, matchError;
    } cases[] = {{0, 0}, {13, 13}, {16, 16}, {17, 17}, {8, 8}, {15, 0}};
    for (const auto& c : cases) {
        status.battleEndCode = c.endCode;
        EXPECT_EQ(OnlineMatchErrorCode(), c.matchError) << "end code " << c.endCode;
    }
    status.battleEndCode = 0;
}

// A battle played beside a room (its training) holds while the room joins or runs a match of its
// own, and while the room's extra menu is over it; the room's own battle, a network battle, holds
// only while the network layer reports its peer failed. The frame preparation latches the answer.
TEST_F(BattleOnlineLink, TheRoomAndTheNetworkHoldTheBattle)
{
    CBattleWorld world;
    CBattleScope scope{world};
    ConnectBattleOnline(world);
    CNetworkRoom& room = GetNetworkRoom();
    MatchStream& stream = GetMatchSession().stream;
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    const struct {
        RoomState state;
        int32_t menuShown;
        uint8_t peerFailed;
        bool network;
        int32_t halt;
    } cases[] = {
        {RoomState::kIdle, 1, 0, false, 0},
        {RoomState::kInRoom, 0, 0, false, 0},
        {RoomState::kInRoom, 1, 0, false, 1},
        {RoomState::kAfterMatchUnplayed, 0, 0, false, 0},
        {RoomState::kMatchConnection, 0, 0, false, 0},
        {RoomState::kWaitingForOwner, 0, 0, false, 1},
        {RoomState::kMatchStarting, 0, 0, false, 1},
        {RoomState::kInBattle, 0, 0, false, 1},
        {RoomState::kInBattle, 1, 0, true, 0},
        {RoomState::kInBattle, 0, 1, true, 1},
        {RoomState::kIdle, 0, 1, false, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        room.SetState(c.state);
        RoomExtraMenuShown() = c.menuShown;
        status.problemFlag = c.peerFailed;
        if (c.network) stream.SetNetworkBattle();
        else stream.ClearNetworkBattle();
        PrepareBattleFrame({.logic = 1, .draw = 1});
        EXPECT_EQ(world.g.NetworkStop, c.halt) << i;
        EXPECT_EQ(world.g.NetworkStopPending, c.halt) << i;
    }
    room.SetState(RoomState::kIdle);
    RoomExtraMenuShown() = 0;
    status.problemFlag = 0;
    stream.ClearNetworkBattle();
    SetRollbackBattleHooks({});
}

}  // namespace


namespace {

using namespace battletest;

TEST(RollbackSnapshot, SaveLoadSaveIsIdenticalAndAShortSnapshotIsRefused)
{
    imagetest::KeptOutsideRecords outside;
    SyntheticBattle b;
    // Records kept beside the battle by their owners: a side's player record and the music fade.
    GetSidePlayerResult(1).setupCount = 5;
    GetBgmFade().SetFade(8, 30);
    DeferredAchievements().Clear();
    DeferredAchievements().QueueUnlock(7);
    GetMatchSession().stream.matchSeed = 1234;
    GetSideProfile(1).SetCharaRating(2, 1500);
    std::vector<uint8_t> first(kRollbackSnapshotBytes), second(kRollbackSnapshotBytes);
    const size_t n = SaveBattleSnapshot(1, first);
    ASSERT_GT(n, 0u);
    const size_t profiles = 3 * CNetworkPlayerProfile::kSnapshotBytes;
    EXPECT_EQ(SaveBattleSnapshot(0, second) + kNetMatchWordsSize + profiles, n)
        << "the rollback variant adds the match words and the profiles";
    std::vector<uint8_t> profileBytes(profiles);
    ASSERT_EQ(WriteProfilesSnapshot(profileBytes.data(), profiles), profiles);

    for (int i = 0; i < 10; ++i) RunBattleFrame(1, 0, 0);
    DeferredAchievements().Clear();
    GetMatchSession().stream.matchSeed = 0;
    ClearSideProfile(1);
    GetSidePlayerResult(1).setupCount = 0;
    GetBgmFade().Reset();
    std::vector<uint8_t> clearedProfiles(profiles);
    ASSERT_EQ(WriteProfilesSnapshot(clearedProfiles.data(), profiles), profiles);
    ASSERT_NE(clearedProfiles, profileBytes) << "the side profile's rating is part of its snapshot form";
    const std::vector<uint8_t> moved = b.world.SaveState();

    EXPECT_FALSE(LoadBattleSnapshot(1, std::span(first).first(n - 1)));
    EXPECT_EQ(b.world.SaveState(), moved) << "a short snapshot changes nothing";
    EXPECT_TRUE(DeferredAchievements().entries.empty());

    EXPECT_EQ(GetSidePlayerResult(1).setupCount, 0);

    ASSERT_TRUE(LoadBattleSnapshot(1, std::span(first).first(n)));
    EXPECT_EQ(GetMatchSession().stream.matchSeed, 1234u);
    EXPECT_EQ(GetSidePlayerResult(1).setupCount, 5);
    EXPECT_EQ(GetBgmFade().totalFrames, 8);
    std::vector<uint8_t> loadedProfiles(profiles);
    ASSERT_EQ(WriteProfilesSnapshot(loadedProfiles.data(), profiles), profiles);
    EXPECT_EQ(loadedProfiles, profileBytes) << "the profiles come back with the rollback variant";
    EXPECT_EQ(DeferredAchievements().entries.size(), 1u);
    CRollbackChecksum sum(second.data());
    ASSERT_EQ(SaveBattleSnapshot(1, second, &sum), n);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + long(n), second.begin()));
    EXPECT_EQ(sum.Finish(second.data() + n), RollbackChecksum(std::span(first).first(n)))
        << "the sum taken while the snapshot is written is the sum of its bytes";
    EXPECT_EQ(SaveBattleSnapshot(1, std::span(second).first(n - 1)), 0u) << "a buffer too short is refused";

    DeferredAchievements().Clear();
    GetMatchSession().stream.matchSeed = 0;
    ClearSideProfile(1);
}

// The snapshot copies the profiles' kept image while no profile was handed out for a change; a
// profile changed through its accessor between two saves is written afresh, and a save with
// nothing changed writes the same bytes again.
TEST(RollbackSnapshot, TheProfilesImageFollowsAChangedProfile)
{
    SyntheticBattle b;
    std::vector<uint8_t> first(kRollbackSnapshotBytes), second(kRollbackSnapshotBytes), third(kRollbackSnapshotBytes);
    const size_t n = SaveBattleSnapshot(1, first);
    ASSERT_GT(n, 0u);
    CNetworkPlayerProfile& local = GetLocalProfile();
    const uint32_t rating = local.stored.versusStats[3].rating;
    local.SetCharaRating(3, rating + 250);
    ASSERT_EQ(SaveBattleSnapshot(1, second), n);
    const size_t profiles = 3 * CNetworkPlayerProfile::kSnapshotBytes;
    std::vector<uint8_t> profileBytes(profiles);
    ASSERT_EQ(WriteProfilesSnapshot(profileBytes.data(), profiles), profiles);
    EXPECT_NE(std::search(second.begin(), second.begin() + long(n), profileBytes.begin(), profileBytes.end()),
              second.begin() + long(n))
        << "the changed profiles are in the snapshot";
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + long(n), second.begin()));
    ASSERT_EQ(SaveBattleSnapshot(1, third), n);
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + long(n), third.begin()));
    GetLocalProfile().SetCharaRating(3, rating);
}

// The battle under the rollback kit's sync test: every frame is saved with its checksum, and the
// kit rolls back 1, 3 and 8 frames and runs them again, 3,000 frames in all; the runs must agree.
TEST(RollbackSnapshot, BattleRunsIdenticallyUnderRollback)
{
    for (int distance : {1, 3, 8}) {
        SyntheticBattle b;
        ConnectBattleOnline(b.world);
        SyncTestBackend* session = AdoptSyncTestSession(distance, 2);
        for (int frame = 0; frame < 1000; ++frame) {
            PollRollbackSession(true);
            RollbackFrameStep();
        }
        EXPECT_EQ(session->FirstMismatch().frame, -1) << "rolling back " << distance << " frames";
        EXPECT_TRUE(b.world.Services().online->HasRollbackSession());
        EXPECT_LE(b.world.Services().online->ConfirmedLogicFrame(), b.world.matchFrame);
        EXPECT_EQ(RollbackBuffersInUse() <= 70u, true);
        CloseRollbackSession();
    }
    SetRollbackBattleHooks({});
}


// The round's intro, the announcers it waits on and the match layer's battle counter live outside
// the battle world, yet a rolled-back frame must find them as they were: the intro frees the
// fighters and the counter seeds each round. They come back with the snapshot, and a snapshot
// refused as short leaves them alone.
TEST(RollbackSnapshot, IntroAnnouncersAndBattleCounterComeBack)
{
    SyntheticBattle b;
    BATTLE_INTRO& intro = GetBattleIntro();
    CBtlAnnounce& announce = GetBtlAnnounce();
    auto setState = [&](int32_t v) {
        intro.Reset();
        intro.Enter(v);
        intro.fadeValue = 100 * v;
        IntroPreRunWord() = v;
        announce.round.progress = v;
        announce.fight.counter = v + 1;
        RoundIntroState() = v % 3;
        GetBtlAnnounceKo().finishKind = v + 2;
        GetBtlAnnounceWinner().winnerSide = v & 1;
        GetMatchLayerControl().battleCounter = 40 + v;
    };
    auto expectState = [&](int32_t v, const char* what) {
        EXPECT_EQ(intro.state, v) << what;
        EXPECT_EQ(intro.fadeValue, 100 * v) << what;
        EXPECT_EQ(IntroPreRunWord(), v) << what;
        EXPECT_EQ(announce.round.progress, v) << what;
        EXPECT_EQ(announce.fight.counter, v + 1) << what;
        EXPECT_EQ(RoundIntroState(), v % 3) << what;
        EXPECT_EQ(GetBtlAnnounceKo().finishKind, v + 2) << what;
        EXPECT_EQ(GetBtlAnnounceWinner().winnerSide, v & 1) << what;
        EXPECT_EQ(GetMatchLayerControl().battleCounter.load(), 40 + v) << what;
    };
    setState(5);
    std::vector<uint8_t> saved(kRollbackSnapshotBytes);
    const size_t n = SaveBattleSnapshot(1, saved);
    ASSERT_GT(n, 0u);
    setState(7);
    EXPECT_FALSE(LoadBattleSnapshot(1, std::span(saved).first(n - 1)));
    expectState(7, "a short snapshot");
    ASSERT_TRUE(LoadBattleSnapshot(1, std::span(saved).first(n)));
    expectState(5, "after the load");
    setState(0);
    GetMatchLayerControl().battleCounter = 0;
}

// A round created in a frame that is rolled back and run again is seeded as the first time: the
// battle's generator ends the same, and the counter is raised once.
TEST(RollbackSnapshot, ARoundCreatedAgainDrawsTheSameNumbers)
{
    SyntheticBattle b;
    ConnectBattleOnline(b.world);
    MatchStream& stream = GetMatchSession().stream;
    stream.SetNetworkBattle();
    GetMatchLayerControl().battleCounter = 3;
    std::vector<uint8_t> saved(kRollbackSnapshotBytes);
    const size_t n = SaveBattleSnapshot(1, saved);
    ASSERT_GT(n, 0u);
    auto createdRound = [&] {
        CreateBattleRound();
        std::array<uint8_t, CRandomGenerator::kStateSize> random{};
        b.world.random.SaveState(random.data());
        return random;
    };
    const auto first = createdRound();
    EXPECT_EQ(GetMatchLayerControl().battleCounter.load(), 4);
    ASSERT_TRUE(LoadBattleSnapshot(1, std::span(saved).first(n)));
    EXPECT_EQ(createdRound(), first);
    EXPECT_EQ(GetMatchLayerControl().battleCounter.load(), 4);
    stream.ClearNetworkBattle();
    GetMatchLayerControl().battleCounter = 0;
    SetRollbackBattleHooks({});
}

// One frame under the session with the given synchronised directions and buttons.
void RunSessionFrame(int dir0, int dir1, uint32_t buttons0, uint32_t buttons1, int32_t mode)
{
    uint8_t block[32] = {};
    bytes::StoreU32BE(block + 0, uint32_t(dir0));
    bytes::StoreU32BE(block + 16, uint32_t(dir1));
    bytes::StoreU32BE(block + 8, buttons0);
    bytes::StoreU32BE(block + 24, buttons1);
    RunRollbackFrame(block, mode);
}

// The passes of a game frame after its session step, as the battle scene runs them.
void GameFramePasses()
{
    RunBattleFrame(0, 1, 0);
    RunBattleFrame(0, 0, 1);
}

// The battle's image without its HUD: the HUD follows the drawing passes, which a re-simulated
// frame does not run, so it may lag on the peer that rolled back; the fight itself may not.
std::vector<uint8_t> ImageWithoutHud(CBattleWorld& world)
{
    std::vector<uint8_t> image(kRollbackSnapshotBytes);
    bytes::SpanWriter writer(image);
    const size_t hud = CBattleWorld::ImageSectionIndex("battle HUD");
    for (size_t section = 0; section < CBattleWorld::ImageSectionCount(); ++section) {
        if (section != hud) world.SaveImageSection(section, writer);
    }
    image.resize(writer.ok() ? writer.position() : 0);
    return image;
}

// A mispredicted frame leaves nothing behind: frames run from a saved frame with the confirmed
// input give the same battle whether or not frames with a predicted input ran and were rolled
// back in between. Both sides' directions and buttons are mispredicted.
TEST(RollbackSnapshot, RolledBackPredictionLeavesNoTrace)
{
    struct Case {
        const char* what;
        int predictedDir0, predictedDir1;
        uint32_t predictedButtons1;
        int frames;
        int32_t moveMode;  // the fight's move mode while the frames run (the intro disables it)
    };
    const Case cases[] = {
        {"one frame, other direction", 6, 2, 0, 1, kCharaMoveModeEnable},
        {"three frames, directions and buttons", 4, 8, 3, 3, kCharaMoveModeEnable},
        {"eight frames, no input", 0, 0, 0, 8, kCharaMoveModeEnable},
        {"moves disabled, three frames", 6, 2, 3, 3, kCharaMoveModeDisable},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        ConnectBattleOnline(b.world);
        b.world.g.CharaMoveMode = c.moveMode;
        for (int i = 0; i < 5; ++i) {
            RunSessionFrame(1, 3, 0, 0, 1);
            GameFramePasses();
        }
        std::vector<uint8_t> start(kRollbackSnapshotBytes), clean(kRollbackSnapshotBytes),
            rolled(kRollbackSnapshotBytes);
        const size_t n = SaveBattleSnapshot(1, start);
        ASSERT_GT(n, 0u);

        // The peer that guessed right runs the frames once, as normal frames, each followed by the
        // game frame's drawing and housekeeping passes; the other runs them again after the
        // rollback, as re-simulated frames back to back.
        auto confirmedRun = [&](std::vector<uint8_t>& out, int32_t mode) {
            for (int i = 0; i < c.frames; ++i) {
                RunSessionFrame(3, 2, 1, 0, mode);
                if (mode == 1) GameFramePasses();
            }
            if (mode != 1) GameFramePasses();
            return SaveBattleSnapshot(1, out);
        };
        const size_t cleanBytes = confirmedRun(clean, 1);
        const std::vector<uint8_t> cleanImage = ImageWithoutHud(b.world);

        ASSERT_TRUE(LoadBattleSnapshot(1, std::span(start).first(n)));
        for (int i = 0; i < c.frames; ++i) {
            RunSessionFrame(c.predictedDir0, c.predictedDir1, 2, c.predictedButtons1, 1);
            GameFramePasses();
        }
        ASSERT_TRUE(LoadBattleSnapshot(1, std::span(start).first(n)));
        const size_t rolledBytes = confirmedRun(rolled, 2);
        const std::vector<uint8_t> rolledImage = ImageWithoutHud(b.world);

        ASSERT_EQ(rolledBytes, cleanBytes) << c.what;
        ASSERT_EQ(rolledImage.size(), cleanImage.size()) << c.what;
        size_t firstDiff = cleanImage.size();
        for (size_t i = 0; i < cleanImage.size(); ++i) {
            if (cleanImage[i] != rolledImage[i]) {
                firstDiff = i;
                break;
            }
        }
        EXPECT_EQ(firstDiff, cleanImage.size()) << c.what << ": battle images part at byte " << firstDiff;
        GetRollbackGlueState().runMode = 0;
    }
    SetRollbackBattleHooks({});
}

}  // namespace

namespace {

// Without input from the peer the frame step waits: the now-loading animation restarts at the
// wait indicator's layer on the first waiting frame and runs on while the wait lasts.
TEST_F(BattleOnlineLink, WaitingForThePeerShowsTheNowLoadingIndicator)
{
    battletest::SyntheticBattle b;
    ConnectBattleOnline(b.world);
    CloseRollbackSession();
    CNowLoading& indicator = GetNowLoading();
    const int32_t layerBefore = indicator.animationLayer, counterBefore = indicator.frameCounter;
    indicator.frameCounter = 500;
    EXPECT_EQ(RollbackFrameStep(), kRollbackWait);
    EXPECT_EQ(indicator.animationLayer, kRollbackWaitIndicatorLayer);
    const int32_t first = indicator.frameCounter;
    EXPECT_LE(first, 1) << "the wait starts again";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RollbackFrameStep(), kRollbackWait);
    EXPECT_EQ(indicator.frameCounter, first + 3) << "only the first waiting frame restarts it";
    indicator.animationLayer = layerBefore;
    indicator.frameCounter = counterBefore;
    GetRollbackGlueState().waitIndicatorShown = false;
    SetRollbackBattleHooks({});
}

// The quit watch reads the local side's start button on every normal logic frame.
TEST_F(BattleOnlineLink, QuitWatchCountsTheLocalStartButtonOnNormalFramesOnly)
{
    CBattleWorld world;
    CBattleScope scope{world};
    MatchSession& s = GetMatchSession();
    s.onlineMode = 1;
    s.stream.SetNetworkBattle();
    s.seriesWins[0] = 2;
    s.quitHeldFrames = 0;
    s.quitRequested = 0;
    const int pad = GetPlayerPad(world.status.localSide);
    ASSERT_GE(pad, 0);
    PadBlock& block = GetMainPadInput().Block(pad);
    const PadBlock saved = block;
    block.buttons[8] = 1;  // start (mask 256) held

    CBattleOnlineLink link;
    GetRollbackGlueState().runMode = 2;
    for (int i = 0; i < 50; ++i) link.StepSeriesQuitWatch();
    EXPECT_EQ(s.quitHeldFrames, 0) << "a re-simulated frame reads no pad";
    GetRollbackGlueState().runMode = 1;
    for (int i = 0; i < 44; ++i) link.StepSeriesQuitWatch();
    EXPECT_EQ(s.quitRequested, 0);
    link.StepSeriesQuitWatch();
    EXPECT_EQ(s.quitRequested, 1);

    block = saved;
    GetRollbackGlueState().runMode = 0;
    s.onlineMode = 0;
    s.stream.ClearNetworkBattle();
    s.seriesWins[0] = 0;
    s.quitHeldFrames = 0;
    s.quitRequested = 0;
}

}  // namespace

namespace {

// A session start clears the battle's network-stop flags and its round-created flag (a stop or a
// round left over from an abandoned match must not halt or redraw the next); its end clears the
// round-created flag only. The frame delay is the online input-delay setting, 0 outside 0..4.
TEST_F(BattleOnlineLink, SessionStartClearsTheBattleFlagsAndTakesTheInputDelaySetting)
{
    battletest::SyntheticBattle b;
    ConnectBattleOnline(b.world);
    b.world.g.NetworkStop = b.world.g.NetworkStopPending = 1;
    b.world.g.BattleCreated = 1;
    AdoptRollbackSession(nullptr);
    EXPECT_EQ(b.world.g.NetworkStop, 0);
    EXPECT_EQ(b.world.g.NetworkStopPending, 0);
    EXPECT_EQ(b.world.g.BattleCreated, 0);
    b.world.g.NetworkStop = 1;
    b.world.g.BattleCreated = 1;
    CloseRollbackSession();
    EXPECT_EQ(b.world.g.NetworkStop, 1) << "only a start clears the stop";
    EXPECT_EQ(b.world.g.BattleCreated, 0);

    // The session's frame delay is the connection's: the bound opponent's connection value less 2,
    // whatever the game settings hold.
    MatchStream& stream = GetMatchSession().stream;
    for (auto [value, delay] : std::array<std::pair<int32_t, int32_t>, 4>{{{2, 0}, {4, 2}, {6, 4}, {8, 6}}}) {
        stream.BindPeer(stream.opponent, value);
        EXPECT_EQ(GetRollbackFrameDelay(), delay) << value;
    }
    stream.inputDelay = 0;
    SetRollbackBattleHooks({});
}


// The local side's input for the session: its held pad, except in a player match while the room's
// extra menu is open over the network battle, when the menu has the pad and the fighter gets none.
TEST_F(BattleOnlineLink, TheRoomsExtraMenuTakesTheLocalInputInAPlayerMatch)
{
    CBattleWorld world;
    CBattleScope scope{world};
    MatchSession& s = GetMatchSession();
    s.stream.localSide = 0;
    const int pad = GetPlayerPad(0);
    ASSERT_GE(pad, 0);
    // The battle reads the side's pad from the secondary input (held state of every kind).
    PadBlock& block = GetSecondaryPadInput().Block(pad);
    const PadBlock saved = block;
    const struct {
        int32_t onlineMode;
        bool network;
        int32_t menuShown;
        bool empty;
    } cases[] = {
        {2, true, 1, true},
        {2, true, 0, false},
        {1, true, 1, false},
        {2, false, 1, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        block = saved;
        for (uint8_t& b : block.buttons) b = 0xFF;  // every button held
        s.onlineMode = c.onlineMode;
        if (c.network) s.stream.SetNetworkBattle();
        else s.stream.ClearNetworkBattle();
        RoomExtraMenuShown() = c.menuShown;
        uint8_t input[16];
        std::fill(std::begin(input), std::end(input), uint8_t(0xAA));
        BuildRollbackLocalInput(input);
        EXPECT_EQ(std::all_of(std::begin(input), std::end(input), [](uint8_t v) { return v == 0; }), c.empty) << i;
    }
    block = saved;
    RoomExtraMenuShown() = 0;
    s.onlineMode = 0;
    s.stream.ClearNetworkBattle();
    s.stream.localSide = -1;
}

// The ping display runs for a local player of a network battle: its index is the local side, and
// the step draws the connection-quality line the program connected, shown.
TEST_F(BattleOnlineLink, PingDisplayFollowsTheLocalNetworkPlayer)
{
    static std::vector<int> shown;
    shown.clear();
    BATTLE_MATCH_OVERLAYS overlays;
    overlays.drawStatusLine = [](int show) { shown.push_back(show); };
    SetBattleMatchOverlays(overlays);
    MatchSession& s = GetMatchSession();
    CBattleOnlineLink link;
    EXPECT_EQ(link.LocalNetworkPlayer(), -1) << "outside a network battle";
    s.stream.SetNetworkBattle();
    const int32_t savedSide = s.stream.localSide;
    s.stream.localSide = 1;
    EXPECT_EQ(link.LocalNetworkPlayer(), 1);
    link.StepPingDisplay();
    EXPECT_EQ(shown, (std::vector<int>{1}));
    s.stream.localSide = savedSide;
    s.stream.ClearNetworkBattle();
    SetBattleMatchOverlays(BATTLE_MATCH_OVERLAYS{});
}

}  // namespace
