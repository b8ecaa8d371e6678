/*
 * Checks how effect objects are taken from the pool, placed, listed, erased and saved. Each test
 * builds its own SyntheticBattle, makes a few calls and reads back the objects and lists they
 * wrote to. Two conventions explain most of the numbers: a list slot holds pool index + 1, so 0 is
 * a hole, and placement operands count in steps of 128 position units. The object number manager
 * is reached through a global accessor, so the test that uses it empties it before and after.
 */
#include "code/btlfunc/effects/btleffect.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/image/btlstate.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/effects/btleffectpasses.h"
#include "network/rollback/objnum.h"

namespace {

using namespace battletest;

// The list's objects as pool indexes + 1 (0 for a hole), slot by slot up to count.
std::vector<int> Slots(const PL_EFFECT_LIST& list)
{
    return std::vector<int>(list.slots.begin(), list.slots.begin() + list.count);
}

TEST(EffectList, CompactionKeepsOrderAndRemovalLowersCountOnlyAtTheEnd)
{
    SyntheticBattle b;
    PL_EFFECT_LIST& list = b.world.effectList;
    const struct {
        std::vector<uint16_t> before;
        std::vector<int> after;
    } cases[] = {
        {{1, 0, 2, 0, 3}, {1, 2, 3}},
        {{0, 0, 0}, {}},
        {{0, 5, 0, 0, 7}, {5, 7}},
        {{4, 5}, {4, 5}},
    };
    for (const auto& c : cases) {
        // The whole array is cleared because the cases differ in length: a value from the first,
        // five slots long, could otherwise stay behind the shorter ones that follow.
        list.slots.fill(0);
        std::copy(c.before.begin(), c.before.end(), list.slots.begin());
        list.count = int32_t(c.before.size());
        list.Compact();
        EXPECT_EQ(Slots(list), c.after);
    }

    list = PL_EFFECT_LIST{};
    PL_EFFECT& a = b.world.Effect(0);
    PL_EFFECT& x = b.world.Effect(1);
    PL_EFFECT& y = b.world.Effect(2);
    for (PL_EFFECT* e : {&a, &x, &y}) {
        e->inUse = 1;
        list.Append(*e);
    }
    list.Remove(x);
    EXPECT_EQ(list.count, 3) << "a hole in the middle keeps the count";
    EXPECT_EQ(x.inUse, 0);
    // The list is 1, 0, 3 at this point. Removing the last entry takes only its own slot off the
    // end, so the hole left by x becomes the last counted slot.
    list.Remove(y);
    EXPECT_EQ(list.count, 2) << "the last slot lowers the count by one, the hole below stays";
    EXPECT_EQ(Slots(list), (std::vector<int>{1, 0}));

    // NextEffect over [hole, A, hole, B].
    list.slots = {};
    list.slots[1] = 1;
    list.slots[3] = 3;
    list.count = 4;
    // The cursor is the slot where the search resumes, one past the last find: A in slot 1 leaves
    // it at 2, B in slot 3 at 4, which equals count and ends the walk.
    int cursor = 0;
    EXPECT_EQ(list.NextEffect(cursor), &a);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(list.NextEffect(cursor), &y);
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(list.NextEffect(cursor), nullptr);
}

TEST(EffectSpawn, StartPatternPlacementAndFlags)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    p.player.pattern = 40;
    CJudraEffect c{101, 3, {}};
    PL_EFFECT& pooled = b.world.Effect(0);
    SPAWN_START s = SpawnEffectObject(p, c, pooled);
    // Type 101 counts from the spawner's current pattern, 40 + 3 = 43; type 1 further down takes
    // its number as the pattern itself.
    EXPECT_EQ(s.pattern, 43);
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(pooled.inUse, 1);
    EXPECT_EQ(pooled.owner, p.id);
    EXPECT_EQ(pooled.parent, p.id);
    EXPECT_EQ(pooled.drawPriority, 100);
    EXPECT_EQ(b.world.effectList.count, 1);
    EXPECT_EQ(b.world.charaList.entries[size_t(b.world.charaList.count - 1)].object, pooled.id);
    c.type = 1;
    EXPECT_EQ(SpawnEffectObject(p, c, b.world.Effect(1)).pattern, 3);

    // Offset mirrored for a spawner facing left; 0x80 puts y on the height operand.
    PLAYER_DATA& left = b.P(1);
    CJudraEffect placed{1, 0, {10, 5, 0x80, 0}};
    PL_EFFECT& e2 = b.world.Effect(2);
    SpawnEffectObject(left, placed, e2);
    // 10 * 128 = 1280 is subtracted because of the facing; the height 5 * 128 = 640 is not
    // mirrored.
    EXPECT_EQ(e2.posX, left.posX - 1280);
    EXPECT_EQ(e2.posY, 640);
    EXPECT_EQ(e2.facing, 1);

    // Screen grid: operands 128, 0 put the effect at 0, 0 facing right, not listed until the rebuild.
    const int32_t listed = b.world.charaList.count;
    // Operand 2 carries the lower 16 bits of the placement flags and operand 3 the upper 16, so
    // this flag is shifted down before it goes into the command.
    CJudraEffect grid{1, 0, {128, 0, 0, int32_t(kObjFlagPlaceScreenGrid >> 16)}};
    PL_EFFECT& e3 = b.world.Effect(3);
    SpawnEffectObject(left, grid, e3);
    EXPECT_EQ(e3.posX, 0);
    EXPECT_EQ(e3.posY, 0);
    EXPECT_EQ(e3.facing, 0);
    EXPECT_TRUE(e3.objectFlags & kObjFlagPlaceFromPosition);
    EXPECT_EQ(b.world.charaList.count, listed);

    // 0x4: the object follows its parent; its world position is unchanged.
    p.posX = 5000;
    CJudraEffect follow{1, 0, {2, 0, int32_t(kObjFlagParentMove), 0}};
    PL_EFFECT& e4 = b.world.Effect(4);
    SpawnEffectObject(p, follow, e4);
    // The parent's position goes into the base and the object keeps only its offset, 2 * 128 =
    // 256; the world position is the sum of both.
    EXPECT_EQ(e4.baseX, 5000);
    EXPECT_EQ(chara::WorldX(e4), 5000 + 256);
}

// A pool slot's earlier life leaves nothing in the next object made in it: a freed slot is not
// part of the battle image, so a rolled-back peer's slots hold other leftovers than its peer's.
TEST(EffectSpawn, AReusedSlotStartsLikeAFreshOne)
{
    // Returns the saved record of one fixed spawn into pool slot 3. With reuse set, the slot first
    // lives through another object with a different parent, type, offset and input, so a saved
    // field that the spawn does not reset shows up as a differing byte.
    auto spawnImage = [](bool reuse) {
        SyntheticBattle b;
        PLAYER_DATA& left = b.P(1);
        CJudraEffect c{1, 0, {10, 5, 0, 0}};
        PL_EFFECT& e = b.world.Effect(3);
        if (reuse) {
            SpawnEffectObject(b.P(0), CJudraEffect{2, 1, {3, 0, 0, 0}}, e);
            e.input.SetDirection(3);
            e.rawInput.SetDirection(2);
            for (int i = 0; i < 6; ++i) RunBattleFrame(1, 0, 0);
            b.world.effectList.Remove(e);
        }
        SpawnEffectObject(left, c, e);
        // The buffer is sized for the largest record, then cut to the length SaveEffectRecord
        // returns, so unused bytes at the end stay out of the comparison.
        std::vector<uint8_t> image(MaxEffectRecordSize(e));
        bytes::SpanWriter out(image);
        image.resize(SaveEffectRecord(out, e));
        return image;
    };
    EXPECT_EQ(spawnImage(true), spawnImage(false));
}

TEST(EffectSpawn, PlacementRulesByFlag)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);  // faces right at -20000; the enemy stands at 20000
    const CBtlCamera& cam = b.world.camera;
    // The commands below use the offset 10, -5, so the plain height is -5 * 128 = -640. The target
    // distance rule yields the gap between the fighters, 20000 - (-20000) = 40000. The view rule
    // adds the camera's position unless kObjFlagNoCamera is set.
    const struct {
        uint32_t flags;
        int32_t x, y;
    } cases[] = {
        {kObjFlagPlaceEdgeFront, cam.GetViewEdge(1), -640},
        {kObjFlagPlaceEdgeBehind, cam.GetViewEdge(0), -640},
        {kObjFlagPlaceOnView, 10 * 128 + cam.view.x, -5 * 128 + cam.view.y},
        {kObjFlagPlaceOnView | kObjFlagNoCamera, 10 * 128, -5 * 128},
        {kObjFlagPlaceTargetDistance, 40000, -640},
        {kObjFlagPlaceFromPosition, -20000 + 1280, -640},
    };
    int slot = 0;
    for (const auto& c : cases) {
        CJudraEffect command{1, 0, {10, -5, int32_t(c.flags & 0xffff), int32_t(c.flags >> 16)}};
        PL_EFFECT& e = b.world.Effect(slot++);
        SpawnEffectObject(p, command, e);
        EXPECT_EQ(e.posX, c.x) << std::hex << c.flags;
        EXPECT_EQ(e.posY, c.y) << std::hex << c.flags;
    }
}

TEST(EffectSpawn, PoolCursorExhaustionAndReset)
{
    SyntheticBattle b;
    OBJECT_CREATE_REQUEST r;
    r.parent = &b.P(0);
    // Kind 2 is refused only after the allocation, so the failed request still moves the cursor,
    // which is part of the saved battle state.
    r.dataKind = 2;
    const int32_t cursor = b.world.effectCursor;
    EXPECT_EQ(CreateEffectObject(r), nullptr);
    EXPECT_EQ(b.world.effectCursor, cursor + 1) << "the unknown data kind still took a pool object";

    // The in-use marks alone fill the pool; nothing is appended to the effect list. The search
    // must stop after one round, or it would not return.
    for (int i = 0; i < kEffectPoolSize; ++i) b.world.Effect(i).inUse = 1;
    EXPECT_EQ(AllocEffectObject(), nullptr) << "a full pool gives none after one round";
    r.dataKind = 0;
    EXPECT_EQ(CreateEffectObject(r), nullptr);

    SetCommonEffectData(nullptr);
    EXPECT_EQ(SpawnCommonEffect(b.P(0), CJudraEffect{8, 0, {}}), nullptr) << "no common data: nothing";

    // The reset also hands back the object numbers of the battle's dynamic objects (group 1);
    // numbers of other groups stay taken.
    ReleaseAllObjectNumbers();
    ASSERT_NE(ObjNumManager().Take(1, 11, 0), nullptr);
    ASSERT_NE(ObjNumManager().Take(2, 12, 0), nullptr);
    ResetBattleEffects();
    ASSERT_EQ(ObjNumManager().InUse().size(), 1u);
    EXPECT_EQ(ObjNumManager().InUse()[0]->group, 2);
    ReleaseAllObjectNumbers();
    EXPECT_EQ(b.world.effectList.count, 0);
    // The reset has cleared the in-use marks set above, and the search begins again at the first
    // pool object.
    EXPECT_EQ(AllocEffectObject(), &b.world.Effect(0));
    PL_EFFECT* e = CreateEffectObject(r);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->objectClass, kObjClassEffect);
    EXPECT_EQ(e->player.pattern, 0);
}

TEST(EffectSpawn, UniqueObjectsReplaceTheirPredecessor)
{
    SyntheticBattle b;
    OBJECT_CREATE_REQUEST r;
    r.parent = &b.P(0);
    r.moveName = "Mv_Orb";
    r.unique = 1;
    PL_EFFECT* first = CreateEffectObject(r);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->unique, 1);
    EXPECT_EQ(first->pendingMove.name, "Mv_Orb");
    PL_EFFECT* second = CreateEffectObject(r);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->inUse, 0) << "the earlier unique object of the same move is erased";
    EXPECT_EQ(second->inUse, 1);
    r.unique = 0;
    PL_EFFECT* third = CreateEffectObject(r);
    EXPECT_EQ(second->inUse, 1);
    EXPECT_EQ(third->unique, 0);
}

TEST(EffectPasses, FrameCommandsRunOncePerFrameEntry)
{
    SyntheticBattle b;
    struct Sounds : RecordingServices {
        std::vector<std::string> played;
        void PlayListSound(std::string_view list, int32_t element) override
        {
            played.push_back(std::string(list) + ":" + std::to_string(element));
        }
    } sounds;
    b.world.ConnectServices(sounds);
    // A one-frame pattern whose frame plays a sound.
    CJudraDataPtr data = MakeData({{7, {FrameDef{5, 1}}}});
    CJudraFrame& f = *data->patterns[7]->frames[0];
    f.effectSlots.clear();
    // The frame's slots hold pointers while its own store holds the commands, so the store must
    // keep its elements in place as long as slots point to them.
    f.effectSlots.push_back(&f.own->effects.emplace_back(CJudraEffect{9, 0, {12}}));
    b.P(0).player.data = b.P(0).patternTable = data.get();
    CJudraEffect spawn{1, 7, {}};
    PL_EFFECT* e = SpawnOwnEffect(b.P(0), spawn);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"normal_se:12"}) << "the first frame's commands ran at its start";
    EXPECT_EQ(e->changeKind, 0);
    RunEffectFrameCommands();
    EXPECT_EQ(sounds.played.size(), 1u) << "nothing pending: the pass does not repeat them";

    // A frame whose homing command starts the same frame again runs its list once, not forever.
    f.effectSlots.push_back(&f.own->effects.emplace_back(CJudraEffect{6, 8, {0, 100, 1}}));
    sounds.played.clear();
    SpawnOwnEffect(b.P(0), spawn);
    EXPECT_EQ(sounds.played.size(), 1u);
    // The world refers to the local sounds object, so it is detached before that object goes out
    // of scope.
    b.world.ResetServices();
}

TEST(CharaListAdd, RefusesPastTheEndAndRemovesEarlierEntries)
{
    SyntheticBattle b;
    CHARA_LIST& list = b.world.charaList;
    const int32_t serial = list.changeSerial;
    EXPECT_TRUE(list.Add(b.P(0).id, true));
    EXPECT_EQ(list.changeSerial, serial + 1);
    EXPECT_EQ(list.entries[0].object, 0u) << "the earlier entry was emptied";
    EXPECT_EQ(list.entries[size_t(list.count - 1)].object, b.P(0).id);
    // Starting at the maximum tests both adds at once: had the refused one advanced the serial
    // too, it would be 1 after that call and 2 at the end.
    list.changeSerial = INT32_MAX;
    list.count = kCharaListCapacity;
    EXPECT_FALSE(list.Add(b.P(1).id, false));
    EXPECT_EQ(list.count, kCharaListCapacity);
    list.count = kCharaListCapacity - 1;
    EXPECT_TRUE(list.Add(b.P(1).id, false));
    EXPECT_EQ(list.changeSerial, 1) << "the serial wraps to 1";
}

TEST(EffectState, ListsTravelWithTheImageAndACorruptListIsRefused)
{
    SyntheticBattle b;
    SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    PL_EFFECT* second = SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    // Remove clears the in-use mark and the slot, so both are put back by hand below; a freed
    // object would not be saved with its unique mark. The slot value is pool index + 1, reached as
    // id minus kFirstEffectIndex.
    b.world.effectList.Remove(*second);
    second->inUse = 1;
    second->unique = 1;
    b.world.effectList.slots[1] = uint16_t(second->id - kFirstEffectIndex);
    b.world.effectList.count = 2;
    const std::vector<uint8_t> image = b.world.SaveState();
    const PL_EFFECT_LIST saved = b.world.effectList;
    b.world.effectList = PL_EFFECT_LIST{};
    second->unique = 0;
    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_EQ(Slots(b.world.effectList), Slots(saved));
    // A load may move the effect objects: they are found again by id.
    second = static_cast<PL_EFFECT*>(b.world.Object(second->id));
    EXPECT_EQ(second->unique, 1);

    // A cursor outside the pool is corrupt: the load fails and nothing changes.
    b.world.effectCursor = 5;
    const std::vector<uint8_t> now = b.world.SaveState();
    // This image is taken from the same state with only the cursor changed, so the refusal rests
    // on that value. Going back to 5 before the load lets the final save be compared with the
    // earlier one.
    b.world.effectCursor = 0x7A7A7A7A;
    const std::vector<uint8_t> marked = b.world.SaveState();
    b.world.effectCursor = 5;
    EXPECT_FALSE(b.world.LoadState(marked));
    EXPECT_EQ(b.world.SaveState(), now);
}

} // namespace
