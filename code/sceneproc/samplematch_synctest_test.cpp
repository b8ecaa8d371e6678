// The rollback kit's sync test on a real fight: the sample fighters play a scripted match (walking,
// the special, punches into the guard, a throw, hits to a knock-out) while the kit rolls back and
// re-runs every frame through the battle snapshot. Any state that the snapshot misses shows as a
// checksum mismatch at the first frame it changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "code/sceneproc/battleonline.h"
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
    bool shot = false, guarded = false, thrown = false, knockedOut = false;
};

// Plays the scripted match under a sync-test session of the given rollback distance. `disturb` may
// change a frame's step from outside the snapshot (the frame number and whether it is a re-run).
SyncTestRun PlayUnderSyncTest(const CJudraData* data, int distance, int frames, int* mismatchFrame,
                              std::function<void(SampleMatch&, int frame)> disturb = nullptr)
{
    SyncTestRun run;
    SampleMatch m(-30000, 30000, data);
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    int frame = 0;  // saved with each snapshot: the frame the battle stands at
    std::vector<uint8_t> scratch(kRollbackSnapshotBytes);
    auto step = [&](const uint8_t* pads) {
        if (disturb) disturb(m, frame);
        m.Frame(pads[0], pads[1], pads[2], pads[3]);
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
    for (int f = 0; f < frames; ++f) {
        const int32_t gap = chara::WorldX(v) - chara::WorldX(a);
        uint8_t side0[kPadBytes] = {5, 0};
        uint8_t side1[kPadBytes] = {5, 0};
        if (v.health <= 0) {
            // After the knock-out both sides keep walking and punching at each other.
            side0[0] = f % 40 < 20 ? 6 : 4;
            side1[1] = f % 24 == 0 ? kPunch : 0;
        } else if (f < 5) {
            side0[0] = uint8_t(specialInputs[f]);
        } else if (f == 5) {
            side0[1] = kPunch;
        } else if (f >= 80 && gap > 60 * kPixelUnits) {
            side0[0] = 6;
        } else if (f >= 80 && run.guarded && !run.thrown && f % 20 == 0) {
            side0[1] = kKick;
        } else if (f >= 80 && f % 16 == 0) {
            side0[1] = kPunch;
        }
        if (f > 80 && !run.guarded && v.health > 0) side1[0] = 6;  // side 1 holds back until it has guarded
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
        ++run.frames;
    }
    *mismatchFrame = session.FirstMismatch().frame;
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

TEST_F(SampleMatchSyncTest, EveryRollbackDistanceReplaysTheScriptedMatchExactly)
{
    for (int distance = 1; distance <= GGPO_MAX_PREDICTION_FRAMES; ++distance) {
        int mismatch = 0;
        const SyncTestRun run = PlayUnderSyncTest(data.get(), distance, 1200, &mismatch);
        EXPECT_EQ(mismatch, -1) << "rolling back " << distance << " frames";
        EXPECT_GT(run.loads, 1200 / distance - 2);
        if (distance == 1) {
            EXPECT_TRUE(run.shot);
            EXPECT_TRUE(run.guarded);
            EXPECT_TRUE(run.thrown);
            EXPECT_TRUE(run.knockedOut);
        }
    }
}

TEST_F(SampleMatchSyncTest, AStepThatDependsOnSomethingOutsideTheSnapshotIsReportedWithItsFrame)
{
    int runsOfFrame299 = 0;
    int mismatch = 0;
    PlayUnderSyncTest(data.get(), 8, 400, &mismatch, [&](SampleMatch& m, int frame) {
        // The second run of frame 299 (a re-simulation) finds a count that no snapshot restores.
        if (frame == 299 && ++runsOfFrame299 == 2) m.b.P(1).health -= 1;
    });
    EXPECT_EQ(mismatch, 300);
}

}  // namespace samplesynctest
