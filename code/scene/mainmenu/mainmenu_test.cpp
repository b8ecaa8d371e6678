// The main menu: its list widgets, the item table as written by hand, and the menu driven through
// its frame function with scripted pads.
#include "code/savedata/systemsavedata.h"
#include "code/playerresult/pointwallet.h"
#include "code/scene/mainmenu/mainmenu.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "code/scene/frontend/frontendtables.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/scene_sub/padselect.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/sysmessage.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/testing/systemsoundprobe.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "tools/fntbuilder.h"
#include "tools/sample_frontend.h"
#include "tools/sampledata.h"

namespace {

TEST(MenuListWidgets, ButtonSlidesAndFadesOverFiveFrames)
{
    struct Case {
        int32_t alpha, step, fade, state;
        int32_t endX, endAlpha;
    };
    const Case cases[] = {
        {0, 2, 1, 0, 110, 255},     // a sub-item row sliding in: 10 px, alpha 0 to 255
        {255, 2, 0, 0, 110, 255},   // a top-level row: no fade
        {255, 2, 1, 1, 90, 0},      // sliding out
        {255, -2, 1, 1, 110, 0},    // an arrow sliding out moves the other way
        {255, 2, 1, 2, 100, 255},   // settled: nothing moves
    };
    for (const Case& c : cases) {
        MenuListButton b;
        b.Init(100, 50, 0, 0, c.alpha, c.step, 25, c.fade);
        b.SetState(c.state);
        for (int frame = 1; frame <= 4; ++frame) {
            EXPECT_EQ(b.Step(), c.state == 2 ? 0 : frame);
        }
        EXPECT_EQ(b.Step(), 0);
        EXPECT_EQ(b.x, c.endX);
        EXPECT_EQ(b.alpha, c.endAlpha);
        EXPECT_EQ(b.state, 2);
        EXPECT_EQ(b.Step(), 0);
        EXPECT_EQ(b.x, c.endX) << "no step after the fifth";
    }
}

TEST(MenuListWidgets, CursorGlidesAndFades)
{
    MenuListCursor glide;
    glide.mode = 2;
    glide.SetPosition(406, 112);
    glide.GlideTo(406 + 41, 72);
    const int expectedX[] = {414, 422, 430, 438, 447};
    const int expectedY[] = {104, 96, 88, 80, 72};
    for (int frame = 0; frame < 5; ++frame) {
        glide.Update();
        EXPECT_EQ(glide.x, expectedX[frame]) << "frame " << frame + 1;
        EXPECT_EQ(glide.y, expectedY[frame]) << "frame " << frame + 1;
    }
    glide.Update();
    EXPECT_EQ(glide.x, 447);

    MenuListCursor fade;
    fade.mode = 1;
    fade.alpha = 0;
    fade.SetPosition(396, 112);
    fade.SetHome(396, 112);
    fade.Show();
    for (int frame = 0; frame < 5; ++frame) fade.Update();
    EXPECT_EQ(fade.alpha, 255);
    EXPECT_EQ(fade.x, 406);
    EXPECT_EQ(fade.fadeState, 2);
    fade.Hide();
    for (int frame = 0; frame < 5; ++frame) fade.Update();
    EXPECT_EQ(fade.alpha, 0);
    EXPECT_EQ(fade.x, 396) << "back home after fading out";
}

class MainMenuItemTable : public ::testing::Test {
protected:
    MainMenuItems Load(const std::string& text)
    {
        folder_.Write("items.csv", text);
        MainMenuItems items;
        EXPECT_TRUE(LoadMainMenuItems("items.csv", items));
        return items;
    }
    TempDataFolder folder_;
};

TEST_F(MainMenuItemTable, TopLevelAndSubItemsWithAClosingRow)
{
    const MainMenuItems items = Load(
        "text,id,image,voice\r\n"
        "Single,0,0,1\r\n"
        "Versus group,1,1,2\r\n"
        "Versus,100,2,3\r\n"
        "Versus CPU,101,3\r\n"
        "Replays,2,4,5\r\n"
        "Training group,3,5,6\r\n"
        "Training,300,6,7\r\n"
        "Closing,4,7,8\r\n"
        "\r\n");
    EXPECT_EQ(items.rowCount, 7);
    EXPECT_EQ(items.topCount, 4);
    EXPECT_EQ(items.subCount[1], 2);
    EXPECT_EQ(items.subCount[3], 1);
    EXPECT_EQ(items.subTotal, 3);
    EXPECT_EQ(items.FindRow(101), 3);
    EXPECT_EQ(items.FindRow(300), 6);
    EXPECT_EQ(items.FindRow(4), -1) << "the closing row is not reachable";
    EXPECT_EQ(items.rowVoice[3], -1) << "a missing voice cell";
    EXPECT_EQ(items.rowVoice[0], 1);
    EXPECT_EQ(items.itemText[4], "Replays");
    EXPECT_EQ(items.topImage[2], 4);
    EXPECT_EQ(items.subImage[1][1], 3);
}

TEST_F(MainMenuItemTable, FullTablesAndShortRowsStillCountTheirRows)
{
    std::string full = "header\r\n";
    for (int row = 0; row < 24; ++row) full += "Item," + std::to_string(row) + ",0\r\n";
    MainMenuItems items = Load(full);
    EXPECT_EQ(items.rowCount, 23);
    EXPECT_EQ(items.topCount, 23);
    EXPECT_EQ(items.FindRow(5), 5);

    items = Load("header\r\nA,0,0\r\nB,1,1\r\nC,2\r\nD,3,3\r\n");
    EXPECT_EQ(items.rowCount, 1) << "reading stops at the row without an image; B closes the table";
    EXPECT_EQ(items.FindRow(0), 0);
    EXPECT_EQ(items.FindRow(1), -1);
}

TEST_F(MainMenuItemTable, PlacementsOutsideTheSlotsAreNotShown)
{
    std::string text = "header\r\n";
    for (int p = 0; p < 15; ++p) text += "Item," + std::to_string(p) + ",0\r\n";
    text += "Far sub,605,0\r\nNear sub,600,0\r\nClosing,16,0\r\n";
    const MainMenuItems items = Load(text);
    EXPECT_EQ(items.rowShown[13], 1);
    EXPECT_EQ(items.rowShown[14], 0) << "position 14 lies past the 14 top-level slots";
    EXPECT_EQ(items.rowShown[15], 0) << "group 6 + index 5 lies past the 7 sub-item slots";
    EXPECT_EQ(items.rowShown[16], 1);
    EXPECT_EQ(items.subCount[6], 1);
    EXPECT_EQ(items.subRow[6][5], -1);

    MainMenuItems none;
    EXPECT_FALSE(LoadMainMenuItems("missing.csv", none));
    EXPECT_EQ(none.rowCount, 0);
    EXPECT_EQ(none.FindRow(0), -1);
}

class MainMenuScreen : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = host::ControllerState{};
        fake->controllers[0] = host::ControllerState{};
        Start();
        // Nothing unsaved and no points notice from an earlier test: the menu would save or show
        // the notice before it takes input.
        SetSystemDataChanged(0);
        PendingPoints() = 0;
        // Rows are actions; ids place them: the versus group at position 1, the practice group
        // at position 3.
        folder_.Write(kMainMenuItemTable,
                      "text,id,image,voice\r\n"
                      "Single,0,0\r\n"
                      "Versus group,1,1\r\n"
                      "Versus,100,2\r\n"
                      "Versus CPU,101,3\r\n"
                      "Watch,102,4\r\n"
                      "Replays,103,5\r\n"
                      "Online,2,6\r\n"
                      "Practice group,3,7\r\n"
                      "Training,300,8\r\n"
                      "Tutorial,301,9\r\n"
                      "Skill,302,10\r\n"
                      "Customise,4,11\r\n"
                      "Gallery,5,12\r\n"
                      "Options,6,13\r\n"
                      "Title,7,14\r\n"
                      "Debug,8,15\r\n"
                      "Survival,9,16\r\n"
                      "Time attack,10,17\r\n"
                      "Score attack,11,18\r\n"
                      "Silent,12,19\r\n"
                      "Closing,13,20\r\n");
        // The versus pages find their accept row by the fixed captions.
        folder_.Write(kOptionTextFile, "Reset\r\nBack\r\nAccept\r\n");
        LoadOptionTexts();
        GetSceneState() = SceneState{};
        CMainMenuCS::Instance().cursor = 0;
        GetScreenFade() = ScreenFade{};
    }
    void TearDown() override
    {
        ReleaseMainMenuScene();
        OptionCS_Finalize();
        ReleaseOptionTexts();
        ResetDrawList(nullptr);
        GetSceneState() = SceneState{};
        GetScreenFade() = ScreenFade{};
    }

    void Step(uint16_t buttons = 0)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        sounds_.NextFrame();
        MainMenuSceneFrame();
    }
    void Press(uint16_t button)
    {
        Step(button);
        Step();
    }
    // Entry and loading, until the menu takes input.
    void EnterAndWait()
    {
        GetSceneState().sceneId = kSceneMainMenu;
        GetSceneState().entryParameter = 1;
        Step();
        for (int i = 0; i < 3000 && CMainMenuCS::Instance().state != 3; ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_EQ(CMainMenuCS::Instance().state, 3);
        // The current item's row has settled.
        for (int i = 0; i < 5; ++i) Step();
    }
    // The direct-mode option page: waits for it to finish opening, then Start accepts it.
    void AcceptOptionPage()
    {
        for (int i = 0; i < 3000; ++i) {
            const COptionCSComponent* page = GetOpenOptionPage();
            if (GetOptionCSState() == 4 && page != nullptr && page->GetScale() >= 1.0f) break;
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        Press(host::kPadStart);
        for (int i = 0; i < 10 && CMainMenuCS::Instance().state == 13; ++i) Step();
    }
    void RunUntilLeft()
    {
        for (int i = 0; i < 30 && GetSceneState().sceneId == kSceneMainMenu; ++i) Step();
    }

    TempDataFolder folder_;
    SystemSoundProbe sounds_;
};

TEST_F(MainMenuScreen, CancelOnTheTopLevelShowsTheTitle)
{
    GetSceneState().titleEntryMode = 1;
    EnterAndWait();
    Step(host::kPadB);
    EXPECT_TRUE(sounds_.Played(143));
    EXPECT_EQ(CMainMenuCS::Instance().state, 5);
    RunUntilLeft();
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 0);
    EXPECT_FALSE(CMainMenuCS::Instance().work) << "the work is released once the decision is carried out";
}

TEST_F(MainMenuScreen, MovesWaitForTheRowToSettleAndSubmenusOpenAndClose)
{
    EnterAndWait();
    CMainMenuCS& menu = CMainMenuCS::Instance();
    Step(host::kPadDown);
    EXPECT_TRUE(sounds_.Played(150));
    EXPECT_EQ(menu.cursor, 1);
    // Two more presses while the new item's row still slides in: one move once it has settled.
    Step();
    Step(host::kPadDown);
    Step();
    Step(host::kPadDown);
    EXPECT_EQ(menu.cursor, 1);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(menu.cursor, 2);
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(menu.cursor, 2) << "only one queued move";

    // Up to the versus group, open it, move inside it with wrap-around, close it.
    Press(host::kPadUp);
    for (int i = 0; i < 6; ++i) Step();
    ASSERT_EQ(menu.cursor, 1);
    Step(host::kPadA);
    EXPECT_TRUE(sounds_.Played(156));
    EXPECT_EQ(menu.work->inSubmenu, 1);
    EXPECT_EQ(menu.cursor, 100);
    // The moving cursor marks the sub-item in focus, drawn opaque, and glides with the focus.
    const MenuListCursor& moving = menu.work->movingCursor;
    EXPECT_EQ(moving.alpha, 255);
    const int32_t firstY = moving.y;
    Press(host::kPadUp);
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(menu.cursor, 103) << "before the first sub-item comes the last";
    EXPECT_EQ(moving.y, firstY + 3 * 40);
    Press(host::kPadDown);
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(menu.cursor, 100);
    Step(host::kPadB);
    EXPECT_EQ(menu.work->inSubmenu, 0);
    EXPECT_EQ(menu.cursor, 1);

    // Leaving from a submenu brings the cursor back to its group's item.
    Step();
    Step(host::kPadA);
    Step();
    ASSERT_EQ(menu.cursor, 100);
    MainMenuRelease();
    EnterAndWait();
    EXPECT_EQ(menu.cursor, 1);
}

TEST_F(MainMenuScreen, DecidedRowsLeadToTheirScenes)
{
    struct Case {
        int32_t cursor;
        int32_t scene;
        int32_t entry;
    };
    const Case cases[] = {
        {0, 47, 1},                // single-player menu
        {103, 46, 1},              // replay viewer
        {2, kSceneOnlineMenu, 1},  // online menu
        {4, 45, 1},                // customise
        {5, 44, 1},                // gallery
        {6, kSceneOptions, 1},     // options
        {8, 31, 1},                // debug menu: side 0 | 1
    };
    for (const Case& c : cases) {
        CMainMenuCS::Instance().cursor = c.cursor % 100;
        EnterAndWait();
        if (c.cursor >= 100) {
            CMainMenuCS::Instance().cursor = c.cursor;
            CMainMenuCS::Instance().work->inSubmenu = 1;
        }
        Step(host::kPadA);
        EXPECT_TRUE(sounds_.Played(156)) << "cursor " << c.cursor;
        RunUntilLeft();
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << "cursor " << c.cursor;
        EXPECT_EQ(GetSceneState().entryParameter, c.entry) << "cursor " << c.cursor;
        GetSceneState() = SceneState{};
    }
}

TEST_F(MainMenuScreen, RowsAboveEighteenDoNothing)
{
    CMainMenuCS::Instance().cursor = 12;
    EnterAndWait();
    Step(host::kPadA);
    EXPECT_FALSE(sounds_.Played(156));
    EXPECT_EQ(CMainMenuCS::Instance().state, 3);
    EXPECT_EQ(CMainMenuCS::Instance().work->decided, 19);
}

TEST_F(MainMenuScreen, VersusWithOnePadPlaysTheComputerAndWatchStartsWithoutPadSelection)
{
    EnterAndWait();
    CMainMenuCS& menu = CMainMenuCS::Instance();
    // Start accepts the versus page; the pad selection then runs. Its outcome with only pad 0
    // joined: side 1 without a pad.
    menu.cursor = 100;
    menu.work->inSubmenu = 1;
    Step(host::kPadA);
    EXPECT_EQ(GetOpenOptionPageKind(), 10);
    AcceptOptionPage();
    EXPECT_EQ(menu.state, 4);
    CPadSelect::Instance().Close();
    CPadSelect::Instance().padOfSide[0] = 0;
    CPadSelect::Instance().padOfSide[1] = -1;
    menu.work->decided = kRowVersus;
    menu.state = 5;
    RunUntilLeft();
    EXPECT_EQ(GetBtlStatus().battleMode, 2);
    EXPECT_EQ(GetSceneState().sceneId, 24);

    GetSceneState() = SceneState{};
    CMainMenuCS::Instance().cursor = 1;
    // A single-player run on pad 1 whose side entry ended leaves player 0 without a pad; the watch
    // page gives player 0 the deciding pad 0 again, and player 1, the computer's, no pad.
    AssignPlayerPad(0, -1, 0);
    AssignPlayerPad(1, 1, 0);
    EnterAndWait();
    menu.cursor = 102;
    menu.work->inSubmenu = 1;
    Step(host::kPadA);
    EXPECT_EQ(GetOpenOptionPageKind(), 12);
    AcceptOptionPage();
    RunUntilLeft();
    EXPECT_EQ(GetCpuVsCpuMode().active, 1);
    EXPECT_EQ(GetSceneState().sceneId, 24);
    EXPECT_EQ(GetPlayerPad(0), 0);
    EXPECT_EQ(GetPlayerPad(1), -1);
    EXPECT_EQ(CPadJoinCheck::Instance().Mode(), 1) << "the watch looks at the players' pads";
    GetCpuVsCpuMode() = CpuVsCpuMode{};
    AssignPlayerPad(0, 0, 0);
    AssignPlayerPad(1, 1, 0);
}

// Each start through the pad selection gives the players' pad table what the selection chose: a
// side no pad chose plays with none, whatever an earlier mode left there.
TEST_F(MainMenuScreen, StartsGiveTheSidesThePadsTheSelectionChose)
{
    constexpr int32_t kSelect = 24;  // the character select
    struct Case {
        const char* name;
        int32_t cursor;
        int32_t pageKind;            // the settings page before the selection, 0 none
        std::array<int32_t, 4> chosen;  // each pad's side: -1 none, 0 left, 1 right
        int32_t scene;
        int32_t battleMode;
        std::array<int32_t, 2> pads;  // the players' pads afterwards
    };
    const Case cases[] = {
        {"training on the left", 300, 0, {0, -1, -1, -1}, kSelect, 3, {0, -1}},
        {"training on the right", 300, 0, {1, -1, -1, -1}, kSelect, 3, {-1, 0}},
        {"tutorial", 301, 0, {0, -1, -1, -1}, 40, 4, {0, -1}},
        {"skill training", 302, 0, {0, -1, -1, -1}, kSelect, 5, {0, -1}},
        {"survival", 9, 0, {0, -1, -1, -1}, kSelect, 0, {0, -1}},
        {"time attack", 10, 0, {0, -1, -1, -1}, kSelect, 0, {0, -1}},
        {"score attack", 11, 0, {0, -1, -1, -1}, kSelect, 0, {0, -1}},
        {"versus the computer", 101, 11, {0, -1, -1, -1}, kSelect, 2, {0, -1}},
        {"versus the computer, pad 2 on the right", 101, 11, {-1, -1, 1, -1}, kSelect, 2, {-1, 2}},
        {"versus of two players", 100, 10, {1, 0, -1, -1}, kSelect, 1, {1, 0}},
    };
    CMainMenuCS& menu = CMainMenuCS::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What an earlier mode left: both sides on the pads of their numbers.
        AssignPlayerPad(0, 0, 0);
        AssignPlayerPad(1, 1, 0);
        menu.cursor = c.cursor % 100;
        EnterAndWait();
        if (c.cursor >= 100) {
            menu.cursor = c.cursor;
            menu.work->inSubmenu = 1;
        }
        Step(host::kPadA);
        if (c.pageKind != 0) {
            ASSERT_EQ(GetOpenOptionPageKind(), c.pageKind);
            AcceptOptionPage();
        }
        ASSERT_EQ(menu.state, 4) << "the pad selection runs";
        // The selection closes with the pads on their sides.
        CPadSelect& select = CPadSelect::Instance();
        for (int32_t pad = 0; pad < 4; ++pad) {
            select.chosenSide[pad] = c.chosen[size_t(pad)];
            if (c.chosen[size_t(pad)] >= 0) select.lastDecidedSide = c.chosen[size_t(pad)];
        }
        select.state = CPadSelect::kClosingDone;
        select.frames = 7;
        RunUntilLeft();
        EXPECT_EQ(GetSceneState().sceneId, c.scene);
        EXPECT_EQ(GetBtlStatus().battleMode, c.battleMode);
        EXPECT_EQ(GetPlayerPad(0), c.pads[0]);
        EXPECT_EQ(GetPlayerPad(1), c.pads[1]);
        GetSceneState() = SceneState{};
    }
    AssignPlayerPad(0, 0, 0);
    AssignPlayerPad(1, 1, 0);
}

TEST_F(MainMenuScreen, GainedPointsAreAnnouncedBeforeTheListTakesInput)
{
    PendingPoints() = 1200;
    GetSceneState().sceneId = kSceneMainMenu;
    GetSceneState().entryParameter = 1;
    Step();
    for (int i = 0; i < 3000 && CMainMenuCS::Instance().state != 7; ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(CMainMenuCS::Instance().state, 7);
    EXPECT_STREQ(GetPointGainMessage(), "Gained 1,200.");
    EXPECT_EQ(PendingPoints(), 0);
    // Input goes to the notice, not to the list; confirming it closes it.
    SetSceneDlgInputReader([](CSceneDlgInput& input) { input.confirm = input.playerMask != 0 ? 1 : 0; });
    for (int i = 0; i < 200 && CMainMenuCS::Instance().state == 7; ++i) Step();
    SetSceneDlgInputReader(nullptr);
    EXPECT_EQ(CMainMenuCS::Instance().state, 3);
    EXPECT_EQ(CMainMenuCS::Instance().cursor, 0);
}

// The menu drawn on the GL device from the sample data: the background, the list rows in their
// places, the current group's sub-items beside them.
// No pad held from an earlier test: a held button would decide an item and fade the menu out.
class MainMenuDrawing : public PadLayerTest {};

TEST_F(MainMenuDrawing, SampleMenuShowsItsRowsInPlace)
{
    TempDataFolder folder;
    {
        CSampleDataBuilder data(folder.path().string());
        AddFrontEndSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    GlGraphics gl(1280, 720);
    ASSERT_TRUE(gl.ok());
    GetSceneState() = SceneState{};
    GetSceneState().sceneId = kSceneMainMenu;
    GetSceneState().entryParameter = 1;
    GetScreenFade() = ScreenFade{};
    // Nothing unsaved from an earlier test: the menu would save before it takes input.
    SetSystemDataChanged(0);
    // No points waiting from an earlier test: the menu would show their notice first.
    PendingPoints() = 0;
    CMainMenuCS& menu = CMainMenuCS::Instance();
    menu.cursor = 1;  // the versus group: its sub-items show
    for (int i = 0; i < 3000 && !(menu.work && menu.state == 3); ++i) {
        ResetDrawList(nullptr);
        MainMenuSceneFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(menu.state, 3);
    for (int i = 0; i < 10; ++i) {
        ResetDrawList(nullptr);
        MainMenuSceneFrame();
    }
    ResetDrawList(nullptr);
    ClearTarget(D3DCLEAR_TARGET, 0xFF404040);
    MainMenuSceneFrame();
    FlushDrawList(nullptr);
    std::vector<uint8_t> bgra;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(plx::ReadGlBackBuffer(GetD3DDevice(), bgra, width, height));
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = bgra.data() + (size_t(y) * width + x) * 4;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    // A row's label carries light words on its plate: row 0 (the plate at 130, 96) and the first
    // versus sub-item (slid in to 436, at 96 + 40).
    const auto lightPixels = [&](uint32_t left, uint32_t top) {
        int light = 0;
        for (uint32_t y = top + 4; y < top + 28; ++y)
            for (uint32_t x = left + 16; x < left + 200; ++x) light += (pixel(x, y) & 0xFF) > 0xC0u;
        return light;
    };
    const uint32_t nothing = pixel(1200, 40);
    EXPECT_GT(lightPixels(130, 96), 40) << "the first row's label";
    EXPECT_GT(lightPixels(436, 136), 40) << "the first versus sub-item's label";
    EXPECT_LT(nothing & 0xFF, 0x60u) << std::hex << nothing;
    if (const char* dump = std::getenv("ZV_DUMP_MENU")) {
        std::vector<uint32_t> argb(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) argb[size_t(y) * width + x] = 0xFF000000u | pixel(x, y);
        const std::vector<uint8_t> tga = WriteTga32(int(width), int(height), argb);
        std::FILE* out = std::fopen(dump, "wb");
        if (out != nullptr) {
            std::fwrite(tga.data(), 1, tga.size(), out);
            std::fclose(out);
        }
    }
    MainMenuRelease();
    ResetDrawList(nullptr);
    GetSceneState() = SceneState{};
    GetScreenFade() = ScreenFade{};
}

}  // namespace
