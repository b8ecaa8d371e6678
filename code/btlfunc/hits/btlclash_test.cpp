/*
 * Runs the clash and catch checks on a synthetic battle with hand-made one-frame data and a
 * scripted host. The clash fixture arms two fighters whose attack boxes overlap, and its tests
 * then change one condition at a time: distance, class, script answer, hit stop or number of
 * partners. The catch fixture gives one fighter a standing catch request and swaps a fresh attack
 * onto the other for each try. Player tables are raw pointers into data the fixture or test owns,
 * so that data must outlive their use.
 */
#include "code/btlfunc/hits/btlclash.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlhit.h"

namespace {

using namespace battletest;

// One pattern of one frame: push and hurt box, an extra box in slot 9, an attack box and its
// attack record.
CJudraDataPtr MakeStrikeData(uint32_t guardFlags, uint8_t catchByte = 0)
{
    CJudraDataPtr data(NewJudraData());
    auto pattern = std::make_unique<CJudraPattern>();
    auto f = std::make_unique<CJudraFrame>();
    f->own = std::make_unique<CJudraRecordStore>();
    f->duration = 60;
    f->endCode = 3;
    CJudraState& s = f->own->states.emplace_back();
    f->state = &s;
    // Ten slots reach just to the first extra box: 0 is the push box, 1 the first hurt box, 9 the
    // first extra one. Slots 2 to 8 stay null and are skipped as missing.
    f->bodySlots.resize(10, nullptr);
    // The slots hold the addresses of boxes in the frame's own store, so adding further boxes must
    // not move the earlier ones.
    f->bodySlots[0] = &f->own->boxes.emplace_back(CJudraBox{-10, -80, 10, 0, 0});
    f->bodySlots[1] = &f->own->boxes.emplace_back(CJudraBox{-12, -90, 12, 0, 0});
    f->bodySlots[9] = &f->own->boxes.emplace_back(CJudraBox{0, -90, 30, 0, 0});
    f->attackSlots.push_back(&f->own->boxes.emplace_back(CJudraBox{0, -60, 40, -40, 0}));
    CJudraAttack& a = f->own->attacks.emplace_back();
    a.atgd = guardFlags;
    a.atng = catchByte;
    f->attack = &a;
    pattern->frames.push_back(std::move(f));
    data->patterns[0] = std::move(pattern);
    return data;
}

void Arm(PLAYER_DATA& p, uint32_t clashClass)
{
    // One hit left and a running, non-zero clash class are both needed, or CanClash refuses the
    // fighter.
    p.hitsLeft = 1;
    p.attackHits = 1;
    p.overrides.clashClass = {clashClass, 0, 0, 30};
}

struct ClashTest : ::testing::Test {
    SyntheticBattle b;
    ScriptedHost host;
    CJudraDataPtr strike = MakeStrikeData(kGuardFlagStand);
    // Pattern 5 stands in the common effect table and gets the name the clash code searches for,
    // so that a spark can be spawned.
    CJudraDataPtr common = MakeData({{5, {FrameDef{10, 3}}}});

    ClashTest()
    {
        b.world.SetScriptHost(&host);
        std::snprintf(common->patterns[5]->name, sizeof common->patterns[5]->name, "Eff_Sousai");
        b.world.CommonEffectPlayer().patternTable = common.get();
        // The fighters stand 4000 units apart, about 31 pixels, which is less than the 40-pixel
        // reach of each attack box.
        for (int slot = 0; slot < 2; ++slot) UseStrike(slot, slot == 0 ? -2000 : 2000);
    }
    // The effect data is destroyed before the battle, as members go in reverse order, so the
    // battle must let go of the table first.
    ~ClashTest() override { b.world.CommonEffectPlayer().patternTable = nullptr; }

    void UseStrike(int slot, int32_t x)
    {
        // Slots from 2 on have to be set up as fighters before they can be given the strike data.
        if (slot >= 2) SetupFighter(b.world, slot, strike.get(), 1, x);
        PLAYER_DATA& p = b.P(slot);
        p.player.data = p.patternTable = strike.get();
        p.posX = x;
        chara::ChangePattern(p, 0, 0);
        Arm(p, 1);
        // Rebuilt after each change so that the list includes fighters added in this call.
        b.world.charaList.Build();
    }
    int Sparks() const
    {
        int n = 0;
        for (int i = 0; i < b.world.effectList.count; ++i) {
            if (PL_EFFECT* e = b.world.effectList.At(i)) n += e->objectClass == kObjClassCommonEffect;
        }
        return n;
    }
};

TEST_F(ClashTest, MeetingAttacksCancelEachOther)
{
    // One call from one side settles both parties, so the second fighter is never checked on its
    // own here.
    EXPECT_TRUE(CheckSousai(b.P(0)));
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(b.P(slot).hitsLeft, 0) << slot;
        EXPECT_EQ(b.P(slot).hitStop, 25) << slot;
        EXPECT_EQ(b.P(slot).attackHitCounter, 1) << slot;
        EXPECT_TRUE(b.P(slot).contactFlags & 0x4) << slot;
        EXPECT_TRUE(b.P(slot).contactFlags & 0x10000) << slot;
    }
    EXPECT_EQ(Sparks(), 1);
    // Its only hit was spent by the clash above.
    EXPECT_FALSE(CheckSousai(b.P(0))) << "a spent attack does not clash";
}

TEST_F(ClashTest, EdgesClassesAndTheScriptVeto)
{
    // Touching only at an edge: P0's box ends at -2000 + 40 px, P1's starts there.
    b.P(1).posX = -2000 + 2 * 40 * 128;
    // P0's box ends at -2000 + 5120 = 3120 and P1's, 5120 wide and facing back, starts at 8240 -
    // 5120 = 3120. The call still answers true because P0 could clash; the unspent hit shows that
    // nothing was met.
    EXPECT_TRUE(CheckSousai(b.P(0)));
    EXPECT_EQ(b.P(0).hitsLeft, 1);
    b.P(1).posX = 2000;

    b.P(1).overrides.clashClass.value = 2;
    CheckSousai(b.P(0));
    EXPECT_EQ(b.P(0).hitsLeft, 1) << "different classes pass through each other";
    b.P(1).overrides.clashClass.value = 1;

    // Any answer other than 1 refuses, and then neither party loses a hit.
    host.intFunctions["CheckSousai"] = 0;
    CheckSousai(b.P(0));
    EXPECT_EQ(b.P(0).hitsLeft, 1) << "the script refused";
    EXPECT_EQ(b.P(1).hitsLeft, 1);

    // The catch-type bit alone is refused; together with the strike bit it would pass.
    CJudraDataPtr pureCatch = MakeStrikeData(kGuardFlagStand, kCatchType);
    b.P(0).player.data = b.P(0).patternTable = pureCatch.get();
    chara::ChangePattern(b.P(0), 0, 0);
    EXPECT_FALSE(CanClash(b.P(0))) << "a pure catch-type attack never clashes";
}

// In hit stop an attack clashes only when its attacker may hit through the stop: super armour
// running and the hit-through byte set.
TEST_F(ClashTest, HitStopAllowsOnlyAnArmouredHitThrough)
{
    PLAYER_DATA& p = b.P(0);
    const struct {
        int16_t hitStop;
        uint8_t hitThrough;
        bool armour;
        bool clashes;
    } cases[] = {{0, 0, false, true}, {5, 0, false, false}, {5, 1, false, false}, {5, 0, true, false}, {5, 1, true, true}};
    // CanClash only reads the object, so a single fighter can serve for every row without being
    // armed again. The last row is the only one in hit stop with both conditions met.
    for (const auto& c : cases) {
        p.hitStop = c.hitStop;
        p.overrides.hitThrough = c.hitThrough;
        p.overrides.superArmour = {uint8_t(c.armour ? 1 : 0), 0, 0, c.armour ? 30 : 0};
        EXPECT_EQ(CanClash(p), c.clashes) << c.hitStop << " " << int(c.hitThrough) << " " << c.armour;
    }
    p.hitStop = 0;
    p.overrides.hitThrough = 0;
    p.overrides.superArmour = {};
}

TEST_F(ClashTest, ThreePartnersCostSelfOneHit)
{
    UseStrike(2, 2500);
    UseStrike(3, 3000);
    // With 3 hits, a cost per partner would leave 0, while one hit for the whole clash leaves 2.
    b.P(0).hitsLeft = 3;
    EXPECT_TRUE(CheckSousai(b.P(0)));
    EXPECT_EQ(b.P(0).hitsLeft, 2);
    EXPECT_EQ(b.P(0).attackHitCounter, 1);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(b.P(slot).hitsLeft, 0) << slot;
        EXPECT_EQ(b.P(slot).hitStop, 25) << slot;
    }
    // Sparks are made per partner, unlike the cost to the attacker.
    EXPECT_EQ(Sparks(), 3);
}

struct CatchTest : ::testing::Test {
    SyntheticBattle b;
    // Records the argument of the catch script and answers with a value the test can set. Other
    // functions with an argument go to the base host's version without one.
    struct CountingHost : ScriptedHost {
        int catchCalls = 0;
        int32_t answer = 1;
        int32_t lastWidth = 0;
        std::optional<int32_t> CallMoveFunctionIntArg(CHARA_DATA& o, std::string_view function, int32_t argument) override
        {
            if (function == "CheckAttackCatch") {
                ++catchCalls;
                lastWidth = argument;
                return answer;
            }
            return ScriptedHost::CallMoveFunctionInt(o, function);
        }
    } host;
    // The guard flags of the catcher's own attack play no part, since the filter reads only the
    // target's record.
    CJudraDataPtr catcherData = MakeStrikeData(0);

    CatchTest()
    {
        b.world.SetScriptHost(&host);
        PLAYER_DATA& c = b.P(0);
        c.player.data = c.patternTable = catcherData.get();
        chara::ChangePattern(c, 0, 0);
        // Box number 20 lies beyond the sixteen extra boxes on purpose, to exercise the fallback
        // to the first one.
        c.overrides.catchRequest = ATK_CATCH_REQUEST{20, 0, 0, 10, 0, 0x4};
    }
    // Gives the opponent an attack with these guard flags, runs one catch check and returns its
    // answer. The hit is renewed each time because a spent attack is never a candidate.
    int Try(uint32_t guardFlags, uint32_t catchFlags)
    {
        CJudraDataPtr data = MakeStrikeData(guardFlags);
        PLAYER_DATA& a = b.P(1);
        a.player.data = a.patternTable = data.get();
        chara::ChangePattern(a, 0, 0);
        a.hitsLeft = 1;
        b.P(0).overrides.catchRequest.catchFlags = catchFlags;
        const int r = CheckAttackCatch(b.P(0).overrides.catchRequest, b.P(0));
        // The strike data dies with this function, so the opponent goes back to the fixture's data
        // before returning.
        a.player.data = a.patternTable = b.data.get();
        chara::ChangePattern(a, 0, 0);
        return r;
    }
};

TEST_F(CatchTest, BoxNumberFlagsAndPosition)
{
    WORLD_RECT r{};
    ASSERT_TRUE(GetCatchRect(b.P(0), &r)) << "box number 20 uses extra slot 9";
    EXPECT_EQ(r.left, b.P(0).posX);
    // The extra box is 30 pixels wide and a pixel is 128 units; the left edge at the position
    // itself shows that P0 is not mirrored.
    EXPECT_EQ(r.right, b.P(0).posX + 30 * 128);

    const struct {
        uint32_t guard, flags;
        int caught;
    } cases[] = {
        {0x2, 0x4, 0},
        {0x2, 0x6, 1},
        {0x40 | 0x200000, 0x400, 1},  // 0x400 tests the 0x80000 exclusion, not its own
        {0x40 | 0x80000, 0x400, 0},
        {0x0, 0x8, 1},
        {0x1 | 0x4000, 0x10001, 0},
    };
    // Twenty pixels apart, the boxes overlap in every case, so only the flags decide the results.
    b.P(1).posX = b.P(0).posX + 20 * 128;
    for (const auto& c : cases) {
        EXPECT_EQ(Try(c.guard, c.flags), c.caught) << std::hex << c.guard << " " << c.flags;
    }

    b.P(0).overrides.posStatus = {1, 0, 0, 5};
    // Position status 1 needs request bit 0x40; only 0x20 is given, so the filter refuses although
    // the guard level matches.
    EXPECT_EQ(Try(0x1, 0x1 | 0x20), 0) << "in the air with standing catches only";
    EXPECT_EQ(Try(0x1, 0x1), 1) << "no position bits: any position";
}

// The catch script is told how far the catch box overlaps the target's attack box.
TEST_F(CatchTest, TheCatchScriptGetsTheOverlapWidth)
{
    b.P(1).posX = b.P(0).posX + 20 * 128;
    ASSERT_EQ(Try(0x1, 0x1), 1);
    const int32_t width = host.lastWidth;
    EXPECT_GT(width, 0);
    b.P(1).posX += 4 * 128;
    ASSERT_EQ(Try(0x1, 0x1), 1);
    // Compared without sign, because whether the overlap grows or shrinks depends on which way the
    // target faces.
    EXPECT_EQ(std::abs(host.lastWidth - width), 4 * 128) << "four pixels further, four pixels of overlap changed";
}

TEST_F(CatchTest, SuccessBookkeepingAndTheFirstRefusal)
{
    b.P(1).posX = b.P(0).posX + 20 * 128;
    // Starts at 2 so that clearing the counts can be told from taking a single hit.
    b.P(0).hitsLeft = 2;
    b.P(0).attackHits = b.P(0).hitCountCopy = 2;
    b.P(0).overrides.catchRequest.successFlags = 0x8;
    // Flag 0x8 alone also makes the caught fighter get a hit record, which the last check on P1
    // relies on.
    ASSERT_EQ(Try(0x1, 0x1), 1);
    EXPECT_EQ(b.P(0).lastCaught, b.P(1).id);
    EXPECT_EQ(b.P(0).hitsLeft, 0) << "without 0x1 and 0x4 the catcher's hits are cleared";
    EXPECT_EQ(b.P(0).attackHits, 0);
    EXPECT_EQ(b.P(0).hitCountCopy, 0) << "and its swing-gain count, so the caught move gains no more";
    EXPECT_EQ(b.P(0).invincibility[0], 2);
    EXPECT_EQ(b.P(0).contactFlags & 0x800F, 0x800Fu);
    EXPECT_EQ(b.P(1).contactFlags & 0x400F, 0x400Fu);

    // A second candidate later in the list is not tried after the first refusal.
    CJudraDataPtr data = MakeStrikeData(0x1);
    SetupFighter(b.world, 3, data.get(), 1, b.P(0).posX + 10 * 128);
    b.P(3).hitsLeft = 1;
    b.world.charaList.Build();
    // Both opponents now overlap the catch box and pass the filter, so a single script call shows
    // that the refusal ended the search.
    host.answer = 0;
    host.catchCalls = 0;
    // Try put the fixture's data back, so P1 needs an attack and a hit again to be a candidate.
    b.P(1).player.data = b.P(1).patternTable = data.get();
    chara::ChangePattern(b.P(1), 0, 0);
    b.P(1).hitsLeft = 1;
    EXPECT_EQ(CheckAttackCatch(b.P(0).overrides.catchRequest, b.P(0)), 0);
    EXPECT_EQ(host.catchCalls, 1);
}

} // namespace
