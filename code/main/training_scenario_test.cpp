// Training from the first frame, through the real scene switch, loaders and battle, with scripted
// pads: main menu, the practice group's free training, pad and character select, the versus
// screen, the training battle; the pause button opens the training menu, a changed setting is
// stored when it closes and acts in the battle; the dummy records the player's inputs and plays
// them back; a fireball's hit tints the dummy with its bound effect's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/pausemenu/choicewindow.h"
#include "code/scene/trainingmenu/trainingmenudriver.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/main/charaselect_scenario_fixture.h"
#include "code/main/drawntexts_fixture.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"
#include "code/scene/battle/battleintro.h"
#include "code/scene/gamemode/presetselections.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/scene/matchprep/vsscreen.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "tools/sample_effects.h"
#include "tools/sample_matchprep.h"
#include "tools/sample_stage.h"
#include "tools/sample_training.h"
#include "tools/sample_tutorial.h"
#include "tools/sample_vsscreen.h"

namespace {

class TrainingScenario : public CharaSelectScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        CharaSelectScenario::AddScenarioSampleData(data);
        AddStageSampleData(data);
        AddMatchPrepSampleData(data);
        AddVsScreenSampleData(data);
        AddTrainingSampleData(data);
        AddTutorialSampleData(data);
        // The common effects and the bound effects the fireball's hit starts.
        AddEffectSampleData(data);
    }
    void SetUp() override
    {
        // The main menu's state outlives a scenario: a menu left choosing must not count as loaded.
        CMainMenuCS::Instance().state = 0;
        CharaSelectScenario::SetUp();
        // Training's settings, recordings and keys are the program's: each run starts afresh.
        GetTrainingSettingStore() = TrainingSettingStore{};
        GetTrainingSetting().SetDefaults();
        GetDummyRecorderStore() = DUMMY_RECORDER_STORE{};
        DummyRecorderInit();
        TrainingKeys() = TRAINING_KEY_STATE{};
    }
    void TearDown() override
    {
        CloseTrainingMenu();
        TeardownVsScreen();
        ReleaseBattle(1, 0);
        ReleaseMatchSlots();
        CharaSelectScenario::TearDown();
    }

    void FrameDrawn() override
    {
        CPadJoinCheck& watch = CPadJoinCheck::Instance();
        if (watch.Missing() != 0 || watch.Message() != nullptr) padAskedFor_ = true;
        drawnAddColours_.clear();
        // The training menu's page window: full width, 646 high, centred on y 360.
        for (const DRAW_PRIM* p : CollectDrawPrims(nullptr)) {
            // The sprites' added colour (the world quads' specular).
            if (p->kind == DPK_WORLD_QUAD) drawnAddColours_.push_back(p->world[0].specular & 0xFFFFFFu);
            const SCREEN_VERTEX* v = p->screen;
            const float left = std::min({v[0].x, v[1].x, v[2].x, v[3].x}), right = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
            const float top = std::min({v[0].y, v[1].y, v[2].y, v[3].y}), bottom = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
            // The page window's top edge and its bottom edge, across the screen, 646 pixels apart.
            if (left == 0.0f && right == 1280.0f && top == 37.0f) pageWindowTop_ = true;
            if (left == 0.0f && right == 1280.0f && bottom == 683.0f) pageWindowBottom_ = true;

        }
    }

    // Free training to the battle: the player's character and the dummy's, the stage; the versus
    // screen loads the battle; the round starts.
    void EnterTrainingBattle()
    {
        EnterTrainingSelect();
        // The select's screens load on their own threads and take the presses once loaded: the
        // presses go on until the select is left, up to the test's one limit.
        const auto until = LoadedWaitUntil();
        while (GetSceneState().sceneId == kSceneCharaSelectId && std::chrono::steady_clock::now() < until) {
            PressOn(0, host::kPadA);
            for (int i = 0; i < 20; ++i) Step();
            if (GetBgSelect().state == 3) PressOn(0, host::kPadA);
        }
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 400));
        ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
        ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);
        CBattleWorld& w = Battle();
        EXPECT_EQ(w.status.battleMode, 3);
        ASSERT_TRUE(RunUntil([] { return RoundIntroState() != 0; }, 3000)) << "the round opens with its intro";
        ASSERT_TRUE(RunUntil([] { return RoundIntroState() == 0; }, 3000));
        EXPECT_EQ(w.status.localSide, 0);
        EXPECT_EQ(w.Player(1).controlByte, 1) << "the dummy";
    }

    bool pageWindowTop_ = false, pageWindowBottom_ = false;
    bool padAskedFor_ = false;  // the missing-pad watch raised its request or showed its message
    std::vector<uint32_t> drawnAddColours_;  // of the last drawn frame

    // Main menu: down to the practice group, into it, free training; one pad on the left.
    void EnterTrainingSelect()
    {
        EnterMainMenuFromBoot();
        for (int i = 0; i < 6; ++i) Step();
        for (int i = 0; i < 3; ++i) {
            Press(host::kPadDown);
            for (int f = 0; f < 6; ++f) Step();
        }
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 3);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return CMainMenuCS::Instance().cursor == 300; }, 100));
        for (int i = 0; i < 6; ++i) Step();
        ASSERT_EQ(CMainMenuCS::Instance().cursor, 300);
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }, 3000));
        Step({host::kPadLeft});
        Step();
        Step({host::kPadA});
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneCharaSelectId; }, 400));
        ASSERT_EQ(GetBtlStatus().battleMode, 3);
        ASSERT_TRUE(RunUntil([] { return IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0; }, 5000));
    }
};

// One pad and nothing else: the pad selection leaves the dummy's side without a pad, and the
// select's watch over both sides' pads asks for no second pad, in the select or in the battle.
TEST_F(TrainingScenario, OnePadTrainsWithoutBeingAskedForASecondPad)
{
    connectedPads_ = 1;
    EnterTrainingBattle();
    EXPECT_EQ(CPadJoinCheck::Instance().Mode(), 1) << "the select set the watch to the sides' pads";
    EXPECT_EQ(GetPlayerPad(0), 0);
    EXPECT_EQ(GetPlayerPad(1), -1) << "the dummy's side plays without a pad";
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(CPadJoinCheck::Instance().Suppressed(), 0) << "the watch is on";
    EXPECT_FALSE(padAskedFor_) << "the watch asked for a second pad";
    EXPECT_EQ(Battle().g.BattleHalted, 0);
}

TEST_F(TrainingScenario, FromTheMainMenuIntoATrainingBattleAndItsMenu)
{
    EnterTrainingBattle();
    CBattleWorld& w = Battle();
    // The displays run: the damage panel shows its frame in the cockpit.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(TrainingMode().panels.damage);
    ASSERT_TRUE(TrainingMode().damage);
    EXPECT_EQ(TrainingMode().damage->visible, 1);

    // The fireball (quarter circle forward and punch) hits the dummy and starts its bound effect:
    // while the effect runs, the dummy's sprite is drawn with the effect's colour as its added
    // colour, and the colour cycles.
    {
        const PLAYER_DATA& dummy = w.Player(1);
        const uint16_t motion[] = {host::kPadDown, uint16_t(host::kPadDown | host::kPadRight), host::kPadRight,
                                   uint16_t(host::kPadRight | host::kPadX)};
        for (uint16_t pad : motion)
            for (int i = 0; i < 2; ++i) Step({pad});
        ASSERT_TRUE(RunUntil([&] { return dummy.boundEffectFrames != 0; }, 300)) << "the fireball's hit starts a bound effect";
        EXPECT_EQ(dummy.boundEffectNumber, 1);
        const BOUND_EFF_ENTRY* effect = BoundEffTable().Entry(dummy.boundEffectNumber);
        ASSERT_NE(effect, nullptr);
        std::vector<uint32_t> shown;
        for (int i = 0; i < 60 && dummy.boundEffectFrames != 0; ++i) {
            Step();
            if (dummy.boundEffectFrames == 0) break;
            const uint32_t colour = uint32_t(effect->GetColor(dummy)) & 0xFFFFFFu;
            if (std::find(drawnAddColours_.begin(), drawnAddColours_.end(), colour) != drawnAddColours_.end() &&
                std::find(shown.begin(), shown.end(), colour) == shown.end())
                shown.push_back(colour);
        }
        EXPECT_GE(shown.size(), 2u) << "the dummy is drawn in the effect's cycling colours";
        ASSERT_TRUE(RunUntil([&] { return dummy.boundEffectFrames == 0; }, 100));
    }

    // The pause button opens the training menu over the halted battle; the displays hide.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return TrainingMenuSlot() && TrainingMenuSlot()->state == CBtlTrainingMenu::kOpen; }, 200));
    EXPECT_EQ(w.g.BattleHalted, 1);
    const uint32_t frozen = w.status.fightFrames;
    {
        // The page-switch hints beside the title: a held R2 with left and right among them.
        CDrawnTextRecorder drawn;
        for (int i = 0; i < 12; ++i) Step();
        EXPECT_TRUE(drawn.Saw("[#]+[#]")) << "the page-switch hints are drawn";
    }
    EXPECT_EQ(w.status.fightFrames, frozen) << "nothing moves while the menu is open";
    EXPECT_EQ(TrainingMode().hidden, 1);
    EXPECT_TRUE(pageWindowTop_ && pageWindowBottom_) << "the page window is drawn";
    for (const char* dot : {kTrainingPageDotPicture, kTrainingCurrentPageDotPicture})
        EXPECT_EQ(ResolveImageFileName(dot, nullptr), 1) << dot << ": the page dots' pictures are in the data";

    // The displays page: L1 wraps to the last page; down to the damage display; right turns it off.
    CBtlTrainingMenu& menu = *TrainingMenuSlot();
    Press(host::kPadLeftShoulder, 0);
    ASSERT_NE(menu.values.rows.pages[size_t(menu.values.rows.titlePages[size_t(menu.values.page)])].FindById(67), nullptr)
        << "the last page holds the displays";
    for (int i = 0; i < 20 && (menu.CursorRow() == nullptr || menu.CursorRow()->id != 67); ++i) Press(host::kPadDown);
    ASSERT_EQ(menu.CursorRow()->id, 67);
    Press(host::kPadRight);
    EXPECT_EQ(menu.CursorRow()->GetValue(), 0);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kDamageDisplay], 1) << "stored only when the menu closes";

    // Cancel closes it; the setting is stored, the battle runs on without the damage panel.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return TrainingMenuSlot() == nullptr; }, 100));
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kDamageDisplay], 0);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(w.g.BattleHalted, 0);
    EXPECT_GT(w.status.fightFrames, frozen);
    EXPECT_EQ(TrainingMode().hidden, 0);
    EXPECT_EQ(TrainingMode().damage->visible, 0);
    EXPECT_FALSE(TrainingMode().panels.damage);
    EXPECT_EQ(GetSceneState().sceneId, kSceneBattle);

    // The music row of the character page: another track, cancel; the versus screen loads the
    // battle again with it.
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return TrainingMenuSlot() && TrainingMenuSlot()->state == CBtlTrainingMenu::kOpen; }, 200));
    CBtlTrainingMenu& again = *TrainingMenuSlot();
    EXPECT_EQ(again.CursorRow()->id, 67) << "the menu opens where it was left";
    for (int i = 0; i < 7 && !again.values.rows.pages[size_t(again.values.rows.titlePages[size_t(again.values.page)])].FindById(95); ++i)
        Press(host::kPadRightShoulder);
    for (int i = 0; i < 30 && (again.CursorRow() == nullptr || again.CursorRow()->id != 95); ++i) Press(host::kPadDown);
    ASSERT_EQ(again.CursorRow()->id, 95);
    // The row opens on the battle's music; right moves to the list's next track.
    const int32_t playing = GetBattleBgmNumber();
    EXPECT_EQ(again.CursorRow()->GetValue(), playing) << "the row shows the battle's music";
    const auto& tracks = again.CursorRow()->children;
    const auto current = std::find_if(tracks.begin(), tracks.end(), [&](const auto& t) { return t->id == playing; });
    ASSERT_NE(current, tracks.end()) << "the battle's music is in the list";
    ASSERT_GE(tracks.size(), 2u) << "the sample list has another track";
    // The start-up's random draw may give the battle the list's last track: then left moves to
    // the one before it.
    const bool last = current + 1 == tracks.end();
    const int32_t next = (*(last ? current - 1 : current + 1))->id;
    Press(last ? host::kPadLeft : host::kPadRight);
    const int32_t chosen = again.CursorRow()->GetValue();
    EXPECT_EQ(chosen, next) << "the list's neighbouring track";
    EXPECT_NE(chosen, playing);
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 100));
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
    ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);
    EXPECT_EQ(GetBattleBgmNumber(), chosen);
    EXPECT_EQ(w.status.battleMode, 3);
}

// The training menu's mission row: the player's character's missions load over the halted
// battle, the menu fades out, and the versus screen loads the first mission of that character.
// A start with the stored training request goes from the title straight into training with the
// preset characters: the character select is set up from the preset and never takes a selection;
// the versus screen loads the battle at once.
TEST_F(TrainingScenario, TheStartUpTrainingRequestFightsThePresetCharacters)
{
    GetPresetSelections() = PresetSelections{};
    WakeUp();
    ASSERT_EQ(GetSceneState().sceneId, kBootSceneId);
    GetSceneState().menuRequest = 2;  // what the wake-up copies from the stored start-up request
    bool selecting = false, preset = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (GetSceneState().sceneId == kSceneCharaSelectId) {
                selecting = selecting || IsCharaSelectSelecting();
                preset = preset || IsPresetActive();
            }
            return GetSceneState().sceneId == kSceneBattle;
        },
        20000));
    EXPECT_TRUE(preset);
    EXPECT_FALSE(selecting) << "no selection is offered";
    EXPECT_FALSE(IsPresetActive()) << "the preset ends with the select";
    EXPECT_EQ(Battle().status.battleMode, 3);
    const std::vector<int32_t>& defaults = GetBtlCharaTable().GetDefaults();
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t expected = size_t(side) < defaults.size() ? defaults[size_t(side)] : 0;
        EXPECT_EQ(GetPlayerSelect(side).chara, expected) << side;
        EXPECT_EQ(GetPlayerSelect(side).color, 0) << side;
    }
    ASSERT_TRUE(RunUntil([] { return RoundIntroState() == 0; }, 3000)) << "the round starts";
}

TEST_F(TrainingScenario, TheMissionRowLoadsTheCharactersMissionsAndGoesToTheFirst)
{
    EnterTrainingBattle();
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return TrainingMenuSlot() && TrainingMenuSlot()->state == CBtlTrainingMenu::kOpen; }, 200));
    CBtlTrainingMenu& menu = *TrainingMenuSlot();
    for (int i = 0; i < 30 && (menu.CursorRow() == nullptr || menu.CursorRow()->id != 9); ++i) Press(host::kPadDown);
    ASSERT_NE(menu.CursorRow(), nullptr);
    ASSERT_EQ(menu.CursorRow()->id, 9) << "the mission row of the first page";
    Press(host::kPadA);
    EXPECT_EQ(menu.state, CBtlTrainingMenu::kMission);
    EXPECT_EQ(GetTutorialLoadScreen().kind, kCourseMission);
    EXPECT_EQ(GetTutorialLoadScreen().course, GetPcInfo(0).chara) << "the player's character's missions";
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 5000));
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_EQ(GetBtlStatus().battleMode, 5) << "a mission of the skill training";
    EXPECT_EQ(GetTutorialManager().courseKind, kCourseMission);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
    EXPECT_EQ(GetSceneState().sceneId, kSceneBattle);
}

// The state save row, then the dummy set to a second pad: the prompt asks for a pad on its side until a
// free pad presses a button; that pad then steers the dummy.
TEST_F(TrainingScenario, TheMenuSavesTheStateAndHandsTheDummyToASecondPad)
{
    EnterTrainingBattle();
    CBattleWorld& w = Battle();
    // The state save row keeps the battle's state; the dummy's side has no pad (the pad selection
    // gave it none) and any close of the menu keeps it so while no second pad plays it.
    EXPECT_EQ(GetPlayerPad(1), -1);
    EXPECT_FALSE(HasTrainingSavedState());
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return TrainingMenuSlot() && TrainingMenuSlot()->state == CBtlTrainingMenu::kOpen; }, 200));
    ASSERT_EQ(TrainingMenuSlot()->CursorRow()->id, 1);
    Press(host::kPadDown);
    ASSERT_EQ(TrainingMenuSlot()->CursorRow()->id, 2);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return TrainingMenuSlot() == nullptr; }, 100));
    ASSERT_TRUE(RunUntil([] { return HasTrainingSavedState(); }, 10));
    EXPECT_EQ(w.g.BattleHalted, 0);
    EXPECT_EQ(GetPlayerPad(1), -1);

    Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return TrainingMenuSlot() && TrainingMenuSlot()->state == CBtlTrainingMenu::kOpen; }, 200));
    CBtlTrainingMenu& menu = *TrainingMenuSlot();
    for (int i = 0; i < 7 && !menu.values.rows.pages[size_t(menu.values.rows.titlePages[size_t(menu.values.page)])].FindById(20); ++i)
        Press(host::kPadRightShoulder);
    for (int i = 0; i < 30 && (menu.CursorRow() == nullptr || menu.CursorRow()->id != 20); ++i) Press(host::kPadDown);
    ASSERT_EQ(menu.CursorRow()->id, 20);
    for (int i = 0; i < 6 && menu.CursorRow()->GetValue() != 4; ++i) Press(host::kPadRight);
    ASSERT_EQ(menu.CursorRow()->GetValue(), 4) << "second pad";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return TrainingMenuSlot() == nullptr; }, 100));
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kDummyControl], 4);
    EXPECT_EQ(w.Player(1).controlByte, 0) << "the dummy waits for a player";
    ASSERT_EQ(GetPlayerPad(1), -1);
    EXPECT_EQ(TrainingMode().padPrompt, 1);

    Press(host::kPadA, 1);
    EXPECT_EQ(GetPlayerPad(1), 1);
    EXPECT_EQ(TrainingMode().padPrompt, 0);
    for (int i = 0; i < 5; ++i) Step({0, host::kPadLeft});
    EXPECT_EQ(w.Player(1).input.current, 0x06000000u) << "pad 1 steers the dummy";
    EXPECT_EQ(w.Player(0).input.current, 0u);
}

TEST_F(TrainingScenario, TheDummyRecordsThePlayersInputsAndPlaysThemBack)
{
    EnterTrainingBattle();
    CBattleWorld& w = Battle();
    const DUMMY_RECORDER& rec = GetDummyRecorder();
    for (int i = 0; i < 3; ++i) Step();  // the round start's key latch lets go

    // Holding the record key: standby, then after 30 frames the recording; the player's pad now
    // steers the dummy and the player's own fighter stands.
    std::vector<uint32_t> recorded;
    for (int i = 0; i < 40; ++i) {
        Step({host::kPadRightThumb});
        if (i == 5) EXPECT_EQ(TrainingKeys().recordKeyState, TRAINING_KEY_STATE::kStandby);
        if (rec.state == DUMMY_RECORDER::kRecording) recorded.push_back(w.Player(1).input.current);
    }
    ASSERT_EQ(rec.state, DUMMY_RECORDER::kRecording);
    EXPECT_EQ(w.Player(1).controlByte, 0);
    EXPECT_EQ(w.Player(0).controlByte, 1);
    const DUMMY_STATUS_LINE line = BuildDummyStatusLine([](int, int32_t) { return std::string(); });
    EXPECT_TRUE(line.shown);
    EXPECT_EQ(line.left, "[1]") << "slot 1 (the message row itself is not in the sample table)";
    // Left (forward for the dummy on the right), a punch, down.
    for (int i = 0; i < 120; ++i) {
        const uint16_t b = i < 40 ? host::kPadLeft : i < 60 ? 0 : i < 64 ? host::kPadA : i < 100 ? host::kPadDown : 0;
        Step({b});
        recorded.push_back(w.Player(1).input.current);
    }
    EXPECT_EQ(recorded[recorded.size() - 100], 0x06000000u) << "the stick as the dummy sees it: forward";

    // A tap stops it: the recording has its length, the dummy is the computer's again.
    Press(host::kPadRightThumb);
    EXPECT_EQ(rec.state, DUMMY_RECORDER::kOff);
    const int32_t length = DummyRecorderSlotFrames(0);
    EXPECT_GE(length, int32_t(recorded.size()));
    EXPECT_LE(length, int32_t(recorded.size()) + 3);
    EXPECT_EQ(w.Player(1).controlByte, 1);
    EXPECT_EQ(w.Player(0).controlByte, 0);

    // The play key: the dummy plays the recording back, frame for frame.
    std::vector<uint32_t> played;
    for (uint16_t b : {uint16_t(host::kPadLeftThumb), uint16_t(0)}) {
        Step({b});
        if (rec.state == DUMMY_RECORDER::kPlayback) played.push_back(w.Player(1).input.current);
    }
    ASSERT_EQ(rec.state, DUMMY_RECORDER::kPlayback);
    EXPECT_EQ(rec.playLength, length);
    while (played.size() < recorded.size()) {
        Step();
        played.push_back(w.Player(1).input.current);
    }
    EXPECT_EQ(played, recorded);
    EXPECT_EQ(w.Player(0).controlByte, 0) << "the player keeps the own fighter during playback";
}

}  // namespace

// The training-menu button with a direction held restarts the round at once at the position the
// direction picks; the menu never shows.
TEST_F(TrainingScenario, TheTrainingMenuButtonRestartsAtTheHeldDirectionsPosition)
{
    EnterTrainingBattle();
    bool opened = false, shownOnce = false;
    Step({uint16_t(host::kPadRight)});
    Step({uint16_t(host::kPadRight | host::kPadBack)});
    for (int i = 0; i < 30; ++i) {
        if (const CBtlTrainingMenu* m = TrainingMenuSlot()) {
            opened = true;
            shownOnce = shownOnce || m->menuAlpha > 0;
        }
        Step({uint16_t(host::kPadRight)});
    }
    EXPECT_TRUE(opened);
    EXPECT_FALSE(shownOnce) << "the menu showed itself";
    EXPECT_EQ(TrainingMenuSlot(), nullptr);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kRestartPosition], 2) << "right picks position 2";
    EXPECT_EQ(TrainingMenuBattle().restartKind, 2) << "the battle's restart kind";
    EXPECT_TRUE(RunUntil([] { return Battle().g.BattleHalted == 0 && RoundIntroState() == 0; }, 3000))
        << "the round runs again";
}
