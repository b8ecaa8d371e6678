// The sample fighter through whole battle frames with scripted pads: it walks, crouches and
// jumps by its move scripts, punches, throws and fires its special by its command list, and the
// hits land, take health and are guarded by holding back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/sqfunccpp/samplematch_fixture.h"

namespace {

using namespace battletest;

constexpr uint32_t kA = 1, kB = 2;
constexpr int32_t kPixel = 128;

TEST(SampleFightScenario, TheStickWalksCrouchesAndJumps)
{
    SampleMatch m(-40000, 40000);
    PLAYER_DATA& p = m.b.P(0);
    const int32_t start = chara::WorldX(p);
    for (int i = 0; i < 20; ++i) m.Frame(6);
    EXPECT_EQ(p.currentMove.name, "Mv_Walk");
    EXPECT_GE(chara::WorldX(p) - start, 18 * 4 * kPixel) << "forward at four pixels a frame";
    const int32_t walked = chara::WorldX(p);
    for (int i = 0; i < 10; ++i) m.Frame(4);
    EXPECT_EQ(p.currentMove.name, "Mv_Back");
    EXPECT_LT(chara::WorldX(p), walked);
    for (int i = 0; i < 5; ++i) m.Frame(2);
    EXPECT_EQ(p.currentMove.name, "Mv_Crouch");
    EXPECT_EQ(chara::PositionStatus(p), 2);
    const int32_t crouched = chara::WorldX(p);
    m.Frame(2);
    EXPECT_EQ(chara::WorldX(p), crouched) << "crouching stands still";

    // The stick reaches the fighter one frame after the pad.
    m.Frame(8);
    m.Frame(8);
    EXPECT_EQ(p.currentMove.name, "Mv_Jump");
    int highest = 0, frames = 0;
    for (; frames < 120 && p.currentMove.name == "Mv_Jump"; ++frames) {
        m.Frame();
        highest = std::min(highest, chara::WorldY(p));
        if (chara::WorldY(p) < 0) {
            EXPECT_EQ(chara::PositionStatus(p), 1);
        }
    }
    EXPECT_LT(highest, -100 * kPixel) << "the jump rises over a hundred pixels";
    EXPECT_EQ(p.currentMove.name, "Mv_Neutral") << "landed after " << frames << " frames";
    EXPECT_EQ(chara::WorldY(p), 0);
    for (int i = 0; i < 5; ++i) m.Frame();
    EXPECT_EQ(p.currentMove.name, "Mv_Neutral");
    EXPECT_EQ(chara::WorldX(p), crouched) << "a straight jump lands where it started";
}

// The punch: side 0 presses A next to side 1. An unguarded punch takes health and staggers; the
// same punch against a fighter holding back is guarded and takes none.
TEST(SampleFightScenario, APunchHitsOrIsGuardedByHoldingBack)
{
    SampleMatch m(-4000, 4000);
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    m.Frame(5, kA);
    EXPECT_EQ(a.currentMove.name, "Mv_Punch");
    bool hurt = false;
    for (int i = 0; i < 20 && !hurt; ++i) {
        m.Frame();
        hurt = v.currentMove.name == "Mv_Bound";
    }
    ASSERT_TRUE(hurt) << "the punch never hit";
    EXPECT_EQ(v.health, 10000 - 1000);
    // Both stand still for the light hit stop of the hit-stop list (8 frames).
    EXPECT_GT(a.hitStop, 0);
    EXPECT_GT(v.hitStop, 0);
    const int32_t x = chara::WorldX(v);
    const int32_t frame = a.player.frame;
    for (int i = 0; i < 4; ++i) m.Frame();
    EXPECT_EQ(chara::WorldX(v), x) << "the stagger waits for the hit stop";
    EXPECT_EQ(a.player.frame, frame);
    EXPECT_EQ(v.player.pattern, 7) << "the hurt pattern";
    for (int i = 0; i < 60 && (v.currentMove.name != "Mv_Neutral" || a.currentMove.name != "Mv_Neutral"); ++i) m.Frame();
    ASSERT_EQ(v.currentMove.name, "Mv_Neutral") << "the stagger ends";
    ASSERT_EQ(a.currentMove.name, "Mv_Neutral");

    // Walk back in, then punch while side 1 holds back (away from side 0: right on its pad).
    for (int i = 0; i < 40 && chara::WorldX(v) - chara::WorldX(a) > 70 * kPixel; ++i) m.Frame(6);
    const int32_t health = v.health;
    m.Frame(5, kA, 6);
    EXPECT_EQ(a.currentMove.name, "Mv_Punch");
    bool guarded = false;
    for (int i = 0; i < 20 && !guarded; ++i) {
        m.Frame(5, 0, 6);
        guarded = v.currentMove.name == "Mv_Guard";
    }
    EXPECT_TRUE(guarded) << v.currentMove.name;
    EXPECT_EQ(v.health, health) << "a guarded punch takes no health";
    EXPECT_EQ(v.player.pattern, 8) << "the guard pattern";
}

// A guard push left by a hit instead of by its end: side 1 guards the punch, and while the push
// runs a launching hit's request arrives (as hit application leaves it). The guard ends with the
// guard move, so the launch is an ordinary knock-back: the guard flag is down (it would refuse the
// knock-back its air recovery) and the launched fighter can be seized again.
TEST(SampleFightScenario, AHitDuringAGuardPushEndsTheGuard)
{
    SampleMatch m(-4000, 4000);
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    m.Frame(5, kA, 6);
    ASSERT_EQ(a.currentMove.name, "Mv_Punch");
    bool guarded = false;
    for (int i = 0; i < 20 && !guarded; ++i) {
        m.Frame(5, 0, 6);
        guarded = v.currentMove.name == "Mv_Guard";
    }
    ASSERT_TRUE(guarded) << v.currentMove.name;
    EXPECT_EQ(v.guardFlag, 1);

    HIT_VECTOR_REQUEST launch;
    launch.vector = GetVectorStatusNumber("Launch");
    launch.facing = 1;
    launch.Apply(v);
    int bound = 0;
    for (int i = 0; i < 30 && bound < 3; ++i) {
        m.Frame();
        if (v.currentMove.name != "Mv_Bound") continue;
        ++bound;
        EXPECT_EQ(v.guardFlag, 0) << "frame " << i;
    }
    ASSERT_EQ(bound, 3) << v.currentMove.name;
    EXPECT_EQ(TryCatchObject(a, v), 1) << "the launched fighter can be seized";
}

// Contact range: side 0 walks into side 1 until the push boxes stop it, and the standing punch
// from there reaches.
TEST(SampleFightScenario, APunchAtContactRangeHits)
{
    SampleMatch m(-8000, 8000);
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    int32_t gap = chara::WorldX(v) - chara::WorldX(a);
    for (int i = 0; i < 60; ++i) {
        m.Frame(6, 0, 5);
        const int32_t now = chara::WorldX(v) - chara::WorldX(a);
        if (now == gap && i > 5) break;
        gap = now;
    }
    m.Frame();
    ASSERT_LE(chara::WorldX(v) - chara::WorldX(a), 56 * kPixel) << "the fighters never met";
    m.Frame(5, kA);
    ASSERT_EQ(a.currentMove.name, "Mv_Punch");
    bool hurt = false;
    for (int i = 0; i < 20 && !hurt; ++i) {
        m.Frame();
        hurt = v.currentMove.name == "Mv_Bound";
    }
    EXPECT_TRUE(hurt) << "the punch missed a fighter standing against the attacker, gap "
                      << (chara::WorldX(v) - chara::WorldX(a)) / kPixel << " pixels";
}

// Side 1 (facing left) fires the special across an empty screen: the projectile flies left, leaves
// the view and is gone.
TEST(SampleFightScenario, AProjectileFliesOffTheScreenAndVanishes)
{
    SampleMatch m(-30000, 30000);
    PLAYER_DATA& a = m.b.P(1);
    // Side 0 jumps out of the way the whole time; side 1's command is mirrored on its pad.
    for (int dir : {2, 2, 1, 1, 4}) m.Frame(5, 0, dir);
    m.Frame(5, 0, 4, kA);
    ASSERT_EQ(a.currentMove.name, "Mv_Shot");
    auto fireball = [&m]() -> const PL_EFFECT* {
        for (int k = 0; k < m.b.world.effectList.count; ++k) {
            const PL_EFFECT* e = m.b.world.effectList.At(k);
            if (e && e->IsActive() && e->player.pattern == 3) return e;
        }
        return nullptr;
    };
    const PL_EFFECT* shot = nullptr;
    for (int i = 0; i < 30 && !shot; ++i) {
        m.Frame(8);
        shot = fireball();
    }
    ASSERT_NE(shot, nullptr) << "no projectile";
    const int32_t from = shot->posX;
    bool flew = false;
    int frames = 0;
    for (; frames < 600 && fireball(); ++frames) {
        flew = flew || fireball()->posX < from - 100 * kPixel;
        m.Frame(8);
    }
    EXPECT_TRUE(flew) << "the projectile did not fly towards side 0";
    EXPECT_EQ(fireball(), nullptr) << "the projectile never vanished";
}

// The special by its command (down, down-forward, forward + A) throws a projectile that flies to
// side 1 and hits; the throw on B seizes a fighter in reach.
TEST(SampleFightScenario, TheSpecialByCommandAndTheThrow)
{
    SampleMatch m(-30000, 30000);
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    for (int dir : {2, 2, 3, 3, 6}) m.Frame(dir);
    m.Frame(6, kA);
    EXPECT_EQ(a.currentMove.name, "Mv_Shot");
    // The fireball trails a ribbon: its ring fills as it flies and its segments have length, so
    // the trail is made once and not restarted; it is drawn with its band picture (image 11).
    int32_t mostPoints = 0;
    bool drawn = false;
    bool pictured = false;
    bool hit = false;
    for (int i = 0; i < 120 && !hit; ++i) {
        m.Frame();
        hit = v.health < 10000;
        for (int k = 0; k < m.b.world.effectList.count; ++k) {
            const PL_EFFECT* e = m.b.world.effectList.At(k);
            if (!e || !e->IsActive() || e->player.pattern != 3 || !e->ribbon) continue;
            mostPoints = std::max(mostPoints, e->ribbon->pointCount);
            drawn = drawn || (e->ribbon->segmentCount > 0 && e->ribbon->totalLength >= 1.0f);
            pictured = pictured || (e->ribbon->textureKind == 1 && e->ribbon->sourceImage == 11);
        }
    }
    EXPECT_TRUE(pictured) << "the fireball's ribbon names no picture";
    EXPECT_EQ(mostPoints, 8) << "the fireball's ribbon never filled its ring";
    EXPECT_TRUE(drawn) << "the fireball's ribbon has no length to draw";
    EXPECT_TRUE(hit) << "the projectile never reached side 1";
    EXPECT_EQ(v.health, 10000 - 800);

    for (int i = 0; i < 60 && (v.currentMove.name != "Mv_Neutral" || a.currentMove.name != "Mv_Neutral"); ++i) m.Frame();
    for (int i = 0; i < 120 && chara::WorldX(v) - chara::WorldX(a) > 60 * kPixel; ++i) m.Frame(6);
    m.Frame(5, kB);
    EXPECT_EQ(a.currentMove.name, "Mv_Throw");
    bool held = false;
    for (int i = 0; i < 20 && !held; ++i) {
        m.Frame();
        held = v.held != 0;
    }
    EXPECT_TRUE(held) << "the throw never seized side 1";
}

// The normals by stance: A while crouching is the low punch, which a standing guard does not stop;
// A in the air is the jumping punch, which falls on and stands on landing.
TEST(SampleFightScenario, CrouchingAndJumpingNormals)
{
    SampleMatch m(-4000, 4000);
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    for (int i = 0; i < 3; ++i) m.Frame(2, 0, 6);
    ASSERT_EQ(a.currentMove.name, "Mv_Crouch");
    m.Frame(2, kA, 6);
    EXPECT_EQ(a.currentMove.name, "Mv_CrouchPunch");
    bool hurt = false;
    for (int i = 0; i < 20 && !hurt; ++i) {
        m.Frame(2, 0, 6);
        hurt = v.currentMove.name == "Mv_Bound";
    }
    EXPECT_TRUE(hurt) << "a standing guard stopped the low punch: " << v.currentMove.name;
    EXPECT_LT(v.health, 10000);
    for (int i = 0; i < 40 && a.currentMove.name != "Mv_Crouch"; ++i) m.Frame(2);
    EXPECT_EQ(a.currentMove.name, "Mv_Crouch") << "the low punch returns to crouching";

    for (int i = 0; i < 40 && a.currentMove.name != "Mv_Jump"; ++i) m.Frame(8);
    ASSERT_EQ(a.currentMove.name, "Mv_Jump");
    m.Frame(5, kA);
    m.Frame();
    EXPECT_EQ(a.currentMove.name, "Mv_JumpPunch");
    EXPECT_LT(chara::WorldY(a), 0);
    for (int i = 0; i < 120 && a.currentMove.name == "Mv_JumpPunch"; ++i) m.Frame();
    EXPECT_EQ(a.currentMove.name, "Mv_Neutral");
    EXPECT_EQ(chara::WorldY(a), 0);
}

// A whole fight by scripted pads, played twice: side 0 fires the special from afar, walks in,
// punches into side 1's guard, throws it and punches on until side 1 has no health left. Both
// runs give the same battle image on every frame.
struct FightRun {
    std::vector<uint64_t> checksums;
    bool guarded = false, thrown = false, shot = false;
    int32_t health = 0;
};

// The image names a data set by its process-wide id: both runs use one loaded set.
FightRun PlayScriptedFight(const CJudraData* data)
{
    FightRun run;
    ResetComboDisplay();
    SampleMatch m(-30000, 30000, data);
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    const int specialInputs[] = {2, 2, 3, 3, 6};
    for (int frame = 0; frame < 3000 && v.health > 0; ++frame) {
        const int32_t gap = chara::WorldX(v) - chara::WorldX(a);
        int dir0 = 5, dir1 = 5;
        uint32_t buttons0 = 0;
        if (frame < 5) dir0 = specialInputs[frame];
        else if (frame == 5) buttons0 = kA;
        else if (frame < 80) dir0 = 5;
        else if (std::abs(gap) > 60 * kPixel) dir0 = gap > 0 ? 6 : 4;  // a launch may carry side 1 over side 0
        else if (run.guarded && !run.thrown && frame % 20 == 0) buttons0 = kB;
        else if (frame % 16 == 0) buttons0 = kA;
        if (frame > 80 && !run.guarded) dir1 = 6;  // side 1 holds back until it has guarded
        m.Frame(dir0, buttons0, dir1, 0);
        run.shot = run.shot || a.currentMove.name == "Mv_Shot";
        run.guarded = run.guarded || v.currentMove.name == "Mv_Guard";
        run.thrown = run.thrown || v.held != 0;
        // The battle's own records: the replay the battle records grows from run to run.
        const std::vector<uint8_t> image = imagetest::BattleOwnImage(m.b.world);
        uint64_t h = 14695981039346656037ull;
        for (uint8_t byte : image) h = (h ^ byte) * 1099511628211ull;
        run.checksums.push_back(h);
    }
    run.health = v.health;
    return run;
}

TEST(SampleFightScenario, AScriptedFightToAKnockOutRepeatsFrameForFrame)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddCharacterSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    CJudraDataPtr sample(NewJudraData());
    ASSERT_TRUE(LoadJudraFile("data/sample/sample.dat", sample.get(), kJudraModeSeparate));
    const FightRun first = PlayScriptedFight(sample.get());
    const FightRun second = PlayScriptedFight(sample.get());
    EXPECT_TRUE(first.shot);
    EXPECT_TRUE(first.guarded);
    EXPECT_TRUE(first.thrown);
    EXPECT_LE(first.health, 0) << "side 1 was beaten";
    EXPECT_EQ(first.checksums.size(), second.checksums.size());
    EXPECT_TRUE(first.checksums == second.checksums);
}

}  // namespace

namespace {

// The special gauge through the sample's moves: landed punches fill it, crossing into a new stock
// flashes it, and Liberate (214 + B) with half a gauge or more hands the gauge to the drain, which
// empties it frame by frame; with less than half a gauge the same command throws instead.
TEST(SampleFightScenario, HitsFillTheSpecialGaugeAndLiberateDrainsIt)
{
    SampleMatch m(-4000, 4000);
    PLAYER_DATA& a = m.b.P(0);
    PLAYER_DATA& v = m.b.P(1);
    // The gauge's frame runs with the HUD's, as in a battle with its cockpit up.
    BattleHud(m.b.world).cockpit.active = 1;
    ASSERT_GT(a.gauge.max, SP_GAUGE::kStock / 2);
    // Just below the first stock, so that the punch's gain crosses it.
    a.gauge.value = a.gauge.prevValue = SP_GAUGE::kStock - 1;
    m.Frame(5, kA);
    ASSERT_EQ(a.currentMove.name, "Mv_Punch");
    bool hurt = false, flashed = false;
    for (int i = 0; i < 20 && !(hurt && flashed); ++i) {
        m.Frame();
        hurt = hurt || v.currentMove.name == "Mv_Bound";
        flashed = flashed || a.gauge.flashTrigger != 0;
    }
    ASSERT_TRUE(hurt) << "the punch never hit";
    EXPECT_GE(a.gauge.value, SP_GAUGE::kStock) << "the hit filled the gauge";
    EXPECT_TRUE(flashed) << "the new stock flashes";
    EXPECT_GT(a.gauge.flashTimer, 0);
    for (int i = 0; i < 60 && (v.currentMove.name != "Mv_Neutral" || a.currentMove.name != "Mv_Neutral"); ++i) m.Frame();
    ASSERT_EQ(a.currentMove.name, "Mv_Neutral");

    // Liberate: the gauge empties into the drain, which then runs down by itself.
    const int32_t before = a.gauge.value;
    for (int dir : {2, 1, 4}) m.Frame(dir);
    m.Frame(4, kB);
    ASSERT_EQ(a.currentMove.name, "Mv_Liberate");
    EXPECT_TRUE(a.gauge.IsDraining());
    EXPECT_EQ(a.gauge.value, 0);
    EXPECT_GT(a.gauge.drainAmount, 0);
    EXPECT_LE(a.gauge.drainAmount, before);
    const int32_t drain = a.gauge.drainAmount;
    for (int i = 0; i < 5; ++i) m.Frame();
    EXPECT_LT(a.gauge.drainAmount, drain) << "the drain runs down";
    EXPECT_EQ(a.gauge.value, 0) << "nothing comes back into the gauge while it drains";
    a.gauge.drainAmount = 3;
    for (int i = 0; i < 3; ++i) m.Frame();
    EXPECT_FALSE(a.gauge.IsDraining()) << "the drain ends by itself";
    EXPECT_EQ(a.gauge.drainAmount, 0);
    for (int i = 0; i < 60 && a.currentMove.name != "Mv_Neutral"; ++i) m.Frame();
    EXPECT_EQ(a.currentMove.name, "Mv_Neutral");

    // Without half a gauge the same command is the throw.
    a.gauge.value = a.gauge.prevValue = 0;
    for (int i = 0; i < 120 && chara::WorldX(v) - chara::WorldX(a) > 60 * kPixel; ++i) m.Frame(6);
    for (int dir : {2, 1, 4}) m.Frame(dir);
    m.Frame(4, kB);
    EXPECT_EQ(a.currentMove.name, "Mv_Throw");
}

}  // namespace
