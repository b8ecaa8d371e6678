/*
 * These tests pin down the small helpers the screens share: number grouping, the integer tween,
 * selection moves in a table and the choice of key guide icon style. The first three work on local
 * objects, so they can run in any order. The icon style test drives global scene, battle and pause
 * state through its setters and then puts that state back itself, because no fixture does it.
 */
#include "code/scene_sub/scenehelpers.h"

#include <gtest/gtest.h>

#include <string>

#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene_sub/selecttable.h"
#include "code/sceneproc/framework/sceneproc.h"

namespace {

TEST(FormatThousands, GroupsOfThree)
{
    const struct {
        uint64_t value;
        const char* text;
    } cases[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},
                 {1005, "1,005"},    {1000000, "1,000,000"}, {999999999, "999,999,999"},
                 {1000000000, "1,000,000,000"}, {4294967295u, "4,294,967,295"},
                 {99999999900ull, "99,999,999,900"}, {UINT64_MAX, "18,446,744,073,709,551,615"}};
    for (const auto& c : cases) {
        // The longest case has 20 digits and 6 commas, so 27 bytes with the terminator, which fits
        // in 32.
        char out[32];
        FormatThousands(c.value, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(PosTween, StepsTruncateAndLandOnTheTarget)
{
    CPosTween tween;
    int32_t a = -1, b = -1;
    tween.SetTargets(&a, &b);
    tween.SetNow(100, 0);
    EXPECT_EQ(a, 100);
    tween.Start(0, 10, 4);
    // A run from 0 to 10 in four steps passes 2.5 and 7.5, which must come out as 2 and 7, and the
    // last step must be exactly 10.
    const int32_t expected[] = {2, 5, 7, 10};
    for (int32_t e : expected) EXPECT_EQ(tween.Step(), e);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(tween.active, 0);
    EXPECT_EQ(tween.Step(), 0) << "a finished tween does nothing";
    // 5 agrees with cutting the change of -5.5 to -5 and adding it to 10; cutting the sum of 4.5
    // would give 4.
    EXPECT_EQ(LerpInt(10, 0, 0.55f), 5);
}

TEST(SelectTable, MovesWrapWithinRowsAndColumns)
{
    CSelectTable table;
    table.Resize(6);
    table.Add(0, 0, 10);
    table.Add(100, 0, 11);
    table.Add(200, 0, 12);
    table.Add(100, 50, 13);   // alone on its row
    table.Add(200, 100, 14);  // column with 200, 0
    EXPECT_EQ(table.GetHeight(), 100);
    table.SetSelection(2);
    table.MoveSelection(CSelectTable::kRight);
    EXPECT_EQ(table.GetSelection(), 0) << "right from the row's end wraps to x 0";
    table.SetSelection(2);
    table.MoveSelection(CSelectTable::kLeft);
    EXPECT_EQ(table.GetSelection(), 1);
    table.SetSelection(3);
    table.MoveSelection(CSelectTable::kLeft);
    EXPECT_EQ(table.GetSelection(), 3) << "an entry alone on its row keeps the selection";
    table.SetSelection(2);
    table.MoveSelection(CSelectTable::kDown);
    EXPECT_EQ(table.GetSelection(), 4) << "same x is a column even with other entries between";
    table.MoveSelection(CSelectTable::kDown);
    EXPECT_EQ(table.GetSelection(), 2);

    // With entry 1 off, only entry 2 is left to the right of entry 0 on row 0.
    table.GetEntry(1)->enabled = 0;
    table.SetSelection(0);
    table.MoveSelection(CSelectTable::kRight);
    EXPECT_EQ(table.GetSelection(), 2) << "a disabled entry is skipped";

    EXPECT_EQ(table.Add(0, 200, 15), 5);
    EXPECT_EQ(table.Add(0, 300, 16), -1) << "a full table refuses";
    table.Clear();
    // Clear puts the extent back to its inverted start values, so the height is negative until
    // something is added again.
    EXPECT_EQ(table.GetHeight(), -99999999 - 99999999);
    EXPECT_EQ(table.Add(0, 0, 1), -1);
    EXPECT_EQ(table.GetCount(), 0);
    // Nothing is checked after this call; it only has to return on a table without storage.
    table.MoveSelection(CSelectTable::kUp);
}

TEST(KeyGuideIconStyle, FollowsDeviceSceneAndPlayer)
{
    const struct {
        int32_t kind, scene, playType, side, pausePlayer, before, expected;
    } cases[] = {
        {1, 40, 0, 1, 0, 2, 0},  // a pad shows pad icons
        {2, 3, 0, 1, 0, 0, 1},   // the title shows player 1's keys
        {2, 3, 0, 1, 0, 2, 2},   // and keeps a 2 it has
        {2, 40, 0, 1, 0, 0, 2},  // in a match, the main player's side
        {2, 40, 0, 0, 0, 0, 1},
        {2, 40, 1, 1, 0, 0, 1},  // versus: the player who paused
        {2, 40, 1, 0, 1, 0, 2},
        {3, 40, 0, 1, 0, 1, 1},  // another kind changes nothing
    };
    for (const auto& c : cases) {
        // Repeating the current kind changes nothing, so each case first goes through kind 0 to
        // make the later call count as a change. The starting style is written after this step so
        // that the step cannot disturb it.
        SetInputDeviceKind(0);
        GetSceneState().sceneId = c.scene;
        GetBtlStatus().battleMode = c.playType;
        GetBtlStatus().localSide = c.side;
        Battle().pause.pausePlayer = c.pausePlayer;
        KeyGuidePhase() = c.before;
        SetInputDeviceKind(c.kind);
        EXPECT_EQ(KeyGuidePhase(), c.expected) << c.kind << " scene " << c.scene;
    }
    // The last case left the device at kind 3, which makes the next call with 3 a repeat.
    const int64_t changed = KeyGuideLastChange();
    KeyGuidePhase() = 0;
    SetInputDeviceKind(3);
    EXPECT_EQ(KeyGuideLastChange(), changed) << "the same kind again changes nothing";
    SetInputDeviceKind(0);
    GetSceneState() = SceneState{};
    GetBtlStatus().Reset();
    Battle().pause.pausePlayer = 0;
    KeyGuidePhase() = 0;
}

}  // namespace
