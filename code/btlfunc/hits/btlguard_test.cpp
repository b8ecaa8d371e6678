/*
 * Checks the guard stances, CanGuard, CalcVersusPart and CounterSettingToValue against known
 * results. In the table tests each row gets a fresh SyntheticBattle, so nothing set on a fighter
 * reaches the next row; the row's values are written straight into the fighters and the function
 * is called at once. The other tests change or draw from one battle step by step, so the order of
 * their lines counts.
 */
#include "code/btlfunc/hits/btlguard.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"

namespace {

using namespace battletest;

// Target fighter 1 faces left toward the attacker, fighter 0, which faces right.
TEST(GuardStance, StickFacingAttackerAndShield)
{
    struct Case {
        const char* what;
        int stick;
        uint8_t posStatus;
        uint8_t attackerFacing;  // 0: in front of the target
        uint8_t shield;
        uint8_t guardPlus;
        bool forced;
        int expected;
    };
    const Case cases[] = {
        {"standing holding back", 4, 0, 0, 0, 0, false, 1},
        {"standing holding down-back", 1, 0, 0, 0, 0, false, 2},
        {"standing holding forward", 6, 0, 0, 0, 0, false, 0},
        {"forward against an attacker behind", 6, 0, 1, 0, 0, false, 1},
        {"neutral", 5, 0, 0, 0, 0, false, 0},
        {"neutral but forced", 5, 0, 0, 0, 0, true, 1},
        {"down forced", 2, 0, 0, 0, 0, true, 2},
        {"air holding up-back", 7, 1, 0, 0, 0, false, 3},
        {"air shielding", 5, 1, 0, 1, 0, false, 3},
        {"shield kind 2 standing", 5, 0, 0, 2, 0, false, 1},
        {"shield kind 2 crouching", 5, 2, 0, 2, 0, false, 2},
        {"no back guard against guard-plus 2", 4, 0, 0, 0, 2, false, 0},
        {"guard-plus 1 opens the front", 6, 0, 0, 0, 1, false, 1},
        {"guard-plus 8 cancels forcing", 5, 0, 0, 0, 8, true, 0},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        PLAYER_DATA& target = b.P(1);
        PLAYER_DATA& attacker = b.P(0);
        // The two facings are kept equal because differing ones open the front by themselves, and
        // the plain forward row would then guard.
        target.facing = target.enemyFacing = 1;
        // The direction sits in the top byte of the input word: direction 4 is 0x04000000.
        target.input.current = uint32_t(c.stick) << 24;
        // The position comes from an override, so a row can be airborne or crouching without a
        // pattern of its own.
        target.overrides.posStatus = {c.posStatus, 0, 0, 5};
        target.shieldKind = c.shield;
        // A facing of 1 equals the target's and opens the front, which is why direction 6 guards
        // in that row and not in the one before it.
        attacker.facing = c.attackerFacing;
        attacker.guardPlus = c.guardPlus;
        EXPECT_EQ(chara::GetGuardStance(target, c.forced, &attacker), c.expected) << c.what;
    }
}

TEST(GuardStance, ComputerStanceFollowsTheAttack)
{
    struct Case {
        const char* what;
        uint8_t posStatus;
        uint32_t guardFlags;
        int stick;
        uint8_t shield;
        int expected;
    };
    // Guard flag 1 allows standing, 4 crouching and 2 the air guard, so 5 allows both ground
    // stances. Shield kind 2 rules out a switch of posture, so a crouch-only attack against a
    // standing object gives 0.
    const Case cases[] = {
        {"standing, stand guard allowed", 0, 1, 5, 0, 1},
        {"standing, only crouch allowed", 0, 4, 5, 0, 2},
        {"standing shield 2, only crouch", 0, 4, 5, 2, 0},
        {"crouching, both allowed", 2, 5, 5, 0, 2},
        {"crouching, only stand", 2, 1, 5, 0, 1},
        {"air", 1, 2, 5, 0, 3},
        {"air, no air guard", 1, 1, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        PLAYER_DATA& o = b.P(1);
        o.overrides.posStatus = {c.posStatus, 0, 0, 5};
        // The stick is neutral in every row and no row sets the switch wish, so the posture the
        // object already has is tried first.
        o.input.current = uint32_t(c.stick) << 24;
        o.shieldKind = c.shield;
        EXPECT_EQ(chara::GetComGuardStance(o, c.guardFlags, 0), c.expected) << c.what;
    }
}

TEST(GuardStance, CanGuardWhenOpenOrAlreadyGuarding)
{
    SyntheticBattle b;
    PLAYER_DATA& o = b.P(0);  // pattern 0 is move-able
    EXPECT_TRUE(chara::CanGuard(o));
    // Each stop is set alone and cleared again, so a failure points to one condition.
    o.held = 1;
    EXPECT_FALSE(chara::CanGuard(o));
    o.held = 0;
    o.comboCorrection = 3;
    EXPECT_FALSE(chara::CanGuard(o));
    o.comboCorrection = 0;
    // The guard is lost with the move-able state and comes back through guardFlag alone. That also
    // needs pattern 1 to carry no guard status bits, since CanGuard refuses on those first.
    chara::ChangePattern(o, 1, 0);  // an attack: not move-able
    EXPECT_FALSE(chara::CanGuard(o));
    o.guardFlag = 1;
    EXPECT_TRUE(chara::CanGuard(o)) << "already guarding";
}

TEST(VersusPart, AttackValueAndHealthShares)
{
    struct Case {
        const char* what;
        int32_t attackValue, attackerHealth, targetHealth;
        uint32_t vsAtk, vsAtkMode;
        int32_t expected;
    };
    // Maximum health 4000: quarters of 1000. Shares {0, 5, 10, 15} by quarter index.
    const Case cases[] = {
        {"default value, both low", 0, 500, 500, 0, 0, 200},                // 1000 x 20% = 200
        {"own value 50", 50, 500, 500, 0, 0, 500},
        {"attacker at full health", 0, 4000, 500, 0, 0, 320},               // + (1000-200) x 15%
        {"target at full health", 0, 500, 4000, 0, 0, 320},
        {"both full", 0, 4000, 4000, 0, 0, 422},                            // 320 + 680 x 15% = 422
        {"attack override replaces", 0, 500, 500, 40, 0, 400},
        {"attack override scales", 0, 500, 500, 50, 1, 100},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        for (int slot = 0; slot < 2; ++slot) {
            b.P(slot).definition = std::make_unique<CHARA_DEFINITION>();
            // Only the maximum health is set. The 20 percent value and the share table are the
            // definition's defaults, so a change to those defaults changes the expected numbers.
            b.P(slot).definition->maxLife = 4000;
        }
        // Health 500 falls in quarter 0, whose share is 0, and 4000 is clamped to quarter 3 with
        // its share of 15.
        b.P(0).health = c.attackerHealth;
        b.P(1).health = c.targetHealth;
        // A value of 0 leaves the override unset. In mode 0, 40 takes the place of 20 and gives
        // 400; in mode 1, 50 halves 20 to 10 and gives 100.
        if (c.vsAtk) b.P(0).overrides.vsAtkValue = {c.vsAtk, c.vsAtkMode, 0, 5};
        EXPECT_EQ(CalcVersusPart(b.P(0), b.P(1), 1000, c.attackValue), c.expected) << c.what;
    }
    // The fighters of this battle are given no definition, which takes the early return before
    // health or overrides are read.
    SyntheticBattle b;
    EXPECT_EQ(CalcVersusPart(b.P(0), b.P(1), 1000, 0), 0) << "no definitions";
}

TEST(VersusPart, CounterSettings)
{
    SyntheticBattle b;
    EXPECT_EQ(CounterSettingToValue(1), 2);
    EXPECT_EQ(CounterSettingToValue(2), 1);
    // 9 stands for any setting outside 1 to 4, which falls to the default.
    EXPECT_EQ(CounterSettingToValue(9), 0);
    // The random settings draw once each: the result follows the drawn bit.
    CRandomGenerator copy = b.world.random;
    // The copy starts from the generator's present state, so it foretells the draw that the next
    // call makes.
    const int32_t bit = copy.Next() & 1;
    EXPECT_EQ(CounterSettingToValue(3), bit ? 0 : 2);
    // The copy moves on by one draw per call. If setting 3 drew more than once, this second bit
    // would be out of step with the battle's generator.
    const int32_t bit2 = copy.Next() & 1;
    EXPECT_EQ(CounterSettingToValue(4), bit2 ? 0 : 1);
}

} // namespace
