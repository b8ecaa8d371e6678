/*
 * Runs the guard stance rules against a synthetic two-fighter battle. Two tables drive
 * GetGuardStance and GetComGuardStance, with a fresh battle built for each row so that one case
 * cannot leak into the next. The last test instead walks one object through changing states and
 * asks CanGuard after each step. Expected stances read 0 for no guard, 1 standing, 2 crouching and
 * 3 in the air.
 */
#include "code/btlfunc/btlguard.h"

#include <gtest/gtest.h>

#include "code/btlfunc/battlefixture.h"

namespace {

using namespace battletest;

// Target fighter 1 faces left toward the attacker, fighter 0, which faces right.
TEST(GuardStance, StickFacingAttackerAndShield)
{
    struct Case {
        const char* what;
        // Directions follow the numeric keypad, with 5 neutral. The rows treat 4 as back and 6 as
        // forward.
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
        target.facing = target.enemyFacing = 1;
        // The direction sits in the top byte of the input word, so 4 is stored as 0x04000000.
        target.input.current = uint32_t(c.stick) << 24;
        // The first entry is the posture: 0 standing, 1 in the air, 2 crouching.
        target.overrides.posStatus = {c.posStatus, 0, 0, 5};
        target.shieldKind = c.shield;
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
        // A bit set of what the attack lets through: 1 stand guard, 2 air guard, 4 crouch guard,
        // so 5 allows standing and crouching.
        uint32_t guardFlags;
        int stick;
        uint8_t shield;
        int expected;
    };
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
    // Each blocking state is put back before the next is set, so every refusal has a single cause.
    o.held = 1;
    EXPECT_FALSE(chara::CanGuard(o));
    o.held = 0;
    o.comboCorrection = 3;
    EXPECT_FALSE(chara::CanGuard(o));
    o.comboCorrection = 0;
    chara::ChangePattern(o, 1, 0);  // an attack: not move-able
    EXPECT_FALSE(chara::CanGuard(o));
    // The attack pattern is still running here, so the guard flag alone turns the answer to true.
    o.guardFlag = 1;
    EXPECT_TRUE(chara::CanGuard(o)) << "already guarding";
}

} // namespace
