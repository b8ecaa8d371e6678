#include "code/btlfunc/world/btlupdate.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/objects/btlroutine.h"

namespace {

using namespace battletest;

std::vector<ObjectId> ListOrder(const CBattleWorld& w)
{
    std::vector<ObjectId> ids;
    for (int i = 0; i < w.charaList.count; ++i) ids.push_back(w.charaList.entries[size_t(i)].object);
    return ids;
}

TEST(CharaList, FightersOnStageThenStandbyThenEffects)
{
    SyntheticBattle b;
    SetupFighter(b.world, 2, b.data.get(), 0, 0);
    b.P(0).playerFlags |= 4;  // slot 0 stands by
    PL_EFFECT* e1 = SpawnEffect(b.world, b.P(1), b.data.get(), 4, false);
    PL_EFFECT* e0 = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    ASSERT_TRUE(e0 && e1);
    b.world.charaList.Build();
    b.world.charaList.Compact();
    EXPECT_EQ(ListOrder(b.world), (std::vector<ObjectId>{b.P(1).id, b.P(2).id, b.P(0).id, e1->id, e0->id}));

    // The filter keeps slots 4-10 only; an effect goes by its owner's slot.
    b.world.g.ListFilter = 1;
    SetupFighter(b.world, 5, b.data.get(), 1, 0);
    b.world.charaList.Build();
    EXPECT_EQ(ListOrder(b.world), (std::vector<ObjectId>{b.P(5).id}));
}

TEST(CharaList, AListingIsAlreadyCompact)
{
    // A fighter slot whose record is not of the fighter class now, and an effect that is: the
    // listing places them as a compaction would, and notes the same fighter entries.
    SyntheticBattle b;
    SetupFighter(b.world, 2, b.data.get(), 0, 0);
    b.P(2).objectClass = kObjClassEffect;
    PL_EFFECT* e0 = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    PL_EFFECT* e1 = SpawnEffect(b.world, b.P(1), b.data.get(), 4, false);
    ASSERT_TRUE(e0 && e1);
    e1->objectClass = kObjClassFighter;
    CHARA_LIST& list = b.world.charaList;
    list.Build();
    const std::vector<ObjectId> listed = ListOrder(b.world);
    const std::vector<int16_t> fighters(list.FighterEntries().begin(), list.FighterEntries().end());
    EXPECT_EQ(listed, (std::vector<ObjectId>{b.P(0).id, b.P(1).id, e1->id, b.P(2).id, e0->id}));
    list.Compact();
    EXPECT_EQ(ListOrder(b.world), listed);
    EXPECT_EQ(std::vector<int16_t>(list.FighterEntries().begin(), list.FighterEntries().end()), fighters);
    list.IndexFighters(b.world);
    EXPECT_EQ(std::vector<int16_t>(list.FighterEntries().begin(), list.FighterEntries().end()), fighters);
}

TEST(CharaList, CompactDropsInactiveEntriesAndPutsFightersFirst)
{
    SyntheticBattle b;
    PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    CHARA_LIST& list = b.world.charaList;
    list.count = 0;
    list.Append(e->id, 0);
    list.Append(b.P(3).id, 0);  // free slot: inactive
    list.Append(b.P(1).id, 0);
    list.Append(b.P(0).id, 0);
    list.Compact();
    EXPECT_EQ(ListOrder(b.world), (std::vector<ObjectId>{b.P(1).id, b.P(0).id, e->id}));

    // The fighter entries the compaction notes are those a fresh index finds, also for a fighter
    // slot whose record is not of the fighter class now (it is placed among the others).
    SetupFighter(b.world, 2, b.data.get(), 0, 0);
    b.P(2).objectClass = kObjClassEffect;
    list.Append(b.P(2).id, 0);
    list.Append(e->id, 0);
    list.Compact();
    EXPECT_EQ(ListOrder(b.world), (std::vector<ObjectId>{b.P(1).id, b.P(0).id, e->id, b.P(2).id, e->id}));
    const std::vector<int16_t> compacted(list.FighterEntries().begin(), list.FighterEntries().end());
    list.IndexFighters(b.world);
    EXPECT_EQ(compacted, std::vector<int16_t>(list.FighterEntries().begin(), list.FighterEntries().end()));
    EXPECT_EQ(compacted, (std::vector<int16_t>{0, 1, 3}));

    list.entries[0].flags = kCharaListRemoved;
    EXPECT_EQ(list.Valid(0), nullptr);
    EXPECT_EQ(list.Valid(1), &b.P(0));
}

TEST(CharaList, ActiveObjectAgreesWithTheObjectsOwnActiveTestForEveryId)
{
    // Active and free fighters, a live and a freed effect; ids 0 and past the last are unknown.
    SyntheticBattle b;
    PL_EFFECT* live = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    PL_EFFECT* freed = SpawnEffect(b.world, b.P(1), b.data.get(), 4, false);
    ASSERT_TRUE(live && freed);
    freed->inUse = 0;
    int active = 0;
    for (ObjectId id = 0; id <= ObjectId(kObjectCount + 1); ++id) {
        CHARA_DATA* o = b.world.Object(id);
        CHARA_DATA* expected = (o && o->IsActive()) ? o : nullptr;
        ASSERT_EQ(b.world.ActiveObject(id), expected) << "id " << id;
        // A fighter record is found by its id whatever its state.
        ASSERT_EQ(ResolvePlayer(id), o && o->GetKind() == 1 ? static_cast<PLAYER_DATA*>(o) : nullptr) << "id " << id;
        active += expected != nullptr;
    }
    EXPECT_EQ(b.world.ActiveObject(live->id), live);
    EXPECT_EQ(b.world.ActiveObject(freed->id), nullptr);
    EXPECT_GE(active, 2);

    // The list answers through the same test, and nothing outside its count.
    CHARA_LIST& list = b.world.charaList;
    list.count = 0;
    list.Append(live->id, 0);
    list.Append(freed->id, 0);
    EXPECT_EQ(list.Valid(0), live);
    EXPECT_EQ(list.Valid(1), nullptr);
    EXPECT_EQ(list.Valid(2), nullptr);
    EXPECT_EQ(list.Valid(-1), nullptr);
}

TEST(UpdatePass, ObjectsUpdateInListOrderAndNewEffectsInTheSamePass)
{
    SyntheticBattle b;
    ScriptedHost host;
    PL_EFFECT* spawned = nullptr;
    // Fighter 1's Update event spawns an effect: it is appended and updated in the same pass.
    host.onEvent = [&](CHARA_DATA& o, std::string_view event) {
        if (event == "FrameUpdate" && o.id == b.P(1).id && !spawned) {
            spawned = SpawnEffect(b.world, o, b.data.get(), 4, true);
        }
    };
    b.world.SetScriptHost(&host);
    UpdateBattleCharacters();
    ASSERT_NE(spawned, nullptr);
    std::vector<std::string> frameUpdates;
    for (const std::string& e : host.events) {
        if (e.rfind("FrameUpdate", 0) == 0) frameUpdates.push_back(e);
    }
    ASSERT_GE(frameUpdates.size(), 3u);
    EXPECT_EQ(frameUpdates.front(), "FrameUpdate:1");
    EXPECT_EQ(frameUpdates.back(), "FrameUpdate:" + std::to_string(spawned->id));
    const auto firstOfFighter2 = std::find(frameUpdates.begin(), frameUpdates.end(), "FrameUpdate:2");
    EXPECT_TRUE(std::all_of(frameUpdates.begin(), firstOfFighter2, [](const std::string& s) { return s == "FrameUpdate:1"; }));
    EXPECT_EQ(spawned->updateCounters[0], 1);
    EXPECT_EQ(spawned->frameCounter, 1);
    EXPECT_EQ(b.world.charaList.entries[size_t(b.world.charaList.count - 1)].flags, 0);
}

TEST(UpdatePass, HaltedBattleSkipsStartOfFrameButStillPlays)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    UpdateBattleCharacters();
    b.world.g.PauseFlag = 1;
    p.overrides.drawAlpha = {5, 0, 0, 3};
    UpdateBattleCharacters();
    EXPECT_EQ(p.frameCounter, 1);                   // no start-of-frame step
    EXPECT_EQ(p.overrides.drawAlpha.frames, 3);     // no override countdown
    EXPECT_EQ(p.updateCounters[0], 2);              // the data update ran
    b.world.g.PauseFlag = 0;
    UpdateBattleCharacters();
    EXPECT_EQ(p.frameCounter, 2);
    EXPECT_EQ(p.overrides.drawAlpha.frames, 2);
}

TEST(UpdatePass, HitStopHoldsTheDataUpdate)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    p.hitStop = 2;
    UpdateBattleCharacters();
    EXPECT_EQ(p.moveState, 0);
    EXPECT_EQ(p.updateCounters[0], 0);
    EXPECT_EQ(p.hitStop, 1);
    UpdateBattleCharacters();  // the last hit-stop frame moves again
    EXPECT_EQ(p.moveState, 1);
    EXPECT_EQ(p.hitStop, 0);
    EXPECT_EQ(p.updateCounters[0], 1);
}

TEST(UpdatePass, HitStopStepCases)
{
    struct Case { int16_t h, d; uint8_t m; int16_t hAfter, dAfter; };
    const Case cases[] = {
        {0, 0, 1, 0, 0},
        {3, 0, 0, 2, 0},
        {1, 0, 1, 0, 0},
        {3, 2, 255, 3, 1},
        {3, -2, 0, 3, -1},
        {0, 5, 1, 0, 0},  // no hit stop: the delay is cleared
    };
    SyntheticBattle b;
    for (const Case& c : cases) {
        PLAYER_DATA& p = b.P(0);
        p.hitStop = c.h;
        p.hitStopDelay = c.d;
        chara::StepHitStop(p);
        EXPECT_EQ(p.moveState, c.m) << c.h << "/" << c.d;
        EXPECT_EQ(p.hitStop, c.hAfter) << c.h << "/" << c.d;
        EXPECT_EQ(p.hitStopDelay, c.dAfter) << c.h << "/" << c.d;
    }
}

TEST(UpdatePass, StoppedObjectsWaitAndExemptEffectsMove)
{
    SyntheticBattle b;
    PL_EFFECT* plain = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    PL_EFFECT* exempt = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    exempt->objectFlags |= kObjFlagMoveTimeStop;
    b.P(1).objectFlags |= kObjFlagMoveTimeStop;  // a fighter is never exempt
    b.world.stopList.Add({0, 9, 0, 10, 0});
    UpdateBattleCharacters();
    EXPECT_EQ(b.P(0).updateCounters[0], 0);
    EXPECT_EQ(b.P(1).updateCounters[0], 0);
    EXPECT_EQ(plain->updateCounters[0], 0);
    EXPECT_EQ(exempt->updateCounters[0], 1);
    b.P(0).stopKey = 9;  // the stop's own key keeps moving
    UpdateBattleCharacters();
    EXPECT_EQ(b.P(0).updateCounters[0], 1);
}

TEST(UpdatePass, ReductionValueDecaysByTheTable)
{
    struct Case { int32_t v, after; };
    for (const Case c : {Case{10000, 9975}, Case{9001, 8976}, Case{9000, 8968}, Case{1001, 941}, Case{1000, 930},
                         Case{50, 0}, Case{0, 0}}) {
        SyntheticBattle b;
        PLAYER_DATA& p = b.P(0);
        p.reductionValue = c.v;
        p.reductionDelay = 0;
        chara::EndOfFrameStep(p);
        EXPECT_EQ(p.reductionValue, c.after) << c.v;
    }
    SyntheticBattle b;
    b.P(0).reductionValue = 500;
    b.P(0).reductionDelay = 2;
    chara::EndOfFrameStep(b.P(0));
    EXPECT_EQ(b.P(0).reductionValue, 500);
    chara::EndOfFrameStep(b.P(0));
    EXPECT_EQ(b.P(0).reductionValue, 430);
}

TEST(UpdatePass, LandingLoopIsStoppedByTheGuard)
{
    SyntheticBattle b;
    PL_EFFECT* e = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    // A script that lands the object on every pass would repeat the update forever.
    ScriptedHost host;
    host.onEvent = [](CHARA_DATA& o, std::string_view event) {
        if (event == "FrameUpdate") o.landed = o.landingPending = 1;
    };
    b.world.SetScriptHost(&host);
    e->landed = 0;
    e->ownMotion.vy = 300;
    const int32_t before = e->updateCounters[0];
    UpdateCharaData_Func(*e);
    EXPECT_EQ(e->updateCounters[0] - before, kLoopGuardPasses);
    // The object was landed: its vertical motion is cleared rather than the object erased.
    EXPECT_EQ(e->inUse, 1);
    b.world.SetScriptHost(nullptr);
    EXPECT_EQ(e->ownMotion.vy, 0);
}

// "In a knock-back vector" is the vector state word, not the request flag: a fighter whose vector
// runs lands through the vector's landing step (its motion stops, the vector without a next step
// runs out, the bounce is counted), and a bound-erased stop ends on it.
TEST(UpdatePass, RunningKnockBackVectorIsSeenByLandingAndStops)
{
    for (const int32_t state : {0, 2}) {
        SyntheticBattle b;
        PLAYER_DATA& p = b.P(1);
        chara::ChangePattern(p, 1, 0);  // not move-able: the bounce count is kept
        p.knockState.words[kBoundWordVectorState] = state;
        p.knockState.words[kBoundWordRequestFlag] = 0;
        p.knockMotion.vx = 500;
        p.landed = p.landingPending = 1;
        Chara_FrameUpdate(p);
        EXPECT_EQ(p.knockMotion.vx, state ? 0 : 500) << state;
        EXPECT_EQ(p.wallCount, state ? 1 : 0) << state;
        EXPECT_EQ(p.knockState.words[kBoundWordVectorState], state ? 1 : 0) << state;

        b.world.stopList.Add({1, 40, 1, 30, 1});  // owner slot 1, ends when its fighter is knocked back
        UpdateBattleCharacters();
        EXPECT_EQ(b.world.stopList.entries.empty(), state != 0) << state;
    }
}

} // namespace
