/*
 * Checks the copy from training settings to dummy block in two ways: on a local record, with a
 * table of recovery presets, and through the link on the program-wide record. The first needs no
 * shared state; the second changes it and puts it back.
 */
#include "code/btlfunc/training/btltrainingcomlink.h"

#include <gtest/gtest.h>

#include "code/btlfunc/com/btlcom.h"
#include "code/savedata/trainingsetting.h"

namespace {

using W = TRAINING_SETTING;

TEST(TrainingComLink, DummyBlockTakesTheMenusStanceGuardAndRecoveryChoices)
{
    TRAINING_SETTING s{};
    s[W::kDummyControl] = 1;
    s[W::kDummyControlOption] = 7;
    s[W::kDummyGuard] = 2;
    s[W::kDummyGuardType] = 3;
    s[W::kGuardShield] = 1;
    s[W::kThrowRecovery] = 1;
    s[W::kAirRecovery] = 2;
    s[W::kDownRecovery] = 4;
    s[W::kQuickRecovery] = 5;
    // Only preset -1 lets the separate choices 2, 4 and 5 through; the other rows must override
    // them.
    const struct {
        int32_t preset, air, ground, wakeUp;
    } cases[] = {{-1, 2, 4, 5}, {0, 0, 0, 0}, {2, 2, 2, 2}, {3, 1, 1, 3}, {5, 5, 5, 5}};
    for (const auto& c : cases) {
        s[W::kRecoveryPreset] = c.preset;
        COM_DUMMY_SETTINGS dummy;
        // A non-zero start shows that the call writes the 0 itself.
        dummy.zero = 9;
        ReadTrainingDummySettings(s, dummy);
        EXPECT_EQ(dummy.stance, 1);
        EXPECT_EQ(dummy.unused, 7);
        EXPECT_EQ(dummy.guardKind, 2);
        EXPECT_EQ(dummy.guardTiming, 3);
        EXPECT_EQ(dummy.guardWiden, 1);
        EXPECT_EQ(dummy.zero, 0);
        EXPECT_EQ(dummy.throwEscape, 1);
        EXPECT_EQ(dummy.airRecoverySel, c.air) << c.preset;
        EXPECT_EQ(dummy.groundRecoverySel, c.ground) << c.preset;
        EXPECT_EQ(dummy.wakeUpSel, c.wakeUp) << c.preset;
    }
}

TEST(TrainingComLink, TheLinkReadsTheProgramsSettingsRecord)
{
    TRAINING_SETTING& s = GetTrainingSetting();
    // Kept for the restore at the end, which is reached even after a failed check because EXPECT
    // macros do not leave the test.
    const TRAINING_SETTING saved = s;
    s[W::kDummyControl] = 2;
    s[W::kRecoveryPreset] = -1;
    CTrainingComLink link;
    COM_DUMMY_SETTINGS dummy;
    EXPECT_TRUE(link.ReadDummySettings(dummy));
    EXPECT_EQ(dummy.stance, 2);
    EXPECT_EQ(link.CurrentLesson(), nullptr);
    s = saved;
}

}  // namespace
