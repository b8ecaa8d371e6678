/*
 * Checks battle objects at the level of single records: what a fresh object answers, how resets
 * treat the gauge, how links lead to a root or definition, and how the effect pool is searched.
 * Most tests build a CBattleWorld and put a CBattleScope on it before touching its objects, while
 * others use a bare CHARA_DATA or a ready SyntheticBattle. Each test sets fields directly and then
 * reads back the result, so the expected numbers spell out the rules that the object code has to
 * keep.
 */
#include "code/btlfunc/objects/btlobject.h"

#include <gtest/gtest.h>

#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/gauge/pcgauge.h"

namespace {

using namespace battletest;

// A bare CHARA_DATA counts as active and is its own root, while a player or effect of a new world
// starts inactive. The kinds are 0 for the plain object, 1 for a player and 2 for an effect.
TEST(BattleObject, FreshObjectsAnswerTheirVirtualSlots)
{
    CBattleWorld world;
    CBattleScope scope(world);
    CHARA_DATA plain;
    EXPECT_TRUE(plain.IsActive());
    EXPECT_EQ(plain.GetKind(), 0);
    EXPECT_EQ(plain.GetDerived(), nullptr);
    EXPECT_EQ(plain.GetCharaDef(), nullptr);
    EXPECT_EQ(plain.GetRootChara(), &plain);
    EXPECT_EQ(plain.gauge.max, 10000);
    EXPECT_EQ(plain.colour.word, -1);

    PLAYER_DATA& free = world.Player(3);
    EXPECT_FALSE(free.IsActive());
    EXPECT_EQ(free.GetKind(), 1);
    EXPECT_EQ(free.GetDerived(), &free);
    EXPECT_EQ(free.lastHitIndex, -1);
    EXPECT_EQ(free.seType, -1);
    EXPECT_EQ(free.positionBufferFlag, 1);
    EXPECT_EQ(world.Effect(0).GetKind(), 2);
    EXPECT_FALSE(world.Effect(0).IsActive());
}

// IsLive and KindOf must answer as the virtual IsActive and GetKind do for all three kinds,
// because the object code uses them in place of the virtual calls, as EraseChildren does with
// KindOf.
TEST(BattleObject, RecordReadsAgreeWithTheVirtualSlots)
{
    CBattleWorld world;
    CBattleScope scope(world);
    CHARA_DATA plain;
    PLAYER_DATA& player = world.Player(2);
    PL_EFFECT& effect = world.Effect(5);
    for (const uint8_t inUse : {0, 1}) {
        player.inUse = effect.inUse = inUse;
        for (const CHARA_DATA* o : {&plain, static_cast<CHARA_DATA*>(&player), static_cast<CHARA_DATA*>(&effect)}) {
            EXPECT_EQ(IsLive(*o), o->IsActive()) << o->GetKind() << " in use " << int(inUse);
            EXPECT_EQ(KindOf(*o), o->GetKind());
        }
    }
}

TEST(BattleObject, TimedOverrideSummariesAgreeWithEveryRecord)
{
    // The summaries that let the tick and the clear skip the records must see each record alone,
    // whatever its frame count (a negative one included) or clear mask.
    CHARA_OVERRIDES fresh;
    EXPECT_FALSE(fresh.AnyTimedFrames());
    EXPECT_EQ(fresh.TimedClearMasks(), 0);
    // The bound must equal the number of timed records: with a larger one the last rounds would
    // change no record and fail, with a smaller one the last records would go untested without
    // notice.
    for (int k = 0; k < 28; ++k) {
        // The value -1 catches a summary that only looks for counts above zero, and 0x100000 one
        // that keeps only the low 16 bits, which are all zero here.
        for (const int32_t frames : {1, -1, 0x100000}) {
            CHARA_OVERRIDES o;
            int n = 0;
            o.ForEachTimed([&](auto& record) {
                if (n++ == k) record.frames = frames;
            });
            EXPECT_TRUE(o.AnyTimedFrames()) << "record " << k << " frames " << frames;
            // A frame count must not show up among the clear masks, and the second half of the
            // loop checks the reverse.
            EXPECT_EQ(o.TimedClearMasks(), 0);
        }
        CHARA_OVERRIDES o;
        int n = 0;
        o.ForEachTimed([&](auto& record) {
            if (n++ == k) record.clearMask = kClearFlagChangePattern;
        });
        EXPECT_FALSE(o.AnyTimedFrames());
        EXPECT_EQ(o.TimedClearMasks(), kClearFlagChangePattern) << "record " << k;
    }
}

TEST(BattleObject, ComputerInputGoesThroughTheVirtualSlots)
{
    CBattleWorld world;
    CBattleScope scope(world);
    // The calls go through the base type, so the player's own input storage is reached only by
    // overriding. The plain object drops what it is given and reads back 0.
    CHARA_DATA& fighter = world.Player(0);
    fighter.SetComInput({12, 4});
    EXPECT_EQ(fighter.GetComInput().stick, 4);
    fighter.ClearComInput();
    EXPECT_EQ(fighter.GetComInput().buttons, 0);
    CHARA_DATA plain;
    plain.SetComInput({1, 1});
    EXPECT_EQ(plain.GetComInput().buttons, 0);
}

TEST(BattleObject, ResetStateWithoutPlayerKeepsTheGaugeMaximum)
{
    CBattleWorld world;
    CBattleScope scope(world);
    PL_EFFECT& e = world.Effect(7);
    e.gauge.max = 30000;
    e.gauge.value = 1234;
    e.scaleX = 2.0f;
    // With a player link of 0 there is no definition to take gauge settings from, so the reset
    // keeps the maximum of 30000 while the value drops from 1234 to 0.
    e.playerLink = 0;
    e.inUse = 1;
    e.ResetState(kObjClassEffect);
    EXPECT_EQ(e.gauge.max, 30000);
    EXPECT_EQ(e.gauge.value, 0);
    EXPECT_EQ(e.gauge.gainRate, 100);
    EXPECT_EQ(e.objectClass, kObjClassEffect);
    // A reset also gives the slot back: inUse goes from 1 to 0.
    EXPECT_EQ(e.inUse, 0);
    EXPECT_EQ(e.scaleX, 0.0f);
    EXPECT_EQ(e.patternTable, nullptr);
    EXPECT_EQ(e.stopKeyByte, 1);
    EXPECT_EQ(e.enabledWord, 1);
}

TEST(BattleObject, ResetStateTakesTheGaugeFromTheDefinition)
{
    CBattleWorld world;
    CBattleScope scope(world);
    PLAYER_DATA& p = world.Player(0);
    p.definition = std::make_unique<CHARA_DEFINITION>();
    ResetCharaDefinition(*p.definition);
    p.definition->gaugeMax = 30000;
    p.definition->gaugeStart = 5000;
    // The player links to itself so that ResetState can reach the definition through the link;
    // without this line the gauge would not take 30000 and 5000 from it.
    p.playerLink = p.id;
    p.inUse = 1;
    p.ResetState(kObjClassFighter);
    // The player link goes last, after the gauge took the definition's settings.
    EXPECT_EQ(p.gauge.max, 30000);
    EXPECT_EQ(p.gauge.value, 5000);
    EXPECT_EQ(p.playerLink, 0u);
    EXPECT_EQ(p.inUse, 0);

    // A definition naming no maximum keeps the gauge's own: the release at a battle's end resets
    // with the definition still attached, and the next battle's gauge must still fill.
    p.definition->gaugeMax = 0;
    // The first reset cleared the link. It has to be set again, or the second reset would find no
    // definition and the check of the zero maximum would prove nothing.
    p.playerLink = p.id;
    p.ResetState(kObjClassFighter);
    EXPECT_EQ(p.gauge.max, 30000);
    PLAYER_DATA& fresh = world.Player(1);
    fresh.definition = std::make_unique<CHARA_DEFINITION>();
    ResetCharaDefinition(*fresh.definition);
    fresh.playerLink = fresh.id;
    // The same rule reached through ReleaseData, on a definition holding nothing but its reset
    // values.
    fresh.ReleaseData();
    EXPECT_EQ(fresh.gauge.max, SP_GAUGE::kStock);
}

TEST(BattleObject, DefinitionAndRootAreFoundThroughLinks)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    p.definition = std::make_unique<CHARA_DEFINITION>();
    // The effect gets no definition of its own here, so the one it returns has to come from the
    // player that spawned it.
    PL_EFFECT* e = SpawnEffect(b.world, p, b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetCharaDef(), p.definition.get());
    EXPECT_EQ(e->GetRootChara(), &p);
    EXPECT_EQ(e->GetRootPlayer(), &p);
    EXPECT_EQ(p.GetRootChara(), &p);
}

TEST(BattleObject, IndexesFromDataAreChecked)
{
    // Pattern variables are numbered 0 to 19. Outside that range a write returns false and changes
    // nothing, and a read gives 0.
    CHARA_DATA o;
    EXPECT_TRUE(o.SetPatternVariable(19, 7));
    EXPECT_EQ(o.GetPatternVariable(19), 7);
    EXPECT_FALSE(o.SetPatternVariable(20, 1));
    EXPECT_FALSE(o.SetPatternVariable(-1, 1));
    EXPECT_EQ(o.GetPatternVariable(20), 0);
    EXPECT_EQ(o.GetPatternVariable(-5), 0);

    // A counter key packs two numbers: the tens name the counter and the last digit is the amount.
    // Key 39 asks for 9 off a counter holding 3, which stops at 0.
    o.objectCounters[3] = 5;
    EXPECT_TRUE(o.LowerObjectCounter(32));  // counter 3 down by 2
    EXPECT_EQ(o.objectCounters[3], 3);
    EXPECT_TRUE(o.LowerObjectCounter(39));  // not below 0
    EXPECT_EQ(o.objectCounters[3], 0);
    EXPECT_FALSE(o.LowerObjectCounter(100));  // counter 10 does not exist
    EXPECT_FALSE(o.LowerObjectCounter(65535));
}

TEST(BattleObject, EffectPoolSearchEndsWhenEveryObjectIsInUse)
{
    CBattleWorld world;
    CBattleScope scope(world);
    for (int i = 0; i < kEffectPoolSize; ++i) {
        PL_EFFECT* e = world.AcquireEffect();
        ASSERT_NE(e, nullptr);
        // The test marks each object itself, so every following search has to pass over all those
        // handed out before it.
        e->inUse = 1;
    }
    EXPECT_EQ(world.AcquireEffect(), nullptr);
    // A single free slot in the middle must be found wherever the cursor was left by the searches
    // before.
    world.Effect(1500).inUse = 0;
    EXPECT_EQ(world.AcquireEffect(), &world.Effect(1500));
}

TEST(BattleObject, EffectPoolSearchGoesOnFromTheCursorAndWraps)
{
    CBattleWorld world;
    CBattleScope scope(world);
    // Starting on the last slot, the search returns that slot and the cursor wraps to 0 instead of
    // pointing past the pool.
    world.effectCursor = kEffectPoolSize - 1;
    EXPECT_EQ(world.AcquireEffect(), &world.Effect(kEffectPoolSize - 1));
    EXPECT_EQ(world.effectCursor, 0);
    // Slots 5 to 9 are busy and the cursor stands at 5, so the search returns 10 and leaves the
    // cursor one further, at 11.
    for (int i = 5; i <= 9; ++i) world.Effect(i).inUse = 1;
    world.effectCursor = 5;
    EXPECT_EQ(world.AcquireEffect(), &world.Effect(10));
    EXPECT_EQ(world.effectCursor, 11);
}

TEST(BattleObject, NextEffectInUseFindsWhatAWalkOverEveryObjectFinds)
{
    // Objects in use at the edges of the eight- and 32-entry steps and at the pool's ends, and none
    // at all.
    const std::vector<std::vector<int>> cases = {{},
                                                 {0},
                                                 {kEffectPoolSize - 1},
                                                 {7, 8, 9},
                                                 {3, 4, 5, 6},
                                                 {15, 16, 1000, kEffectPoolSize - 9},
                                                 {31, 32, 33},
                                                 {40, 63, 64, 96},
                                                 {kEffectPoolSize - 33, kEffectPoolSize - 17}};
    for (const std::vector<int>& inUse : cases) {
        // A new world for each case keeps the marks of the previous case out of this one.
        CBattleWorld world;
        CBattleScope scope(world);
        for (int i : inUse) world.Effect(i).inUse = 1;
        // The start position runs up to and including the pool size, where the answer must be the
        // pool size itself, the value that means no further effect.
        for (int from = 0; from <= kEffectPoolSize; ++from) {
            // The reference answer comes from a plain walk, one object at a time, starting with
            // the given position itself.
            int expected = from;
            while (expected < kEffectPoolSize && !world.EffectInUse(expected)) ++expected;
            ASSERT_EQ(world.NextEffectInUse(from), expected) << "from " << from << " with " << inUse.size() << " in use";
        }
    }
}

TEST(BattleObject, RebaseKeepsTheWorldPosition)
{
    CHARA_DATA child, parent;
    child.posX = 10;
    parent.posX = 100;
    parent.baseX = 20;
    parent.posY = -4;
    // The parent's world x is 100 + 20 = 120, which becomes the child's base, and the child's own
    // part becomes 10 - 120 = -110. In y the base is -4, so the part is 0 + 4 = 4.
    child.RebasePosition(parent);
    EXPECT_EQ(child.posX, -110);
    EXPECT_EQ(child.baseX, 120);
    EXPECT_EQ(child.posY, 4);
    EXPECT_EQ(child.baseY, -4);
    EXPECT_EQ(child.posX + child.baseX, 10);
}

TEST(BattleObject, ReleaseDataFreesTheCharacterAndFreesTheSlot)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    p.definition = std::make_unique<CHARA_DEFINITION>();
    p.extraGauge = std::make_unique<CBtlPCGauge_Quorrin>();
    p.ReleaseData();
    // Both owned pointers must be empty after the release, so that the slot keeps nothing of the
    // character it held.
    EXPECT_EQ(p.definition, nullptr);
    EXPECT_EQ(p.extraGauge, nullptr);
    EXPECT_FALSE(p.IsActive());
}

TEST(BattleStartState, GlobalsStartAsTheProgramExpects)
{
    // No CBattleScope is needed, since only members of this world are read directly.
    CBattleWorld world;
    EXPECT_EQ(world.g.CharaMoveMode, kCharaMoveModeEnable);
    EXPECT_EQ(world.g.BattleStartRequest, 0);
    EXPECT_EQ(world.g.BattleCreated, 0);
    EXPECT_EQ(world.g.TrainingSnapshotSaved, 0);
    EXPECT_EQ(world.stopList.mode, 1);
    EXPECT_EQ(world.stopList.nextId, 1);
    EXPECT_TRUE(world.stopList.entries.empty());
    EXPECT_TRUE(world.slowMotion.entries.empty());
    EXPECT_EQ(world.charaList.count, 0);
    EXPECT_EQ(world.charaList.Capacity(), 2048);
    for (int slot = 0; slot < kFighterSlots; ++slot) EXPECT_FALSE(world.Player(slot).IsActive());
    // Object ids start at 1, because 0 stands for no object: the first player has 1, the common
    // effect player 13 and the first effect 14. Ids past kObjectCount give null.
    EXPECT_EQ(world.Object(1), &world.Player(0));
    EXPECT_EQ(world.Object(13), &world.CommonEffectPlayer());
    EXPECT_EQ(world.Object(14), &world.Effect(0));
    EXPECT_EQ(world.Object(0), nullptr);
    EXPECT_EQ(world.Object(kObjectCount + 1), nullptr);
}

} // namespace
