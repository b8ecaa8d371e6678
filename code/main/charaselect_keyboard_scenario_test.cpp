// The character select played from the keyboard: the input layer keeps the keyboard's direction
// keys off the pad on this screen, so the screen takes them itself. A keyboard player's right
// moves the character cursor and steps the control type as a pad's right does.
#include <gtest/gtest.h>

#include "code/main/charaselect_scenario_fixture.h"
#include "code/savedata/systemsavedata.h"

namespace {

using CharaSelectKeyboardScenario = CharaSelectScenario;

TEST_F(CharaSelectKeyboardScenario, TheKeyboardsDirectionKeysMoveTheCursorAndStepTheControlType)
{
    EnterVersusSelect(true);
    CSelSideState& local = GetCharaSelectSide(0);
    const uint8_t right = GetSystemSettingData().KeyTable1(0)[1];
    const uint8_t left = GetSystemSettingData().KeyTable1(0)[3];
    ASSERT_NE(right, 0);
    ASSERT_NE(left, 0);
    const auto tap = [&](uint8_t key) {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    };
    tap(right);
    EXPECT_TRUE(CellAtCursorIsRandom(0)) << "right walks onto the random cell";
    tap(left);
    EXPECT_FALSE(CellAtCursorIsRandom(0));
    PressOn(0, host::kPadA);
    for (int i = 0; i < 10; ++i) Step();
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return local.subState == 1; }, 100));
    Step();
    tap(right);
    EXPECT_EQ(GetCharaSelectWork().controlType[0].value, 1);
    tap(left);
    EXPECT_EQ(GetCharaSelectWork().controlType[0].value, 0);
}

}  // namespace
