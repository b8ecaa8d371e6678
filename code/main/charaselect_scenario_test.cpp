// The character select from the first frame, through the real scene switch and loaders, with
// scripted pads: boot, title, main menu, the versus page and the pad selection, then both sides
// pick, the stage panel decides and the versus screen is requested; a second run leaves through
// the exit dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "code/main/charaselect_scenario_fixture.h"
#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/cselanim.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/playerresult/playerresult.h"
#include "code/btlbg/jud6draw_stagelit.h"
#include "code/btlfunc/camera/battlelight.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/scene/optioncs/optionpage.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene/optioncs/padsetcs.h"
#include "code/scene/mainmenu/devmodelist.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/scene_sub/padselect.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/sqrat/sqrat.h"
#include "tools/sample_charaselect.h"
#include "tools/sample_bgselect.h"
#include "tools/sample_hud.h"
#include "code/btlfunc/colorbar/colorbar.h"

namespace {

using host::ControllerState;

// Notes where the side panels under the grid are drawn.
class PanelSink : public IPlateSink {
public:
    void Text(int32_t, int32_t x, int32_t y, int32_t align, const char* text, uint32_t, int32_t layer) override
    {
        texts.push_back({x, y, align, layer, text});
    }
    int32_t TextWidth(int32_t, const char* text) override { return int32_t(std::string(text).size()) * 10; }
    void Image(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t, int32_t, int32_t, int32_t, uint32_t,
               int32_t layer) override
    {
        (void)texture;  // no graphics device here: where the plate goes is what counts
        if (w == 388 && h == 112 && y == 484 && layer == 450) plates.push_back(x);
    }
    struct Line {
        int32_t x, y, align, layer;
        std::string text;
    };
    std::vector<Line> texts;
    std::vector<int32_t> plates;
};

TEST_F(CharaSelectScenario, VersusMirrorPickClashesToColourOneAndTheStageDecides)
{
    EnterVersusSelect();
    CSelSideState& left = GetCharaSelectSide(0);
    CSelSideState& right = GetCharaSelectSide(1);
    EXPECT_EQ(left.controller, 0);
    EXPECT_EQ(right.controller, 1);
    EXPECT_EQ(left.chara, 0) << "the sample fighter under both cursors";
    EXPECT_EQ(right.chara, 0);
    // Both sides take part: their selectors prepared guest records on the first frame, so neither
    // shows the select panel of a side without a record in use.
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(GetSidePlayerResult(side).inUse, 1) << side;
        EXPECT_EQ(GetSidePlayerResult(side).guest, 1) << side;
    }
    PanelSink panels;
    SetPlateSink(&panels);
    Step();
    SetPlateSink(nullptr);
    EXPECT_TRUE(panels.plates.empty());
    // The screen's pictures are named without their file extension; the sample data has each one.
    for (const char* picture :
         {"./grpdat/CSel/csel_win00", "./grpdat/CSel/csel_color_temp00", "./grpdat/sys_card/csel_sysplate00",
          "./grpdat/CSel/csel_slidebg00", "./grpdat/Customize/plate/fr_0000", "./grpdat/Network/rank_icon00",
          "grpdat/CSel/stage_thumb00",
          "grpdat/CSel/stage_ignore00"})
        EXPECT_EQ(ResolveImageFileName(picture, nullptr), 1) << picture;
    // The sample fighter's colour bars were read at game-data start.
    const CColourBarStore::Slot* bars = GetColourBarStore().GetColourBarSlot(0);
    ASSERT_NE(bars, nullptr);
    EXPECT_STREQ((*bars)[0].name, "Ember");
    EXPECT_EQ((*bars)[0].colours[1][0], 220);
    EXPECT_STREQ((*bars)[11].name, "Ink");

    // Left walks onto the random cell: the shown character changes every 8 frames; back again.
    PressOn(0, host::kPadRight);
    EXPECT_TRUE(CellAtCursorIsRandom(0));
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_GT(left.rouletteFrames, 8);
    PressOn(0, host::kPadLeft);
    EXPECT_FALSE(CellAtCursorIsRandom(0));
    EXPECT_EQ(left.rouletteFrames, 0);
    EXPECT_EQ(left.chara, 0);

    // Left decides the sample fighter, keeps colour 0 and goes on to ready.
    PressOn(0, host::kPadA);
    EXPECT_EQ(left.subState, 3);
    ASSERT_TRUE(RunUntil([&] { return GetCharaSelectWork().anim->Side(0).windowState == 3; }, 60));

    // Behind the colour window the sample fighter, loaded on the preview thread from the preview
    // folder with its palettes, fades in and is drawn on layer 456.
    CSelPreviewLoad& shown = GetCharaSelectWork().previews->Record(0);
    ASSERT_TRUE(RunUntilLoaded([&] {
        if (shown.loadState.load() != 0) return false;
        std::lock_guard guard(shown.lock);
        return shown.preview.halves[0].HasPatterns() && shown.preview.fadeInFrames > 8;
    }));
    EXPECT_EQ(GetCharaSelectWork().previewPair[0].poseRequest, 0) << "the decided pose was taken once shown";
    {
        std::lock_guard guard(shown.lock);
        CHARA_PREVIEW::Half& half = shown.preview.halves[0];
        EXPECT_EQ(half.chara, 0);
        EXPECT_GT(half.data.palette.GetCount(), 1) << "the preview folder's two palettes";
        EXPECT_EQ(shown.preview.color, 0);
        PreviewPlacement place;
        ASSERT_TRUE(PlacePreviewPair(shown.preview, 0, 170, place));
        EXPECT_EQ(place.colour, 0xFFFFFFFFu) << "fully faded in";
        PreviewDrawRecord record;
        record.x = 170;
        D3DXMATRIX world{};
        CJudraDrawRequest request;
        ASSERT_TRUE(BuildCharaSpriteRequest(half.data, half.player, record, half.player.pattern, 0, 0, world, request));
        EXPECT_EQ(request.layers[0], 456);
        EXPECT_EQ(DrawPreviewPair(shown.preview, 0, 170), 1);
        // The lit drawer ("CharacterQualityUp" on) draws through the stage lighting, which takes
        // up the lighting switch; the plain drawer leaves the lighting alone.
        const int32_t choice = GetPreviewDrawerChoice();
        StageLightingSwitch() = 1;
        for (const int32_t drawer : {1, 0}) {
            ClearStageLightMode();
            SetPreviewDrawerChoice(drawer);
            EXPECT_EQ(DrawPreviewPair(shown.preview, 0, 170), 1);
            EXPECT_EQ(GetStageLightMode(), drawer) << drawer;
        }
        StageLightingSwitch() = 0;
        ClearStageLightMode();
        SetPreviewDrawerChoice(choice);
    }
    // Another colour of the shown fighter rebuilds its palettes without a reload, and the fighter
    // stays on screen; back on colour 0 it is still shown.
    const int32_t loadsBefore = shown.loadCount;
    for (const uint16_t direction : {host::kPadRight, host::kPadLeft}) {
        PressOn(0, direction);
        for (int i = 0; i < 5; ++i) Step();
        ASSERT_EQ(shown.loadState.load(), 0);
        std::lock_guard guard(shown.lock);
        const int32_t expected = direction == host::kPadRight ? left.color : 0;
        EXPECT_EQ(left.color != 0, direction == host::kPadRight) << "right moves off colour 0, left comes back";
        EXPECT_EQ(shown.preview.color, expected);
        EXPECT_NE(shown.preview.shownFrames, 0) << "the fighter stays shown after a colour change";
        EXPECT_EQ(DrawPreviewPair(shown.preview, 0, 170), 1);
        EXPECT_EQ(shown.loadCount, loadsBefore) << "a colour change loads nothing";
    }
    // Offline the selection has no time limit: the clock stands.
    const float timeBefore = GetCharaSelectWork().timeLeft;
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(GetCharaSelectWork().timeLeft, timeBefore);
    EXPECT_EQ(GetCharaSelectWork().timeUp, 0);

    PressOn(0, host::kPadA);
    EXPECT_EQ(left.committed, 1);
    TakeControlType(0, 0);
    ASSERT_TRUE(RunUntil([&] { return left.subState == 7; }, 100));
    EXPECT_EQ(left.color, 0);

    // Right picks the same fighter with colour 0: the clash rule gives colour 1.
    PressOn(1, host::kPadA);
    ASSERT_EQ(right.subState, 3);
    for (int i = 0; i < 10; ++i) Step();
    PressOn(1, host::kPadA);
    EXPECT_EQ(right.color, 1);
    TakeControlType(1, 1);
    ASSERT_TRUE(RunUntil([&] { return GetCharaSelectWork().state == 4; }, 100)) << "the stage panel opens";

    const std::array<int32_t, 2> inUse{GetSidePlayerResult(0).inUse, GetSidePlayerResult(1).inUse};
    const std::array<uint32_t, 2> playPoints{GetSidePlayerResult(0).GetPlayPoints(), GetSidePlayerResult(1).GetPlayPoints()};
    // The side that finished last drives the panel; its decide ends the selection.
    EXPECT_EQ(GetCharaSelectWork().bgSelectController, 1);
    ASSERT_TRUE(RunUntil([] { return GetBgSelect().state == 3; }, 100));
    PressOn(1, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 400));
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_EQ(GetPlayerSelect(0).chara, 0);
    EXPECT_EQ(GetPlayerSelect(0).color, 0);
    EXPECT_EQ(GetPlayerSelect(1).chara, 0);
    EXPECT_EQ(GetPlayerSelect(1).color, 1);
    EXPECT_EQ(GetPlayerSelect(1).ownerSide, 1);
    EXPECT_EQ(GetCharaSelectWork().anim, nullptr) << "the screen was released";
    // A side playing with its own record earns the sample table's game-start (30) and versus-start
    // (10) bonuses and marks the character decision in its record.
    for (int32_t side = 0; side < 2; ++side) {
        const CPlayerResult& record = GetSidePlayerResult(side);
        if (inUse[size_t(side)] == 0) continue;
        EXPECT_EQ(record.GetPlayPoints(), playPoints[size_t(side)] + 40) << side;
        EXPECT_EQ(record.Word(record_block::kDecisionHistory), 123456u) << side;
    }
    EXPECT_EQ(inUse, (std::array<int32_t, 2>{1, 1})) << "both sides play with their guest records";
}

TEST_F(CharaSelectScenario, CancelOpensTheExitDialogAndAcceptingItShowsTheTitle)
{
    EnterVersusSelect();
    PressOn(0, host::kPadB);
    ASSERT_NE(GetCharaSelectWork().messageWindow, nullptr);
    ASSERT_TRUE(RunUntil([] {
        const CSceneMessageDlg* w = GetCharaSelectWork().messageWindow.get();
        return w != nullptr && w->state == 2;
    }, 100));
    // Up to ACCEPT, then decide.
    PressOn(0, host::kPadUp);
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 100));
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 1);
}

TEST_F(CharaSelectScenario, StartOpensThePadSettingsOverTheSelectionAndStartClosesThem)
{
    EnterVersusSelect();
    PressOn(1, host::kPadStart);
    ASSERT_TRUE(IsCharaSelectSettingsOpen());
    const float before = GetCharaSelectWork().timeLeft;
    // While the screen is open the sides take no input.
    ASSERT_TRUE(RunUntil([] { return GetCharaSelectWork().padSetScreen->state == 3; }, 500));
    PressOn(0, host::kPadRight);
    EXPECT_FALSE(CellAtCursorIsRandom(0));
    EXPECT_EQ(GetCharaSelectWork().timeLeft, before);
    // The button page closes when its player leaves it with Start.
    PressOn(1, host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return !IsCharaSelectSettingsOpen(); }, 100));
    PressOn(0, host::kPadRight);
    EXPECT_TRUE(CellAtCursorIsRandom(0)) << "the selection goes on";
}

TEST_F(CharaSelectScenario, TheKeyboardSettingsKeyOpensTheKeySettingsAndItsDecideKeyPicks)
{
    EnterVersusSelect();
    const uint8_t settingsKey = GetKeyboardBindingByte(0, 7);
    const uint8_t decideKey = GetKeyboardBindingByte(0, 5);
    ASSERT_NE(settingsKey, 0);
    ASSERT_NE(decideKey, 0);
    const auto tap = [&](uint8_t key) {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    };
    tap(settingsKey);
    ASSERT_TRUE(IsCharaSelectSettingsOpen());
    EXPECT_NE(GetCharaSelectWork().keyboardSetScreen, nullptr) << "the key page, not the pad page";
    EXPECT_EQ(GetCharaSelectWork().padSetScreen, nullptr);
    ASSERT_TRUE(RunUntil([] { return GetCharaSelectWork().keyboardSetScreen->state == 3; }, 500));
    // The key page closes when its player leaves it; the choice came from the keyboard until then.
    GetCharaSelectWork().keyboardSetScreen->finished = 1;
    Step();
    EXPECT_FALSE(IsCharaSelectSettingsOpen());
    EXPECT_EQ(GetCharaSelectWork().useKeyboardSetScreen, 0);
    // The decide key picks the character under the cursor.
    tap(decideKey);
    EXPECT_EQ(GetCharaSelectSide(0).subState, 3);
}

TEST_F(CharaSelectScenario, AgainstTheComputerOnePadPicksBothSides)
{
    EnterVersusSelect(true);
    CSelSideState& local = GetCharaSelectSide(0);
    CSelSideState& cpu = GetCharaSelectSide(1);
    EXPECT_EQ(cpu.controller, -1);
    PressOn(0, host::kPadA);
    for (int i = 0; i < 10; ++i) Step();
    PressOn(0, host::kPadA);
    // The control type: right shows the next one, decide takes it for the battle.
    ASSERT_TRUE(RunUntil([&] { return local.subState == 1; }, 100));
    Step();
    PressOn(0, host::kPadRight);
    EXPECT_EQ(GetCharaSelectWork().controlType[0].value, 1);
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([&] { return local.subState == 7; }, 100));
    // The same pad now walks the computer's cursor onto the random cell and decides there.
    ASSERT_TRUE(RunUntil([&] { return cpu.subState == 0 && cpu.controller == 0; }, 20));
    PressOn(0, host::kPadRight);
    EXPECT_TRUE(CellAtCursorIsRandom(1));
    PressOn(0, host::kPadA);
    EXPECT_EQ(cpu.chara, 0) << "the random cell draws the only fighter";
    for (int i = 0; i < 10; ++i) Step();
    PressOn(0, host::kPadA);
    EXPECT_EQ(cpu.color, 1) << "the mirror pick moves off colour 0";
    TakeControlType(0, 1);
    ASSERT_TRUE(RunUntil([] { return GetCharaSelectWork().state == 4; }, 100));
    ASSERT_TRUE(RunUntil([] { return GetBgSelect().state == 3; }, 100));
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 400));
    EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_EQ(SideControlType(0), 1) << "the chosen control type is kept for the side";
    EXPECT_EQ(GetPlayerSelect(1).control, 1) << "the computer plays side 1";
    EXPECT_EQ(GetPlayerSelect(1).color, 1);
}

// With one pad and nothing else, computer against computer asks for no second pad: the select
// screen takes input, and the pad leaves it through the exit dialog.
TEST_F(CharaSelectScenario, ComputerAgainstComputerWithOnePadAsksForNoSecondPadAndIsLeft)
{
    connectedPads_ = 1;
    ASSERT_NO_FATAL_FAILURE(EnterMainMenuFromBoot());
    for (int i = 0; i < 6; ++i) Step();
    Press(host::kPadDown);
    for (int i = 0; i < 6; ++i) Step();
    Press(host::kPadA);
    ASSERT_EQ(CMainMenuCS::Instance().cursor, 100);
    for (int down = 0; down < 2; ++down) {
        for (int i = 0; i < 6; ++i) Step();
        Press(host::kPadDown);
    }
    for (int i = 0; i < 6; ++i) Step();
    ASSERT_EQ(CMainMenuCS::Instance().cursor, 102) << "computer vs computer";
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForOpenRulesPage());
    Press(host::kPadStart);
    bool asked = false;
    ASSERT_TRUE(RunUntilLoaded([&] {
        asked = asked || CPadJoinCheck::Instance().Missing() != 0;
        return GetSceneState().sceneId == kSceneCharaSelectId && IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0;
    }));
    for (int i = 0; i < 30; ++i) {
        Step();
        asked = asked || CPadJoinCheck::Instance().Missing() != 0;
    }
    EXPECT_FALSE(asked) << "the join check asked for the second pad";
    PressOn(0, host::kPadB);
    ASSERT_TRUE(RunUntil([] {
        const CSceneMessageDlg* w = GetCharaSelectWork().messageWindow.get();
        return w != nullptr && w->state == 2;
    }, 100)) << "cancel opens the exit dialog";
    PressOn(0, host::kPadUp);
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneCharaSelectId; }, 100));
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
}

TEST_F(CharaSelectScenario, WatchThenBackToTheTitleLeavesAVersusOfTwoPlayersToThePlayers)
{
    EnterMainMenuFromBoot();
    CMainMenuCS& menu = CMainMenuCS::Instance();
    // Versus, its third item (watch), whose settings page is accepted with start.
    ASSERT_TRUE(PressUntil(host::kPadDown, [&] { return menu.cursor == 1; }));
    ASSERT_TRUE(PressUntil(host::kPadA, [&] { return menu.cursor == 100; }));
    for (int32_t item = 101; item <= 102; ++item)
        ASSERT_TRUE(PressUntil(host::kPadDown, [&] { return menu.cursor == item; }));
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForOpenRulesPage());
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneCharaSelectId; }));
    ASSERT_TRUE(RunUntilLoaded([] { return IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0; }));
    EXPECT_EQ(GetCvcSwitchRecord().on, 1) << "watching: the computer plays both sides";

    // Back out through the exit dialog: the title passes on to the main menu.
    PressOn(0, host::kPadB);
    ASSERT_TRUE(RunUntil([] {
        const CSceneMessageDlg* w = GetCharaSelectWork().messageWindow.get();
        return w != nullptr && w->state == 2;
    }, 100));
    PressOn(0, host::kPadUp);
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneTitle; }, 100));
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneMainMenu; }, 100));
    EXPECT_EQ(GetCpuVsCpuMode().active, 0) << "the title ends the watch mode";
    ASSERT_TRUE(RunUntilLoaded([] { return CMainMenuCS::Instance().state == 3; }));

    // Versus of two players: pad 0 on the left, pad 1 on the right.
    ASSERT_TRUE(PressUntil(host::kPadUp, [&] { return menu.cursor == 1; }));
    ASSERT_TRUE(PressUntil(host::kPadA, [&] { return menu.cursor == 100; }));
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(WaitForOpenRulesPage());
    Press(host::kPadStart);
    ASSERT_TRUE(RunUntilLoaded([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }));
    Step({host::kPadLeft, host::kPadRight});
    Step();
    Step({host::kPadA, 0});
    Step();
    Step({0, host::kPadA});
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneCharaSelectId; }));
    ASSERT_TRUE(RunUntilLoaded([] { return IsCharaSelectSelecting() && GetCharaSelectWork().ready != 0; }));
    EXPECT_EQ(GetBtlStatus().battleMode, 1);
    EXPECT_EQ(GetCvcSwitchRecord().on, 0) << "the players choose and play their own sides";
    EXPECT_EQ(GetCpuVsCpuMode().active, 0);
}

}  // namespace
