// Effects in a running battle: whole battle frames with a projectile that clashes with a punch, a
// projectile whose attack reaches the enemy, a held fighter placed at a joint and released by
// frame commands, and a parry box that catches a punch.
#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/world/btlprocess.h"

namespace {

using namespace battletest;

// One frame of a test pattern; the defaults give a long frame that neither attacks nor spawns, so
// each test sets just what it is about.
struct FrameSpec {
    int duration = 60;
    uint8_t endCode = 3;
    uint8_t hits = 0;
    bool attack = false;
    CJudraBox attackBox{0, -60, 40, -40, 0};
    std::vector<std::pair<int, CJudraBox>> bodyBoxes;  // slot, box (slots 0 and 1 are always present)
    std::vector<CJudraEffect> effects;
};

// Patterns of hand-made frames; every frame has a push box, a hurt box and its state record.
CJudraDataPtr Build(const std::vector<std::pair<int, std::vector<FrameSpec>>>& patterns)
{
    // Slots point into the frame's own record store, so that store must keep its addresses stable
    // while further boxes and effects are added.
    CJudraDataPtr data(NewJudraData());
    for (const auto& [number, frames] : patterns) {
        auto pattern = std::make_unique<CJudraPattern>();
        std::snprintf(pattern->name, sizeof pattern->name, "p%d", number);
        for (const FrameSpec& spec : frames) {
            auto f = std::make_unique<CJudraFrame>();
            f->own = std::make_unique<CJudraRecordStore>();
            f->duration = uint16_t(spec.duration);
            f->endCode = spec.endCode;
            CJudraState& s = f->own->states.emplace_back();
            s.asaa = spec.hits;
            f->state = &s;
            f->bodySlots.resize(2, nullptr);
            f->bodySlots[0] = &f->own->boxes.emplace_back(CJudraBox{-10, -80, 10, 0, 0});
            f->bodySlots[1] = &f->own->boxes.emplace_back(CJudraBox{-12, -90, 12, 0, 0});
            for (const auto& [slot, box] : spec.bodyBoxes) {
                // A high slot widens the table and leaves the gap null: slot 18 gives 19 entries,
                // of which 2 to 17 stay empty.
                if (f->bodySlots.size() <= size_t(slot)) f->bodySlots.resize(size_t(slot) + 1, nullptr);
                f->bodySlots[size_t(slot)] = &f->own->boxes.emplace_back(box);
            }
            if (spec.attack) {
                f->attackSlots.push_back(&f->own->boxes.emplace_back(spec.attackBox));
                CJudraAttack& a = f->own->attacks.emplace_back();
                a.atgd = kGuardFlagStand;
                f->attack = &a;
            }
            for (const CJudraEffect& e : spec.effects) f->effectSlots.push_back(&f->own->effects.emplace_back(e));
            pattern->frames.push_back(std::move(f));
        }
        data->patterns[number] = std::move(pattern);
    }
    return data;
}

// Has a hurt box but no attack and no hits, so a fighter standing in it can be struck and cannot
// strike.
FrameSpec Idle()
{
    FrameSpec f;
    f.endCode = 2;
    return f;
}

// Pattern 0 stands; 1 punches; 2 throws the projectile of pattern 3, which flies at 1,500 a frame.
CJudraDataPtr FighterData()
{
    FrameSpec punch;
    punch.hits = 1;
    punch.attack = true;
    FrameSpec throwFrame;
    // Type 1 takes the number 3 as an absolute pattern and places the projectile 20 pixels ahead
    // and 50 up, which is 2,560 and -6,400 units.
    throwFrame.effects.push_back(CJudraEffect{1, 3, {20, -50}});
    FrameSpec flight;
    flight.hits = 1;
    flight.attack = true;
    flight.attackBox = {-14, -14, 14, 14, 0};
    flight.effects.push_back(CJudraEffect{6, 6, {1500, 1500}});
    return Build({{0, {Idle()}}, {1, {punch}}, {2, {throwFrame}}, {3, {flight}}});
}

// A two-fighter battle with hand-made data. The fighters stand 60,000 units apart, 40 frames of
// flight at 1,500 a frame, which fits well within the 120-frame limit of the tests.
struct EffectScenario {
    SyntheticBattle b;
    ScriptedHost host;
    CJudraDataPtr data = FighterData();
    CJudraDataPtr common = MakeData({{32, {FrameDef{8, 3}}}});

    EffectScenario()
    {
        b.world.SetScriptHost(&host);
        host.argFunctions.insert("AttackImpact");
        std::snprintf(common->patterns[32]->name, sizeof common->patterns[32]->name, "Eff_Sousai");
        b.world.CommonEffectPlayer().patternTable = common.get();
        for (int slot = 0; slot < 2; ++slot) {
            PLAYER_DATA& p = b.P(slot);
            p.player.data = p.patternTable = data.get();
            chara::ChangePattern(p, 0, 0);
        }
        b.P(0).posX = -30000;
        b.P(1).posX = 30000;
        // Rebuilt once both fighters have their data and positions.
        b.world.charaList.Build();
    }
    // Members are destroyed in reverse order, so the common data goes before the battle; the
    // world's pointer to it is cleared first.
    ~EffectScenario() { b.world.CommonEffectPlayer().patternTable = nullptr; }

    // Steps whole battle frames and tests the condition after each, so at least one frame runs.
    // Returns the frame on which it held, counted from 1, or limit + 1 if it never did, which is
    // why callers compare the result with the limit.
    template <class Done>
    int Run(int limit, Done&& done)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            BattleFrameStep({1, 0, 0});
            if (done()) return frame;
        }
        return limit + 1;
    }
    PL_EFFECT* Projectile()
    {
        for (int i = 0; i < b.world.effectList.count; ++i) {
            PL_EFFECT* e = b.world.effectList.At(i);
            // Common effects such as the clash spark share the list, so the class tells the
            // fighter's own projectile from them. Null when none is listed.
            if (e && e->objectClass == kObjClassEffect) return e;
        }
        return nullptr;
    }
};

TEST(EffectScenario, ProjectileClashesWithAPunch)
{
    EffectScenario s;
    // The pattern change itself runs the frame's effect commands, so the projectile is there
    // before any battle frame has been stepped.
    chara::ChangePattern(s.b.P(0), 2, 0);
    PL_EFFECT* shot = s.Projectile();
    ASSERT_NE(shot, nullptr) << "the throw frame spawned the projectile";
    EXPECT_EQ(shot->player.pattern, 3);
    EXPECT_EQ(shot->ownMotion.vx, 1500) << "its frame set its speed";
    // The projectile and the punch get the same clash values, so neither side has the advantage
    // and both must lose their hit.
    shot->overrides.clashClass = {1, 0, 0, 999};
    // The punch waits in its attack frame for the projectile.
    PLAYER_DATA& puncher = s.b.P(1);
    chara::ChangePattern(puncher, 1, 0);
    puncher.overrides.clashClass = {1, 0, 0, 999};
    const int frames = s.Run(120, [&] { return shot->hitsLeft == 0; });
    ASSERT_LE(frames, 120) << "the projectile never met the punch";
    EXPECT_EQ(puncher.hitsLeft, 0);
    // The clash froze both for 25 frames; the frame's own update has counted one of them.
    EXPECT_GE(shot->hitStop, 23);
    EXPECT_EQ(shot->hitStop, puncher.hitStop);
    // Counts the frames left of the freeze; the range allows for the frames already counted when
    // the clash was noticed.
    const int stopped = s.Run(40, [&] { return shot->hitStop == 0; });
    EXPECT_GE(stopped, 22);
    EXPECT_LE(stopped, 25);
    EXPECT_TRUE(shot->contactFlags & 0x4);
    EXPECT_TRUE(puncher.contactFlags & 0x4);
    int sparks = 0;
    for (int i = 0; i < s.b.world.effectList.count; ++i) {
        PL_EFFECT* e = s.b.world.effectList.At(i);
        // Pattern 32 of the common data is the spark. Exactly one is expected, so a clash handled
        // once for each side would fail here.
        sparks += e && e->objectClass == kObjClassCommonEffect && e->player.pattern == 32;
    }
    EXPECT_EQ(sparks, 1);
    // The recorded call carries the projectile's id, so the string is built at run time.
    const std::string impact = "AttackImpact:" + std::to_string(shot->id) + ":1";
    EXPECT_NE(std::find(s.host.argCalls.begin(), s.host.argCalls.end(), impact), s.host.argCalls.end());
}

TEST(EffectScenario, ProjectileReachesTheEnemy)
{
    EffectScenario s;
    chara::ChangePattern(s.b.P(0), 2, 0);
    PL_EFFECT* shot = s.Projectile();
    ASSERT_NE(shot, nullptr);
    // The hit detection of the effect pass spends the projectile's hit on the enemy's hurt box.
    const int frames = s.Run(120, [&] { return shot->hitsLeft == 0; });
    ASSERT_LE(frames, 120) << "the projectile's attack never touched the enemy";
    // The boxes first touch when the centres are 14 + 12 = 26 pixels apart, and one step of flight
    // adds about 12 more, so 40 pixels of 128 units bound the distance at the hit.
    EXPECT_NEAR(shot->posX, s.b.P(1).posX, 40 * 128);
}

TEST(EffectScenario, FrameCommandsPlaceAtAJointAndRelease)
{
    EffectScenario s;
    // The held fighter's pattern 4 has joint 1 (body box slot 18) at (6, -40).
    FrameSpec heldFrame = Idle();
    // The joint is read from the box's first corner, so only (6, -40) matters to the expected
    // position; the other corner just gives the box a size.
    heldFrame.bodyBoxes = {{18, CJudraBox{6, -40, 8, -38, 0}}};
    FrameSpec place;
    place.duration = 3;
    place.endCode = 1;
    // Both frames use command 14 with pattern 4. This one places at joint 1 with an offset of (30,
    // -20); the second has 0x1 in params[3] and lets the fighter go.
    place.effects.push_back(CJudraEffect{14, 4, {30, -20, 0, 0, 1}});
    FrameSpec release;
    release.effects.push_back(CJudraEffect{14, 4, {0, 0, 0, 0x1, 0}});
    CJudraDataPtr data = Build({{0, {Idle()}}, {4, {heldFrame}}, {5, {place, release}}});
    PLAYER_DATA& holder = s.b.P(0);
    PLAYER_DATA& held = s.b.P(1);
    for (PLAYER_DATA* p : {&holder, &held}) {
        p->player.data = p->patternTable = data.get();
        chara::ChangePattern(*p, 0, 0);
    }
    // A height that placement must overwrite; left at 0 it would prove less.
    held.posY = -5000;
    // The hold has two sides, the holder's link and the held fighter's own mark, and the test sets
    // both by hand instead of playing a throw.
    holder.linked = held.id;
    held.held = 1;
    holder.facing = 0;
    chara::ChangePattern(holder, 5, 0);
    EXPECT_EQ(held.player.pattern, 4);
    EXPECT_EQ(held.facing, 1) << "the held fighter faces the holder";
    EXPECT_EQ(held.baseX, holder.posX);
    // The held fighter faces the other way, so its joint counts as -6 and 30 - (-6) gives 36
    // pixels. In y nothing is mirrored: -20 - (-40) gives 20.
    EXPECT_EQ(held.posX, (30 + 6) * 128) << "the offset less the mirrored joint";
    EXPECT_EQ(held.posY, (-20 + 40) * 128);
    const int frames = s.Run(20, [&] { return held.held == 0; });
    ASSERT_LE(frames, 20) << "the release frame never ran";
    EXPECT_EQ(held.baseX, 0);
    // Released at the holder (the release frame places without an offset); push boxes may part them.
    EXPECT_NEAR(held.posX, holder.posX, 20 * 128);
    EXPECT_LE(held.posY, 0);
    EXPECT_EQ(held.knockRequest.words[kBoundWordRequestFlag], 1) << "released into a knock-back vector";
    EXPECT_EQ(holder.linked, 0u);
}

TEST(EffectScenario, ParryBoxCatchesAPunch)
{
    EffectScenario s;
    FrameSpec parry = Idle();
    // Slot 9 holds the parry box, which reaches 60 pixels forward.
    parry.bodyBoxes = {{9, CJudraBox{0, -90, 60, 0, 0}}};
    FrameSpec punch;
    punch.hits = 1;
    punch.attack = true;
    CJudraDataPtr data = Build({{0, {Idle()}}, {1, {punch}}, {6, {parry}}});
    PLAYER_DATA& catcher = s.b.P(0);
    PLAYER_DATA& attacker = s.b.P(1);
    for (PLAYER_DATA* p : {&catcher, &attacker}) {
        p->player.data = p->patternTable = data.get();
        chara::ChangePattern(*p, 0, 0);
    }
    // The fighters stand 6,000 units apart, about 47 pixels, so the 40-pixel punch and the
    // 60-pixel parry box overlap from the first frame and 5 frames are enough.
    catcher.posX = -3000;
    attacker.posX = 3000;
    chara::ChangePattern(catcher, 6, 0);
    catcher.overrides.catchRequest = ATK_CATCH_REQUEST{0, 0, 0, 30, 0x2, 0x1};
    chara::ChangePattern(attacker, 1, 0);
    const int frames = s.Run(5, [&] { return catcher.lastCaught != 0; });
    ASSERT_LE(frames, 5) << "the parry box never caught the punch";
    EXPECT_EQ(catcher.lastCaught, attacker.id);
    // Pattern 1 is the attacker's punch, recorded by the catcher along with the attacker's id.
    EXPECT_EQ(catcher.caughtPattern, 1);
    EXPECT_EQ(attacker.hitsLeft, 0) << "success flag 0x2 spends the punch's hit";
    EXPECT_EQ(catcher.contactFlags & 0xF, 0xFu);
}

} // namespace
