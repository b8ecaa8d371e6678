/*
 * Checks the win demo choice and the fade-in with hand-filled contexts, so no battle or graphics
 * are needed. A table covers result code, play type and mode; the cases after it set further flags
 * to show which rule wins.
 */
#include "code/scene/afterbattle.h"

#include <gtest/gtest.h>

namespace {

TEST(WinDemoKind, ByPlayTypeModeResultAndLoss)
{
    // The rows fill only resultCode, playType and modeCode; the remaining members keep their false
    // defaults.
    struct Case {
        const char* what;
        WIN_DEMO_CONTEXT c;
        int32_t kind, step;
        bool credit;
    } cases[] = {
        {"arcade win", {0, 0, 0}, 0, 3, false},
        {"arcade loss", {3, 0, 0}, 0, 3, false},
        {"arcade cleared", {100, 0, 0}, 0, 3, false},
        {"versus set over", {2, 1, 0}, 0, 3, false},
        {"score attack", {0, 0, 2}, 1, 3, true},
        {"time attack lost", {3, 0, 3}, 1, 3, true},
        {"survival cleared", {100, 0, 4}, 1, 3, true},
        {"irregular arcade", {1, 0, 0}, 2, 14, true},
        {"irregular survival", {1, 0, 4}, 1, 3, true},
        {"irregular versus", {1, 2, 0}, 0, 3, true},
        {"irregular other play", {1, 3, 0}, 2, 14, true},
    };
    for (const Case& t : cases) {
        const WIN_DEMO_CHOICE out = ChooseWinDemoKind(t.c);
        EXPECT_EQ(out.kind, t.kind) << t.what;
        EXPECT_EQ(out.step, t.step) << t.what;
        EXPECT_EQ(out.creditEntry, t.credit) << t.what;
    }

    WIN_DEMO_CONTEXT c;
    c.resultCode = 1;
    c.playType = 1;
    c.challengerReturn = true;  // a challenger's battle inside a course
    EXPECT_EQ(ChooseWinDemoKind(c).kind, 2);

    c = WIN_DEMO_CONTEXT{};
    c.specialArcade = true;
    EXPECT_EQ(ChooseWinDemoKind(c).kind, 3);
    // specialArcade is still set from the case above, so the loss alone turns kind 3 into 4.
    c.lost = true;
    EXPECT_EQ(ChooseWinDemoKind(c).kind, 4);

    c = WIN_DEMO_CONTEXT{};
    c.normalArcadeWithoutDemo = true;
    EXPECT_EQ(ChooseWinDemoKind(c).kind, 3);
    // Both flags are set now: the CPU match is tested first and wins.
    c.cpuVsCpu = true;
    EXPECT_EQ(ChooseWinDemoKind(c).kind, 1);

    // Online the choice waits for the synchronisation first; a room spectator always sees the demo.
    c = WIN_DEMO_CONTEXT{};
    c.playType = 1;
    c.online = true;
    c.cpuVsCpu = true;
    c.roomSpectator = true;
    const WIN_DEMO_CHOICE online = ChooseWinDemoKind(c);
    // cpuVsCpu alone would give kind 1; the spectator rule puts it back to 0, and the sync step
    // then displaces step 3.
    EXPECT_EQ(online.kind, 0);
    EXPECT_EQ(online.step, 2);
    EXPECT_EQ(online.stepAfterSync, 3);
}

TEST(WinDemoKind, FadeInAndBackground)
{
    // The division truncates: frame 29 leaves 1 x 255 / 30 = 8.5, which becomes 8. Kinds 1 and 2
    // return 0 even at frame 0.
    struct Case { int32_t kind, frames, alpha; } cases[] = {
        {0, 0, 255}, {0, 15, 127}, {0, 29, 8}, {0, 30, 0}, {3, 10, 170}, {1, 0, 0}, {2, 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetWinDemoFadeIn(c.kind, c.frames), c.alpha) << c.kind << " " << c.frames;
    EXPECT_TRUE(IsWinDemoBackgroundShown(0));
    EXPECT_TRUE(IsWinDemoBackgroundShown(4));
    EXPECT_FALSE(IsWinDemoBackgroundShown(1));
    EXPECT_FALSE(IsWinDemoBackgroundShown(2));
}

}  // namespace
