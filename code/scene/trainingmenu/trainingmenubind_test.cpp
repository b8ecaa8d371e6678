#include "code/scene/trainingmenu/trainingmenubind.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/info/matchwaitpanel.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/trainingsetting.h"

namespace {

CSceneDlgItem ListRow(int32_t id, std::initializer_list<int32_t> values)
{
    CSceneDlgItem row;
    row.id = id;
    row.valueKind = 1;
    for (int32_t v : values) {
        auto c = std::make_unique<CSceneDlgItem>();
        c->id = v;
        c->SetText(("v" + std::to_string(v)).c_str());
        row.children.push_back(std::move(c));
    }
    return row;
}

class TrainingMenuBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetTrainingSettingStore() = TrainingSettingStore{};
        GetTrainingSetting().SetDefaults();
        MatchWaitMessageKind() = 0;
        GetAppCredit().Side(0).textWord = 0;
        CSceneDlgItemList& p = menu.rows.pages[0];
        p.Add(ListRow(1, {0, 5, 6, 7}));
        p.Add(ListRow(12, {0, 3, 5}));
        p.Add(ListRow(91, {0, 1, 2}));
        p.Add(ListRow(92, {0, 1, 2}));
        p.Add(ListRow(30, {0, 307002}));
        p.Add(ListRow(36, {0, 4}));
        p.Add(ListRow(116, {0, 1, 2, 3, 4}));
        battle.characters = {1, 2};
    }
    void TearDown() override
    {
        MatchWaitMessageKind() = 0;
        GetAppCredit().Side(0).textWord = 0;
        GetAppCredit().Side(1).textWord = 0;
    }
    CTrainingMenuCS menu;
    TRAINING_MENU_BATTLE battle;
};

} // namespace

TEST_F(TrainingMenuBinding, LoadAndStoreRoundTrip)
{
    TRAINING_SETTING& s = GetTrainingSetting();
    s[TRAINING_SETTING::kLifeSide0] = 3;
    s[TRAINING_SETTING::kRecoveryMoves] = 307002;
    menu.LoadValues(battle);
    EXPECT_EQ(menu.GetRowValue(12), 3);
    EXPECT_EQ(menu.GetRowValue(30), 307002);
    EXPECT_EQ(menu.GetRowValue(91), 1);
    EXPECT_EQ(menu.GetRowValue(999), 0);  // a row the definition did not produce

    SelectRowValue(*menu.rows.FindRow(12), 5);
    SelectRowValue(*menu.rows.FindRow(36), 4);
    SelectRowValue(*menu.rows.FindRow(116), 3);
    SetSystemDataChanged(0);
    menu.result = 1;
    menu.StoreValues(battle);
    EXPECT_EQ(s[TRAINING_SETTING::kLifeSide0], 5);
    EXPECT_EQ(s[TRAINING_SETTING::kLifeRefresh], 1);
    EXPECT_EQ(s[TRAINING_SETTING::kCharaGaugeValues], 0);  // gauges only with results 6 and 8
    EXPECT_STREQ(GetTrainingSettingStore().recoveryMoveNames[0].data(), "v307002");
    EXPECT_EQ(s[TRAINING_SETTING::kCharaChoice0], 1);
    EXPECT_EQ(MatchWaitMessageKind(), 3) << "the versus message row chooses the clock's message";
    EXPECT_EQ(GetAppCredit().Side(0).textWord, 3);
    EXPECT_EQ(s[TRAINING_SETTING::kVersusMessageDisplay], 3);
    menu.result = 8;
    menu.StoreValues(battle);
    EXPECT_EQ(s[TRAINING_SETTING::kCharaGaugeValues], 4);

    // Arcade training on side 1: the two character rows are swapped against the settings.
    battle.arcadeTraining = true;
    battle.localSide = 1;
    menu.LoadValues(battle);
    EXPECT_EQ(menu.GetRowValue(91), 2);
    menu.StoreValues(battle);
    EXPECT_EQ(s[TRAINING_SETTING::kCharaChoice0], 1);
    EXPECT_EQ(s[TRAINING_SETTING::kCharaChoice1], 2);
}

TEST_F(TrainingMenuBinding, CursorMemoryAndRestartPosition)
{
    menu.LoadValues(battle);
    menu.page = 3;
    menu.cursor = 4;
    menu.StoreValues(battle);
    CTrainingMenuCS again;
    again.LoadValues(battle);
    EXPECT_EQ(again.page, 3);
    EXPECT_EQ(again.cursor, 4);
    battle.onlineFlag = true;  // another online mode starts at page 0, row 0
    again.LoadValues(battle);
    EXPECT_EQ(again.page, 0);
    EXPECT_EQ(again.cursor, 0);

    GetTrainingSetting()[TRAINING_SETTING::kRestartPosition] = 5;
    menu.restartChoice = 6;
    menu.StoreRestartPosition(battle);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kRestartPosition], 7);
    EXPECT_EQ(battle.restartKind, 7);
    menu.restartChoice = 8;  // nothing stored
    menu.StoreRestartPosition(battle);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kRestartPosition], 7);
}

TEST(TrainingPauseToggle, OpensThenResumes)
{
    battletest::SyntheticBattle b;
    b.world.g.PauseFlag = 0;
    ToggleTrainingPause();
    EXPECT_EQ(TrainingMenuRequest(), 1);
    EXPECT_EQ(b.world.g.PauseFlag, 1);
    ToggleTrainingPause();
    EXPECT_EQ(TrainingMenuRequest(), 2);
    EXPECT_EQ(b.world.g.PauseRequest, 0);
}

TEST(TrainingMenuResults, ActionsOnTheBattle)
{
    battletest::SyntheticBattle b;
    b.world.status.battleMode = 3;
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    ClearTrainingStateRequests();

    // A state load before any save only closes the menu.
    TRAINING_MENU_OUTCOME out = ActOnTrainingMenuResult(11, 0);
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 0);
    EXPECT_EQ(out.roundStartRequest, 0);
    EXPECT_FALSE(out.trainingRestart);

    out = ActOnTrainingMenuResult(10, 0);
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 1);
    ClearTrainingStateRequests();

    // Restart: the restart position applied, then as settings changed.
    GetTrainingSetting()[TRAINING_SETTING::kRestartPosition] = 3;
    b.world.g.PauseFlag = 1;
    out = ActOnTrainingMenuResult(4, 0);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kAppliedRestart], 3);
    EXPECT_TRUE(out.trainingRestart);
    EXPECT_EQ(out.roundStartRequest, 1);
    EXPECT_EQ(TrainingMenuRequest(), 2);  // the pause toggles back

    // Start recording: the recorder records into the recording slot.
    GetTrainingSetting()[TRAINING_SETTING::kRecordingSlot] = 4;
    ActOnTrainingMenuResult(5, 0);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kRecording);
    EXPECT_EQ(GetDummyRecorder().slot, 4);
    StopDummy(0);

    // Unknown codes do nothing.
    out = ActOnTrainingMenuResult(42, 0);
    EXPECT_EQ(out.scene, -1);
    EXPECT_EQ(out.roundStartRequest, 0);
}

TEST_F(TrainingMenuBinding, DisabledRowsAndDefaults)
{
    CSceneDlgItemList& p = menu.rows.pages[1];
    p.Add(ListRow(59, {0, 1, 3}));
    p.Add(ListRow(20, {0, 3, 4}));
    p.Add(ListRow(21, {0, 1}));
    p.Add(ListRow(37, {0, 1}));
    p.Add(ListRow(15, {1, 2, 3}));
    p.Add(ListRow(2, {0}));
    struct Case {
        const char* what;
        int32_t repType, status, defense, gauge1;
        int32_t id;
        bool disabled;
    };
    const Case cases[] = {
        {"defense free", 0, 0, 1, 0, 21, false},
        {"defense with the computer", 0, 3, 1, 0, 21, true},
        {"guard type with no defense", 0, 0, 0, 0, 22, true},
        {"status in loop replay", 1, 0, 1, 0, 20, true},
        {"state save with gauge 1", 0, 0, 1, 1, 2, true},
        {"state save", 0, 0, 1, 0, 2, false},
        {"recovery move outside type 3", 1, 0, 1, 0, 30, true},
    };
    for (const Case& c : cases) {
        SelectRowValue(*menu.rows.FindRow(59), c.repType);
        SelectRowValue(*menu.rows.FindRow(20), c.status);
        SelectRowValue(*menu.rows.FindRow(21), c.defense);
        SelectRowValue(*menu.rows.FindRow(37), c.gauge1);
        EXPECT_EQ(menu.IsRowDisabled(c.id), c.disabled) << c.what;
    }

    // Defaults: the break gauge mode returns to 3, the recovery move loses its switch.
    GetTrainingSetting().words[TRAINING_SETTING::kRecoveryEnables] = 1;
    SelectRowValue(*menu.rows.FindRow(15), 1);
    SelectRowValue(*menu.rows.FindRow(30), 307002);
    menu.ResetRows(-1, battle);
    EXPECT_EQ(menu.GetRowValue(15), 3);
    EXPECT_EQ(menu.GetRowValue(30), 0);
    EXPECT_EQ(menu.GetRowValue(91), 1);  // the current character
    EXPECT_EQ(GetTrainingSetting().words[TRAINING_SETTING::kRecoveryEnables], 0);
}

// The stored value's choice (the segment the menu marks beside the selected one): a recovery move
// is the move stored when the menu opened, whatever the row shows now; the character rows hold the
// battle's characters; other rows their default; a value no choice holds, or a missing row, gives -1.
TEST_F(TrainingMenuBinding, StoredChoiceIndex)
{
    GetTrainingSetting()[TRAINING_SETTING::kRecoveryMoves] = 307002;
    menu.LoadValues(battle);
    SelectRowValue(*menu.rows.FindRow(30), 0);
    SelectRowValue(*menu.rows.FindRow(91), 0);
    const struct {
        int32_t id, index;
    } cases[] = {{30, 1}, {91, 1}, {92, 2}, {12, 0}, {116, 0}, {999, -1}};
    for (const auto& c : cases) EXPECT_EQ(menu.GetStoredChoiceIndex(c.id, battle), c.index) << "row " << c.id;
    battle.characters = {7, 2};
    EXPECT_EQ(menu.GetStoredChoiceIndex(91, battle), -1) << "a character the row does not list";
}

// The stage row counts list positions: its default (what a reset of all rows selects, and the
// stored value the bar marks) is the position that branches to the battle's stage, as the row shows
// it when the menu opens (the stage list's FindStageIndexByNo gives it).
TEST_F(TrainingMenuBinding, TheStageRowsDefaultIsTheBattlesListPosition)
{
    menu.rows.pages[0].Add(ListRow(93, {0, 1, 2, 3, 40}));
    battle.stageRow = 2;
    menu.LoadValues(battle);
    EXPECT_EQ(menu.GetRowValue(93), 2);
    SelectRowValue(*menu.rows.FindRow(93), 0);
    menu.ResetRows(-1, battle);
    EXPECT_EQ(menu.GetRowValue(93), 2) << "the reset shows the battle's stage again";
    EXPECT_EQ(menu.GetStoredChoiceIndex(93, battle), 2);
}
