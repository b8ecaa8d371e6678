// The rollback kit's sync test on a real fight: the sample fighters play a scripted match (walking,
// the special, punches into the guard, a throw, hits to a knock-out, the round's end and a second
// round) in the program's battle, while the kit rolls back and re-runs every frame through the
// battle snapshot. Any state that the snapshot misses shows as a checksum mismatch at the first
// frame it changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "code/btlfunc/world/btlprocess.h"
#include "code/scene/battle/battlescene.h"
#include "code/sceneproc/battle/battleonline.h"
#include "code/sqfunccpp/samplematch_fixture.h"
#include "librariesandsdks/ggpo/p2p.h"
#include "network/rollback/rollbackglue.h"

namespace samplesynctest {

using namespace battletest;

constexpr uint32_t kPunch = 1, kKick = 2;
constexpr int32_t kPixelUnits = 128;
constexpr int kPadBytes = 2;  // per side: direction, buttons

uint32_t Fnv32(const uint8_t* data, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

struct SyncTestRun {
    int frames = 0;
    int loads = 0;
    GGPOSession* session = nullptr;
    bool shot = false, guarded = false, thrown = false, knockedOut = false, secondRound = false, secondRoundHit = false;
};

// Plays the scripted match under a sync-test session of the given rollback distance. `disturb` may
// change a frame's step from outside the snapshot (the frame number and whether it is a re-run).
SyncTestRun PlayUnderSyncTest(const CJudraData* data, int distance, int frames, int* mismatchFrame,
                              std::function<void(SampleMatch&, int frame)> disturb = nullptr)
{
    SyncTestRun run;
    SampleMatch m(-30000, 30000, data);
    CBattleWorld& w = m.b.world;
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    // The program's battle: its round set-up, round flow and end dispatch, so that a knock-out
    // ends the round and the next one starts, as in the running game. The match opens with its
    // first round's creation.
    ConnectProgramBattle();
    w.status.battleMode = 1;
    w.roundWins.Reset(w.status.rules.roundsToWin);
    w.g.BattleStartRequest = 1;
    int frame = 0;  // saved with each snapshot: the frame the battle stands at
    std::vector<uint8_t> scratch(kRollbackSnapshotBytes);
    auto step = [&](const uint8_t* pads) {
        if (disturb) disturb(m, frame);
        // Each frame offers its own pads only: a frame that reads none (a stop) or reads twice (a
        // skipped intro) leaves nothing queued for the next one.
        for (int side = 0; side < 2; ++side) {
            m.input.sources.pad[size_t(side)].clear();
            m.input.sources.Hold(side, pads[side * kPadBytes], pads[side * kPadBytes + 1], 1);
        }
        RunBattleFrame(1, 0, 0);
        ++frame;
    };

    GGPOSessionCallbacks cb;
    cb.begin_game = [](const char*) { return true; };
    cb.save_game_state = [&](unsigned char** buffer, int* len, int* checksum, int) {
        const size_t n = SaveBattleSnapshot(1, scratch);
        if (n == 0) return false;
        *buffer = static_cast<unsigned char*>(std::malloc(n + sizeof frame));
        std::memcpy(*buffer, scratch.data(), n);
        std::memcpy(*buffer + n, &frame, sizeof frame);
        *len = int(n + sizeof frame);
        *checksum = int(Fnv32(scratch.data(), n));
        return true;
    };
    cb.load_game_state = [&](unsigned char* buffer, int len, int) {
        const size_t n = size_t(len) - sizeof frame;
        std::memcpy(&frame, buffer + n, sizeof frame);
        ++run.loads;
        return LoadBattleSnapshot(1, std::span<const uint8_t>(buffer, n));
    };
    cb.free_buffer = [](void* buffer) { std::free(buffer); };
    cb.advance_frame = [&](int) {
        uint8_t pads[kPadBytes * 2];
        run.session->SyncInput(pads, sizeof pads, nullptr);
        step(pads);
        run.session->IncrementFrame();
        return true;
    };
    cb.on_event = [](GGPOEvent*) { return true; };
    SyncTestBackend session(&cb, "battle", distance, 2, kPadBytes);
    run.session = &session;
    session.DoPoll(0);

    const int specialInputs[] = {2, 2, 3, 3, 6};
    int round = 0;
    int t = -1;  // frames since the fighters were let go in this round
    for (int f = 0; f < frames; ++f) {
        if (w.roundWins.roundIndex != round) {
            round = w.roundWins.roundIndex;
            t = -1;
        }
        if (t >= 0 || (w.g.BattleCreated && w.g.CharaMoveMode == kCharaMoveModeEnable)) ++t;
        const int32_t gap = chara::WorldX(v) - chara::WorldX(a);
        uint8_t side0[kPadBytes] = {5, 0};
        uint8_t side1[kPadBytes] = {5, 0};
        if (t < 0 || a.health <= 0 || v.health <= 0) {
            // Before the fight and once the round is decided both sides stand.
        } else if (round > 0) {
            // The second round: side 0 walks in and both trade a few punches; then they step to
            // and fro without attacking, so the match is not decided.
            const bool trading = t < 500;
            side0[0] = std::abs(gap) > 60 * kPixelUnits ? (gap > 0 ? 6 : 4) : 5;
            side0[1] = trading && t % 40 == 0 ? kPunch : 0;
            side1[0] = trading ? 5 : (t % 40 < 20 ? 4 : 6);
            side1[1] = trading && t % 50 == 25 ? kPunch : 0;
        } else if (t < 5) {
            side0[0] = uint8_t(specialInputs[t]);
        } else if (t == 5) {
            side0[1] = kPunch;
        } else if (t >= 80 && std::abs(gap) > 60 * kPixelUnits) {
            side0[0] = gap > 0 ? 6 : 4;  // a launch may carry side 1 over side 0
        } else if (t >= 80 && run.guarded && !run.thrown && t % 20 == 0) {
            side0[1] = kKick;
        } else if (t >= 80 && t % 16 == 0) {
            side0[1] = kPunch;
        }
        if (round == 0 && t > 80 && !run.guarded && v.health > 0) side1[0] = 6;  // side 1 holds back until it has guarded
        session.AddLocalInput(1, side0, kPadBytes);
        session.AddLocalInput(2, side1, kPadBytes);
        uint8_t pads[kPadBytes * 2];
        session.SyncInput(pads, sizeof pads, nullptr);
        step(pads);
        session.IncrementFrame();
        run.shot = run.shot || a.currentMove.name == "Mv_Shot";
        run.guarded = run.guarded || v.currentMove.name == "Mv_Guard";
        run.thrown = run.thrown || v.held != 0;
        run.knockedOut = run.knockedOut || v.health <= 0;
        run.secondRound = run.secondRound || (round > 0 && t > 0);
        if (round > 0 && (a.health < 10000 || v.health < 10000)) run.secondRoundHit = true;
        ++run.frames;
    }
    *mismatchFrame = session.FirstMismatch().frame;
    w.ResetServices();
    return run;
}

class SampleMatchSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSampleDataBuilder builder(folder.path().string());
        AddCharacterSampleData(builder);
        std::string problem;
        ASSERT_TRUE(builder.Finish(&problem)) << problem;
        ASSERT_TRUE(LoadJudraFile("data/sample/sample.dat", data.get(), kJudraModeSeparate));
    }
    TempDataFolder folder;
    CJudraDataPtr data{NewJudraData()};
};

// 2,000 frames at each distance: the first round's fight from frame 265, its knock-out near frame
// 970, the second round from frame 1,230 with hits on both sides.
TEST_F(SampleMatchSyncTest, EveryRollbackDistanceReplaysTheScriptedMatchExactly)
{
    constexpr int kFrames = 2000;
    for (int distance = 1; distance <= GGPO_MAX_PREDICTION_FRAMES; ++distance) {
        int mismatch = 0;
        const SyncTestRun run = PlayUnderSyncTest(data.get(), distance, kFrames, &mismatch);
        EXPECT_EQ(mismatch, -1) << "rolling back " << distance << " frames";
        EXPECT_GT(run.loads, kFrames / distance - 2);
        EXPECT_TRUE(run.knockedOut && run.secondRound) << "rolling back " << distance << " frames";
        if (distance == 1) {
            EXPECT_TRUE(run.shot);
            EXPECT_TRUE(run.guarded);
            EXPECT_TRUE(run.thrown);
            EXPECT_TRUE(run.secondRoundHit);
        }
    }
}

TEST_F(SampleMatchSyncTest, AStepThatDependsOnSomethingOutsideTheSnapshotIsReportedWithItsFrame)
{
    // In each round: the second run of the frame (a re-simulation) finds a count that no snapshot
    // restores.
    for (const int disturbed : {299, 1249}) {
        int runs = 0;
        int mismatch = 0;
        PlayUnderSyncTest(data.get(), 8, disturbed + 40, &mismatch, [&](SampleMatch& m, int frame) {
            if (frame == disturbed && ++runs == 2) m.b.P(1).health -= 1;
        });
        EXPECT_EQ(mismatch, disturbed + 1);
    }
}

}  // namespace samplesynctest
