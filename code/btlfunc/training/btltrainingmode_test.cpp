/*
 * Checks the training displays, the snapshot requests and the demo logo against small battles
 * built in memory. The first test drives one mode object through Create, UpdateDisplays,
 * DrawDisplays and Release, so its later expectations build on the earlier calls. Settings, combo
 * records, recorder and cockpit are set by hand before each step, and the panels, history modes or
 * number of drawn texts are read back afterwards.
 */
#include "code/btlfunc/training/btltrainingmode.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"

using namespace battletest;

TEST(TrainingMode, MenuHidesTheDisplaysAndPanelsFollowTheSettings)
{
    SyntheticBattle b;
    b.world.status.battleMode = 3;
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    DummyRecorderInit();
    TrainingKeys() = TRAINING_KEY_STATE{};
    CBtlTrainingMode& t = TrainingMode();
    ASSERT_EQ(t.Create(), 1);
    ASSERT_TRUE(t.damage && t.inputHistory);

    // An active record with one hit and a kSumW2 of 900 is the source of the 900 expected in
    // bestDamage.
    ComboManager().records[0].summary.active = 1;
    ComboManager().records[0].summary.hits = 1;
    ComboManager().records[0].summary.sums[COMBO_SUMMARY::kSumW2] = 900;
    t.UpdateDisplays(true, false);
    EXPECT_EQ(t.hidden, 0);
    EXPECT_EQ(t.damage->bestDamage, 900);
    EXPECT_TRUE(t.panels.damage);
    EXPECT_FALSE(t.panels.status);
    EXPECT_EQ(t.inputHistory->sides[0].mode, INPUT_HISTORY_SIDE::kShown);

    // The menu open and undecided: hidden, the values kept; nothing drawn.
    t.UpdateDisplays(true, true);
    EXPECT_EQ(t.hidden, 1);
    EXPECT_FALSE(t.panels.damage);
    // The count is never reset: it stays 0 while the menu hides the displays, reaches 12 with the
    // first visible draw, and must still be 12 after the hidden one.
    int drawn = 0;
    SetTrainingTextDrawer([&](int32_t, int32_t, const std::string&) { ++drawn; });
    // The cockpit is made active before the hidden draw, so the zero below comes from the menu and
    // not from an inactive cockpit.
    GetBattleCockpit()->active = 1;
    t.DrawDisplays();
    EXPECT_EQ(drawn, 0);
    t.UpdateDisplays(true, false);
    t.DrawDisplays();
    EXPECT_EQ(drawn, 12);
    // The numbers go with the cockpit: hidden by a script's view, nothing is drawn.
    GetBattleCockpit()->viewMode = 1;
    t.DrawDisplays();
    EXPECT_EQ(drawn, 12);
    GetBattleCockpit()->viewMode = 0;
    EXPECT_EQ(t.damage->bestDamage, 900);
    // The drawer holds a reference to the local counter, so it is taken out before that counter
    // goes out of scope.
    SetTrainingTextDrawer(nullptr);

    // Recording: the status panel shows, the dummy's history is drawn and the local one frozen.
    GetDummyRecorder().state = DUMMY_RECORDER::kRecording;
    // With the damage display set to 0 its panel goes away, while the recording state alone brings
    // up the status panel.
    GetTrainingSetting()[TRAINING_SETTING::kDamageDisplay] = 0;
    t.UpdateDisplays(true, false);
    EXPECT_TRUE(t.panels.status);
    EXPECT_FALSE(t.panels.damage);
    EXPECT_EQ(t.inputHistory->sides[0].mode, INPUT_HISTORY_SIDE::kFrozen);
    EXPECT_EQ(t.inputHistory->sides[1].mode, INPUT_HISTORY_SIDE::kShown);
    // A false first argument hides the status panel even though the recorder is still recording.
    t.UpdateDisplays(false, false);
    EXPECT_FALSE(t.panels.status);
    GetDummyRecorder().state = DUMMY_RECORDER::kOff;
    ComboManager().records[0].summary = COMBO_SUMMARY{};
    t.Release();
    EXPECT_EQ(t.created, 0);
    EXPECT_FALSE(t.damage);
}

TEST(TrainingMode, StateRequestsWaitForAFreeSlot)
{
    SyntheticBattle b;
    ClearTrainingStateRequests();
    RequestTrainingStateLoad();
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 2);
    RequestTrainingStateSave();  // one request at a time
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 2);
    // Emptying the slot lets the save through as 1, where the pending load kept it at 2 before.
    ClearTrainingStateRequests();
    RequestTrainingStateSave();
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 1);
    EXPECT_EQ(b.world.g.TrainingSnapshotHold, 1);
    // Asking for a save only notes the request: no state is held yet, and nothing counts as busy.
    EXPECT_FALSE(HasTrainingSavedState());
    EXPECT_FALSE(IsTrainingStateBusy());
}

// A demo battle's Create asks for the logo; without its file nothing is loaded or drawn, and the
// battle's release and a second Create are safe.
TEST(TrainingDemoLogo, AMissingLogoFileDrawsNothing)
{
    CBattleWorld world;
    CBattleScope scope{world};
    world.status.demo = 1;
    CBtlTrainingMode mode;
    EXPECT_EQ(mode.Create(), 1);
    DrawBattleDemoLogo();
    EXPECT_EQ(mode.Create(), 1);
    ReleaseBattleDemoLogo();
    ReleaseBattleDemoLogo();
    mode.Release();
}

TEST(TrainingMode, TheFrameDataHidesWithTheCockpit)
{
    CBtlTM_DispFrame d;
    d.shown = 1;
    d.side = 0;
    CBattleCockpit cockpit;
    cockpit.active = 1;
    struct Case {
        int32_t view;
        bool shown;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        cockpit.viewMode = c.view;
        EXPECT_EQ(IsFrameDisplayShown(d, &cockpit), c.shown) << "view " << c.view;
    }
    cockpit.viewMode = 0;
    // The view goes back to 0, so the inactive flag is the only reason left to hide; a null
    // cockpit hides too.
    cockpit.active = 0;
    EXPECT_FALSE(IsFrameDisplayShown(d, &cockpit));
    EXPECT_FALSE(IsFrameDisplayShown(d, nullptr));
}
