// A knock-back from the request a hit leaves to its end, through real battle frames: the reaction
// move's script takes the request into the running record (as the battle script's bound-status
// call does), the launch flies into the right wall and bounces, lands, and the fighter either
// recovers in the air on the recovery button, recovers on the ground as it lands, or lies down.
#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/input/btlinputtestsources.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/world/btlprocess.h"

namespace {

using namespace battletest;

constexpr uint32_t kButtonA = 1;

BTLVECTORSTEP Step(int32_t row, int32_t time, uint32_t flags, int32_t ukemi, int32_t pattern, int32_t ground)
{
    BTLVECTORSTEP s;
    s.vector_num = row;
    s.vector_time = time;
    s.flags = flags;
    s.ukemitime = ukemi;
    s.hitPatternNumber = pattern;
    s.ground_ukemi_num = ground;
    return s;
}

struct KnockBackScenario {
    CJudraDataPtr data;
    SyntheticBattle b;
    ScriptedHost host;
    InputSourcesScope input;
    std::vector<std::string> trace;

    KnockBackScenario()
    {
        // Rows: 1 launches right and up, 2 bounces (mirrored at the right wall), 0 lies still.
        auto table = std::make_unique<BTL_VECTOR_TABLE>();
        table->set = std::make_unique<BTLVECTORSET>();
        table->set->rows = {BTLVECTOR{}, BTLVECTOR{1400, 0, -2200, 160, 0, 0}, BTLVECTOR{500, 0, -900, 160, 0, 0}};
        table->set->statuses.resize(3);
        table->set->statuses[1].tbl = {Step(1, -1, kStepBoundWall, 8, 5, 0), Step(0, 20, kStepDown, 0, 6, -1)};
        table->set->statuses[1].wallbound_vector = 2;
        table->set->statuses[2].tbl = {Step(2, -1, 0, 4, 5, 0), Step(0, 20, kStepDown, 0, 6, -1)};
        table->loaded = 1;
        SetVectorTable(std::move(table));

        // Pattern 5: airborne loop; 6: lying loop.
        FrameDef air{1, 2};
        air.posStatus = 1;
        FrameDef lying{1, 2};
        data = MakeData({{0, {FrameDef{3, 2}}}, {5, {air}}, {6, {lying}}});
        const_cast<CJudraState*>(data->Pattern(5)->Frame(0)->state)->asct = 1;
        const_cast<CJudraState*>(data->Pattern(6)->Frame(0)->state)->asct = 3;
        for (int slot = 0; slot < 2; ++slot) {
            b.P(slot).player.data = b.P(slot).patternTable = data.get();
            chara::ChangePattern(b.P(slot), 0, 0);
        }
        host.rootTables.insert("Battle_Std");
        // The reaction move's script takes the request (the bound-status call of the scripts).
        host.onEvent = [this](CHARA_DATA& o, std::string_view event) {
            if (event != "Init") return;
            trace.push_back(o.currentMove.name);
            if (o.currentMove.name == "Mv_Recover" || o.currentMove.name == "Mv_GroundRecover") {
                // The recovery moves stand the fighter up and leave the knock-back.
                o.knockState = BOUND_RECORD{};
                o.knockMotion = BTLVECTOR{};
                chara::ChangePattern(o, 0, 0);
                return;
            }
            if (o.currentMove.name.rfind("Mv_Bound", 0) != 0) return;
            o.knockState = o.knockRequest;
            o.knockRequest = BOUND_RECORD{};
            if (!o.held) chara::StartKnockBack(o);
        };
        b.world.SetScriptHost(&host);

        // Near the right end of the stage, where the camera stops following.
        b.P(0).posX = 110000;
        PLAYER_DATA& victim = b.P(1);
        victim.posX = 140000;
        victim.airRecoveryAllowed = victim.groundRecoveryAllowed = 1;
        BOUND_RECORD& r = victim.knockRequest;
        r.words[kBoundWordRequestFlag] = 1;
        r.words[kBoundWordStatus] = 1;
        r.words[kBoundWordVectorState] = 2;
        r.words[kBoundWordReaction] = 5;
        r.words[kBoundWordFramesLeft] = r.words[kBoundWordStepTime] = -1;
    }
    ~KnockBackScenario()
    {
        b.world.SetScriptHost(nullptr);
        ReleaseVectorTable();
    }

    // Runs battle frames until `done` or the limit; returns the frames run.
    template <class Done>
    int Run(int limit, Done&& done)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            BattleFrameStep({1, 0, 0});
            if (done()) return frame;
        }
        return limit + 1;
    }
    bool Traced(const std::string& move) const { return std::find(trace.begin(), trace.end(), move) != trace.end(); }
};

TEST(KnockBackScenario, LaunchBouncesLandsAndLiesDown)
{
    KnockBackScenario s;
    PLAYER_DATA& v = s.b.P(1);
    int wallFrame = 0;
    const int frames = s.Run(400, [&] {
        if (!wallFrame && v.knockState.words[kBoundWordStatus] == 2) wallFrame = 1;
        return v.player.pattern == 6 && v.knockState.words[kBoundWordDown] == 1 && v.posY == 0;
    });
    ASSERT_LE(frames, 400) << "the fighter never came to lie down";
    EXPECT_EQ(wallFrame, 1) << "the launch reached the wall";
    EXPECT_TRUE(s.Traced("Mv_Bound"));
    EXPECT_GE(v.wallCount, 1);
    EXPECT_FALSE(s.Traced("Mv_Recover"));
    EXPECT_FALSE(s.Traced("Mv_GroundRecover"));
}

TEST(KnockBackScenario, RecoveryButtonBreaksOutInTheAir)
{
    KnockBackScenario s;
    PLAYER_DATA& v = s.b.P(1);
    s.input.sources.Hold(1, 5, 0, 12);
    s.input.sources.Hold(1, 5, kButtonA, 200);
    const int frames = s.Run(200, [&] { return s.Traced("Mv_Recover"); });
    ASSERT_LE(frames, 200);
    EXPECT_LT(v.posY, 0) << "recovered in the air";
    EXPECT_GE(v.vectorFrames[0], 8) << "not before its recovery time";
    EXPECT_EQ(v.GetComInput().buttons, 0) << "no stick: no direction";
    EXPECT_TRUE(s.Traced("Mv_Bound")) << "after the wall";
    EXPECT_FALSE(s.Traced("Mv_GroundRecover"));
}

TEST(KnockBackScenario, RecoveryButtonAtTheLandingRecoversOnTheGround)
{
    KnockBackScenario s;
    PLAYER_DATA& v = s.b.P(1);
    v.airRecoveryAllowed = 0;  // this hit allows no air recovery
    s.input.sources.Hold(1, 5, kButtonA, 300);
    const int frames = s.Run(300, [&] { return s.Traced("Mv_GroundRecover"); });
    ASSERT_LE(frames, 300);
    EXPECT_FALSE(s.Traced("Mv_Recover"));
    EXPECT_EQ(v.posY, 0);
    // The next frame stands the fighter up where it landed: the knock-back is over.
    const int32_t x = v.posX;
    s.Run(1, [] { return true; });
    EXPECT_EQ(v.posX, x);
    EXPECT_EQ(v.knockState.words[kBoundWordVectorState], 0);
    EXPECT_EQ(v.wallCount, 0);
}

} // namespace
