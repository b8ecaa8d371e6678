// A survival run from the first frame, through the real scene switch with scripted pads: the
// single-player menu's survival, the light select and the course menu, the first battle won by walking in
// and punching, the second lost by standing still, then the result screen of the run (its script
// and sheets from the sample data), ranked by the sample rank table, the record stored, the
// upload question declined, and the game clear that ends every survival run; the player's credit
// line closes with the short notice, and the next run, started at once, keeps the player's pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlfightstate.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/battle/pausemenu.h"
#include "code/scene/battle/battlesystemframe.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/main/match_scenario_fixture.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/charrecords.h"
#include "code/scene/acresult/acresult.h"
#include "code/scene/charaselect/charagrid.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/sysmessage.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene/tutorial/tutomanager.h"
#include "tools/sample_acresult.h"
#include "tools/sample_replayview.h"
#include "tools/sample_single.h"

namespace {

class SingleResultScenario : public MatchScenario {
protected:
    // From boot, single play on pad 1: the single-player menu's grid, ready for input.
    void EnterSingleMenuFromBoot()
    {
        EnterMainMenuFromBoot();
        Press(host::kPadA, 1);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 100));
        Step();
        ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; }));
    }

    // The mode words start as at program start (an earlier replay play-back leaves its mode there).
    void SetUp() override
    {
        MatchScenario::SetUp();
        GetGameModeWords() = GameModeWords{};
        BTL_STATUS& status = GetBtlStatus();
        status.playKind = -1;
        status.requestedKind = 0;
        status.bossRush = status.specialArcade = status.keepKind = 0;
    }
    void TearDown() override
    {
        SingleMenuRelease();
        MatchScenario::TearDown();
    }
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        MatchScenario::AddScenarioSampleData(data);
        AddAcResultSampleData(data);
        AddSingleMenuSampleData(data);
        AddReplayViewSampleData(data);  // the pause menu's rows
    }

    static int ScriptInt(const char* key)
    {
        Sqrat::Object t = Sqrat::RootTable(GetBattleScriptVM()->GetVM()).GetSlot("Scene_WinDemoFunc");
        return t.IsNull() ? -1 : t.GetSlot(key).Cast<int>();
    }

    int punchClock_ = 0;
};

TEST_F(SingleResultScenario, SurvivalRunEndsOnTheResultScreenAndGameClear)
{
    // Main menu, single player on pad 1, character 0 decided, survival (item 3) and its option
    // page accepted with Start: the light select hands the run to the course menu and the battle.
    ASSERT_NO_FATAL_FAILURE(EnterSingleMenuFromBoot());
    CSingleMenuCS& menu = *GetSingleMenu();
    EXPECT_EQ(menu.grid.size(), size_t(kSingleGridEntries)) << "the grid of the sample SingleAnim.ini";
    EXPECT_EQ(menu.grid[0].x, 640 - 300);
    EXPECT_EQ(menu.grid[0].icon, "sp_icon00");
    ASSERT_EQ(menu.icons.size(), size_t(kSingleGridEntries)) << "an icon animation per grid entry";
    EXPECT_EQ(menu.icons[0]->GetX(), 640 - 300);
    EXPECT_GE(menu.icons[0]->FindTag("in"), 0);
    // The screen's backdrop, name line, info and markers come from the sample pattern files.
    EXPECT_GE(menu.cselData.FindPattern("csel_bg111"), 0);
    for (const char* frame : {"sp_bgef005", "sp_dust011", "sp_name_line005", "sp_name_line103", "sp_name_line203", "sp_info000",
                              "single_help000", "cursor_sec_003"})
        EXPECT_GE(menu.iconData.FindPattern(frame), 0) << frame;
    ASSERT_NE(menu.nameLine, nullptr);
    EXPECT_EQ(menu.markers.size(), menu.unlockMarkers.size()) << "a marker per unlock condition";
    ASSERT_EQ(menu.profiles.size(), size_t(kSingleGridEntries));
    ASSERT_NE(menu.profiles[0], nullptr) << "the sample fighter's face, name and profile";
    EXPECT_GE(menu.profiles[0]->FindAnimeIndex("CharaInfo"), 0);
    EXPECT_NE(menu.profileData.fileData, nullptr) << "sp_prof00.pat";
    EXPECT_EQ(menu.profiles[1], nullptr) << "no profile for a character that is not in the table";
    ASSERT_EQ(menu.cursors.size(), size_t(kSingleGridEntries));
    EXPECT_EQ(menu.cursors[0]->GetView(), 1) << "the grid cursor stands on entry 0";
    // Right moves to the entry's right neighbour of the file (entry 1) and back; the cursor follows.
    Press(host::kPadRight, 1);
    EXPECT_EQ(menu.gridCursor, 1);
    EXPECT_EQ(menu.cursors[0]->GetView(), 0);
    EXPECT_EQ(menu.cursors[1]->GetView(), 1);
    Press(host::kPadLeft, 1);
    EXPECT_EQ(menu.gridCursor, 0);
    EXPECT_EQ(menu.cursors[0]->GetView(), 1);
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([&menu] { return menu.page == kSinglePageMode && menu.transition == 6; }, 100));
    // Going to the mode list swept the name line out.
    EXPECT_GE(menu.nameLine->index, menu.nameLine->FindTag("ChangeModeSelect"));
    EXPECT_LT(menu.nameLine->index, menu.nameLine->FindTag("ChangeCharaSelect"));
    // The item cursors slid in from the left and stand shown, the first one lit; the band came up
    // under the first item; the list's side cursors and line stay hidden.
    SingleModeListAnims& list = menu.modeList;
    ASSERT_NE(list.cursorSet.fileData, nullptr) << "cursor_ef00.pat";
    for (const char* frame : {"Lcursor480_ac_000", "Lcursor480_ac_103", "Lcursor480_ac_203", "Lcursor_ketteief_003"})
        EXPECT_GE(list.cursorSet.FindPattern(frame), 0) << frame;
    for (const char* frame : {"mode_cursor110", "mode_cursor_003", "mode_cursor_103", "single_line010"})
        EXPECT_GE(menu.iconData.FindPattern(frame), 0) << frame;
    const auto expectCursors = [&list](int32_t x, int32_t view, int32_t lit, const char* when) {
        for (int32_t i = 0; i < kSingleModeItems; ++i) {
            const MenuListCursor& c = list.cursors[size_t(i)];
            ASSERT_NE(c.Anime(), nullptr);
            EXPECT_EQ(c.Anime()->GetView(), view) << when << ", item " << i;
            EXPECT_EQ(c.Anime()->GetX(), x) << when << ", item " << i;
            EXPECT_EQ(c.Anime()->GetY(), SingleModeCursorY(i)) << when << ", item " << i;
            EXPECT_EQ(c.BaseName(), "Lcursor480_ac");
            if (lit >= 0) EXPECT_EQ(c.Anime()->FindTag("Loop") >= 0, i == lit) << when << ": only the lit item pulses, item " << i;
        }
    };
    // The items' labels come from the mode list table and slide in with the cursors.
    const auto expectLabels = [&list](int32_t x, const char* when) {
        ASSERT_EQ(list.labelCount, kSingleModeItems) << when;
        for (int32_t i = 0; i < kSingleModeItems; ++i) {
            const MenuListButton& label = list.labels[size_t(i)];
            EXPECT_EQ(label.x, x) << when << ", item " << i;
            EXPECT_EQ(label.y, SingleModeLabelY(i)) << when << ", item " << i;
            EXPECT_EQ(label.sourceX, 0);
            EXPECT_EQ(label.sourceY, 32 * i) << "the strip row the table names, item " << i;
            EXPECT_EQ(label.alpha, 255) << when << ", item " << i;
            EXPECT_EQ(label.layer, 25);
        }
    };
    EXPECT_EQ(ResolveImageFileName("./grpdat/singleplay/single_list00", nullptr), 1) << "the label strip picture";
    expectCursors(0, 1, 0, "slid in");
    expectLabels(kSingleModeLabelX + 10 * kSingleModeSlideX, "slid in");
    ASSERT_NE(list.band, nullptr);
    EXPECT_EQ(list.band->GetX(), 0);
    EXPECT_EQ(list.band->GetY(), 152);
    EXPECT_EQ(list.band->GetView(), 1);
    for (CPaniData_Anime* hidden : {list.cursorL, list.cursorS, list.line}) {
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(hidden->GetView(), 0);
    }
    // Cancel fades the list out: the cursors wait hidden, opaque, left of the screen; deciding the
    // character again brings them back.
    Press(host::kPadB, 1);
    ASSERT_TRUE(RunUntil([&menu] { return menu.page == kSinglePageChara && menu.transition == 6; }, 100));
    expectCursors(SingleModeCursorHomeX(), 0, -1, "slid out");
    expectLabels(kSingleModeLabelX, "slid out");
    for (const MenuListCursor& c : list.cursors) EXPECT_EQ(c.alpha, 255);
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([&menu] { return menu.page == kSinglePageMode && menu.transition == 6; }, 100));
    expectCursors(0, 1, 0, "in again");
    EXPECT_EQ(list.effect.GetView(), 0) << "no decide effect yet";
    for (int i = 0; i < 3; ++i) Press(host::kPadDown, 1);
    ASSERT_EQ(menu.modeIndex, 3);
    expectCursors(0, 1, 3, "moved to survival");
    Press(host::kPadA, 1);
    // The decide effect flashes over the survival item's cursor.
    EXPECT_EQ(list.effect.GetView(), 1);
    EXPECT_EQ(list.effect.GetX(), 0);
    EXPECT_EQ(list.effect.GetY(), SingleModeCursorY(3));
    ASSERT_EQ(menu.page, kSinglePageOption);
    ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 4; }));
    for (int f = 0; f < 6; ++f) Step();
    Press(host::kPadStart, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneVersusLoad; }, 400));
    EXPECT_EQ(GetPcInfo(0).route.count, 1) << "the light select's one-stage route, its opponent drawn by survival";
    // The course menu loaded the run's survival challenge; it drives the run's battles.
    EXPECT_EQ(GetTutorialManager().course, GetTutorialCourseRecord(-4));
    EXPECT_EQ(GetTutorialManager().courseKind, kCourseArcade);
    bool challengeDrove = false;

    // The first win comes by walking in and punching; the next battle, left to the computer, ends
    // the run. No two texts of the battles' screens lie over each other.
    CDrawnTextRecorder texts;
    texts.SetScreen("survival battles");
    int battles = 0, lastScene = -1;
    for (int frames = 0; frames < 200000 && GetSceneState().sceneId != kAcResultSurvival; ++frames) {
        const int32_t scene = GetSceneState().sceneId;
        if (scene == kSceneBattle && lastScene != kSceneBattle) ++battles;
        if (scene == kSceneBattle) challengeDrove = challengeDrove || GetTutorialManager().DrivesBattle();
        lastScene = scene;
        ASSERT_NE(scene, kSceneGameOver) << "battle " << battles;
        Step({0, scene == kSceneBattle && GetPcInfo(0).survivalWins == 0 ? FightingPad(++punchClock_) : uint16_t(0)});
    }
    ASSERT_EQ(GetSceneState().sceneId, kAcResultSurvival) << "after " << battles << " battles";
    for (const std::string& pair : texts.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
    std::string path;
    for (int32_t id : scenes_) path += " " + std::to_string(id);
    ASSERT_EQ(GetPcInfo(0).survivalWins, 1) << "scenes" << path;
    EXPECT_EQ(battles, 2);
    EXPECT_TRUE(challengeDrove);

    // The result screen: its script from the sample data runs beside the panels and the sheets load.
    Step();
    CAcResultScene& result = GetAcResultScene();
    EXPECT_EQ(result.kind, kAcKindSurvival);
    EXPECT_EQ(result.resultCount, 1);
    ASSERT_EQ(result.survivalRows.size(), 1u) << "one beaten opponent";
    for (const char* sheet : {"./grpdat/BattleResult/result_m00", "./grpdat/BattleResult/result_icon00",
                              "./grpdat/BattleResult/result_icon01", "./grpdat/AcMenu/face/mode_sample00"})
        EXPECT_EQ(ResolveImageFileName(sheet, nullptr), 1) << sheet;
    EXPECT_EQ(ScriptInt("frame"), 1) << "the script's Update ran";
    const AC_RESULT_RECORD& record = GetAcResultRecord();
    EXPECT_EQ(record.name, "sample");
    EXPECT_EQ(record.rank, 4) << "the sample table's last survival grade is 10 wins";
    EXPECT_EQ(record.newRecord, 1);
    EXPECT_EQ(GetSideCharaRecord(0, GetPcInfo(0).chara).bestWins, 1) << "the record is stored";

    // Left alone the screen asks the upload question after 333 + 1199 frames; it is declined.
    ASSERT_TRUE(RunUntil([&] { return result.uploadState == 1 && result.dialog != nullptr && result.dialog->state == 2; }, 2000));
    EXPECT_GE(ScriptInt("pulse"), 1) << "the script's pulse beats once the totals show";
    EXPECT_GT(ScriptInt("rendered"), 1500);
    Press(host::kPadB, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kAcResultSurvival; }, 400));
    EXPECT_EQ(GetSceneState().sceneId, kSceneGameClear);
    EXPECT_EQ(ScriptInt("finalized"), 1) << "the script was finalised before it was released";

    // Leaving the result closed the player's credit line with the short notice: the side's entry
    // ends 180 frames later, and the game clear, which waits for both sides to be idle, ends then.
    CAppCredit& credit = GetAppCredit();
    EXPECT_EQ(credit.Side(0).state, CREDIT_SIDE_RECORD::kShortNoticeState);
    int notice = 0;
    while (credit.IsAnySideActive() && notice < 1000) {
        Step();
        ++notice;
    }
    EXPECT_LE(notice, 180) << "the short notice alone, not the 600-frame notice before it";
    EXPECT_GT(notice, 150);
    EXPECT_EQ(GetPlayerPad(0), -1) << "the side's entry ended";
    // The screen then ends on the player's press.
    for (int tries = 0; tries < 20 && GetSceneState().sceneId == kSceneGameClear; ++tries) {
        Press(host::kPadA, 1);
        for (int f = 0; f < 8; ++f) Step();
    }
    ASSERT_NE(GetSceneState().sceneId, kSceneGameClear);

    // The player starts the next run at once from the single-player menu the run's end leads to,
    // survival again, and stands still: the side's line has no timer, so the pad stays the
    // player's for the whole battle (the old notice would have ended the entry 780 frames in).
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 400)) << "the run's end";
    ASSERT_TRUE(RunUntilLoaded([] { return GetSingleMenu() != nullptr && GetSingleMenu()->state >= 3; }))
        << "menu state " << (GetSingleMenu() != nullptr ? GetSingleMenu()->state : -1);
    if (GetSingleMenu()->state == 5) {
        // The notice of the points the run paid is closed first.
        ASSERT_TRUE(RunUntil([] { return GetPointGainDialog().state == 2; }, 200));
        Press(host::kPadA, 1);
    }
    ASSERT_TRUE(RunUntil([] { return GetSingleMenu()->state == 3; }, 200)) << "menu state " << GetSingleMenu()->state;
    CSingleMenuCS& again = *GetSingleMenu();
    if (again.page == kSinglePageChara) {
        Press(host::kPadA, 1);
        ASSERT_TRUE(RunUntil([&again] { return again.page == kSinglePageMode && again.transition == 6; }, 100));
    }
    ASSERT_EQ(again.modeIndex, 3) << "the menu keeps the last mode";
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 4; }));
    for (int f = 0; f < 6; ++f) Step();
    Press(host::kPadStart, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneBattle; }, 2000));
    const int pad = GetPlayerPad(0);
    EXPECT_EQ(pad, 1) << "the player's pad";
    // Left to the computer, the run ends on its result screen.
    int frames = 0;
    for (; frames < 200000 && GetSceneState().sceneId != kAcResultSurvival; ++frames) {
        Step();
        ASSERT_EQ(GetPlayerPad(0), pad) << "frame " << frames << " of the next run, scene " << GetSceneState().sceneId;
    }
    EXPECT_EQ(GetSceneState().sceneId, kAcResultSurvival);
    EXPECT_GT(frames, 780) << "the run outlasts the notice that used to end the entry";
}

// Score attack and time attack from the single-player menu: the mode's option page accepted and
// every battle fought. The run ends on the mode's result screen with a result that was counted:
// the score of the hits landed, or the fighting time of a time-attack course played through (the
// player guards the computer's attacks and punches between them, so every stage is won whatever
// the computer draws).
class ChallengeRunScenario : public SingleResultScenario,
                             public ::testing::WithParamInterface<std::pair<int32_t, int32_t>> {
protected:
    // Side 0 fights as a careful player does, whatever the computer draws: it walks in (through
    // the shots from afar), holds back (guards) while the opponent's attack runs up close, and
    // punches between the opponent's attacks.
    static uint16_t GuardingPad(int frame)
    {
        CBattleWorld& w = Battle();
        if (w.g.BattleCreated == 0) return 0;
        const PLAYER_DATA& me = w.Player(0);
        const PLAYER_DATA& them = w.Player(1);
        if (them.health == 0) return 0;
        const int32_t gap = chara::WorldX(them) - chara::WorldX(me);
        const uint16_t toward = gap > 0 ? host::kPadRight : host::kPadLeft;
        const uint16_t away = gap > 0 ? host::kPadLeft : host::kPadRight;
        if (std::abs(gap) > 96 * 128) return toward;
        if (IsAttacking(them)) return away;
        if (std::abs(gap) > 64 * 128) return toward;
        return frame % 12 == 0 ? host::kPadX : 0;
    }
    // The sample fighter's attacking patterns: the punch, the shot and its ball, the grab, the
    // crouching and the jumping punch.
    static bool IsAttacking(const PLAYER_DATA& fighter)
    {
        switch (fighter.player.pattern) {
        case 1: case 2: case 3: case 6: case 13: case 14: return true;
        default: return false;
        }
    }
};

TEST_P(ChallengeRunScenario, EndsOnItsResultScreenWithACountedResult)
{
    const auto [modeIndex, resultScene] = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterSingleMenuFromBoot());
    CSingleMenuCS& menu = *GetSingleMenu();
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([&menu] { return menu.page == kSinglePageMode && menu.transition == 6; }, 100));
    for (int i = 0; i < modeIndex; ++i) Press(host::kPadDown, 1);
    ASSERT_EQ(menu.modeIndex, modeIndex);
    Press(host::kPadA, 1);
    ASSERT_EQ(menu.page, kSinglePageOption);
    ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 4; }));
    for (int f = 0; f < 6; ++f) Step();
    Press(host::kPadStart, 1);

    // The run's course starts at once; in the battles the player walks in, guards and punches.
    // The frame step counts the local player's fighting time into the stage being fought. No
    // two texts of the battles' screens lie over each other (the HUD's mode lines and values).
    CDrawnTextRecorder texts;
    texts.SetScreen("challenge battles");
    int battles = 0, lastScene = -1, clock = 0;
    int32_t stageFrames = 0;
    for (int frames = 0; frames < 200000 && GetSceneState().sceneId != resultScene; ++frames) {
        const int32_t scene = GetSceneState().sceneId;
        if (scene == kSceneBattle && lastScene != kSceneBattle) ++battles;
        lastScene = scene;
        ASSERT_NE(scene, kSceneGameOver) << "battle " << battles;
        Step({0, scene == kSceneBattle ? GuardingPad(++clock) : uint16_t(0)});
        if (GetSceneState().sceneId == kSceneBattle) stageFrames = std::max(stageFrames, GetLocalPcInfo().points.stagePoints);
    }
    ASSERT_EQ(GetSceneState().sceneId, resultScene) << "after " << battles << " battles";
    for (const std::string& pair : texts.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
    EXPECT_GT(stageFrames, 60 * 10) << "the stage's fighting time in frames";
    Step();
    const BATTLE_PC_INFO& info = GetLocalPcInfo();
    const AC_RESULT_RECORD& record = GetAcResultRecord();
    if (resultScene == kAcResultScore) {
        EXPECT_GT(info.totalScore, 0u) << "the hits' points are the run's score";
        EXPECT_EQ(GetAcResultScene().kind, kAcKindScore);
        EXPECT_EQ(uint64_t(GetSideCharaRecord(0, info.chara).bestScore), info.totalScore) << "the score is the character's best";
        EXPECT_EQ(record.newRecord, 1);
    } else {
        // The course is played through: every stage won, the run ranked, and its time (the
        // stages' fighting time) kept as the character's best.
        EXPECT_EQ(GetAcResultScene().kind, kAcKindTime);
        EXPECT_NE(info.playWord5, 0) << "the course was played through";
        EXPECT_GE(record.rank, 0) << "a course played through is ranked";
        const int64_t runTime = int64_t(info.points.totalPoints) + info.points.stagePoints;
        EXPECT_GT(runTime, 0) << "the run's time";
        EXPECT_EQ(int64_t(int32_t(GetSideCharaRecord(0, info.chara).bestTime)), runTime) << "the run's time is the character's best";
        EXPECT_EQ(battles, 3) << "one battle per stage of the sample course";
    }
    // The screen runs to its end (an upload question is declined), so its script is finalised.
    CAcResultScene& result = GetAcResultScene();
    for (int i = 0; i < 4000 && GetSceneState().sceneId == resultScene; ++i) {
        if (result.dialog != nullptr && result.dialog->state == 2) Press(host::kPadB, 1);
        else Step();
    }
    EXPECT_NE(GetSceneState().sceneId, resultScene);
}

// A score attack battle paused from the player's pad: while the pause menu is open the round's
// clock stands still, and the menu's "Single-player menu" leads back to the mode list.
TEST_F(SingleResultScenario, ThePauseMenuHoldsTheClockAndLeadsBackToTheModeList)
{
    ASSERT_NO_FATAL_FAILURE(EnterSingleMenuFromBoot());
    CSingleMenuCS& menu = *GetSingleMenu();
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([&menu] { return menu.page == kSinglePageMode && menu.transition == 6; }, 100));
    Press(host::kPadDown, 1);
    ASSERT_EQ(menu.modeIndex, 1) << "score attack";
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 4; }));
    for (int f = 0; f < 6; ++f) Step();
    Press(host::kPadStart, 1);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle && IsFightInProgress() != 0; }));
    // The round's introduction holds the fighters, and the pause with them, until its call is over
    // and the round's clock runs: Start is pressed once a pause is allowed.
    int32_t before = 0;
    for (int i = 0; i < 1200 && !IsPauseMenuOpen(); ++i) {
        if (Battle().roundTimer.remaining > 0 && IsPauseAllowedNow() != 0) {
            before = Battle().roundTimer.remaining;
            Press(host::kPadStart, 1);
        } else {
            Step();
        }
    }
    ASSERT_GT(before, 0) << "score attack rounds have a time limit";
    ASSERT_TRUE(RunUntil([] { return IsPauseMenuOpen() && GetBattlePauseMenu()->state == CBtlPauseMenu::kOpen; }, 200))
        << "flow " << Battle().roundFlow.state << " sequencer " << Battle().g.SequencerState << " move mode "
        << Battle().g.CharaMoveMode << " fight " << IsFightInProgress();
    const int32_t paused = Battle().roundTimer.remaining;
    EXPECT_LE(before - paused, 10) << "the clock ran only until the menu opened";
    for (int f = 0; f < 300; ++f) Step();
    EXPECT_EQ(Battle().roundTimer.remaining, paused) << "300 frames paused";
    ASSERT_TRUE(IsPauseMenuOpen());

    CBtlPauseMenu& pause = *GetBattlePauseMenu();
    for (int i = 0; i < 10 && pause.rows.At(pause.cursor)->id != kPauseSinglePlayMenu; ++i) Press(host::kPadDown, 1);
    ASSERT_EQ(pause.rows.At(pause.cursor)->id, kPauseSinglePlayMenu);
    // The question starts on "cancel"; the player's own pad takes it up to "accept".
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([&pause] { return pause.confirmation && pause.confirmation->state == 2; }, 60));
    Press(host::kPadUp, 1);
    Press(host::kPadA, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSingleMenuSceneId; }, 400));
    ASSERT_TRUE(RunUntilLoaded([] {
        const CSingleMenuCS* again = GetSingleMenu();
        return again != nullptr && again->state == 3 && again->page == kSinglePageMode && again->transition == 6;
    }));
}

INSTANTIATE_TEST_SUITE_P(SingleMenu, ChallengeRunScenario,
                         ::testing::Values(std::make_pair(1, kAcResultScore), std::make_pair(2, kAcResultTime)));

}  // namespace
