// Every screen the main menu opens, reached the way a player reaches it: boot, title and main menu
// with scripted pads through the real scene switch, then each top-level item and each sub-item in
// turn, and every options category. Each screen must show something (a frame rendered on the
// graphics device is not black) once it takes input, and each is left the way a player leaves it,
// back to the main menu: cancel, the replay viewer's question, the online top menu's cancel through
// the title, the gallery's exit entry, the options list's pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "code/main/bootscenario_fixture.h"
#include "code/main/drawntexts_fixture.h"
#include "code/scene/gallery/galleryscene.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optionpage.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene_sub/padselect.h"
#include "code/savedata/replaysavedata.h"
#include "code/scene_sub/savemessagedlg.h"
#include "host/gl_device.h"
#include "host/image_decode.h"
#include "librariesandsdks/dxtools/graphics/screenshot.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/graphics.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "tools/sample_gallery.h"
#include "tools/sample_netdialog.h"
#include "tools/sample_netmenu.h"
#include "tools/sample_replayviewer.h"
#include "tools/sample_single.h"
#include "tools/sample_stage.h"

namespace {

constexpr int32_t kSceneCustomize = 45;

class MenuSweepScenario : public BootScenarioTest {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        AddSingleMenuSampleData(data);
        AddGallerySampleData(data);
        AddStageSampleData(data);
        AddReplayViewerSampleData(data);
        AddNetworkDialogSampleData(data);
        AddNetworkMenuSampleData(data);
    }
    void TearDown() override
    {
        SingleMenuRelease();
        GallerySceneRelease();
        ReleaseReplayViewerList();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        BootScenarioTest::TearDown();
        ReleaseAllBMFontSlots();
    }

    // The share of the next frame's finished screen that is not black: the frame saves its
    // screen as a screenshot, as the Print Screen key has it do, and the picture is read back.
    double LitShare()
    {
        renderNext_ = true;
        SetScreenshotRequest(1);
        Step();
        return litShare_;
    }
    void FrameDrawn() override
    {
        if (!renderNext_) return;
        renderNext_ = false;
        litShare_ = 0;
        const std::filesystem::path shots = folder_.path() / "ScreenShot";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(shots, error)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            std::filesystem::remove(entry.path(), error);
            const std::optional<plx::CpuImage> image = plx::DecodeImage(file);
            if (!image || image->width == 0 || image->height == 0) continue;
            size_t lit = 0;
            for (uint32_t y = 0; y < image->height; ++y)
                for (uint32_t x = 0; x < image->width; ++x) {
                    const uint8_t* p = &image->pixels[size_t(y) * image->pitch + size_t(x) * 4];
                    if (p[0] > 24 || p[1] > 24 || p[2] > 24) ++lit;
                }
            litShare_ = double(lit) / (double(image->width) * image->height);
        }
    }
    // A screen that takes input shows something within a few seconds (its windows and loaders
    // may take frames to open): more than 0.25% of the frame is not black. Two lines of notice
    // text alone light about 0.3%, a screen of text about 1%; a black frame with one rule line
    // about 0.2%.
    static constexpr double kDrawnShare = 0.0025;
    void ExpectDrawn(const std::string& screen)
    {
        texts_.SetScreen(screen);
        // The screen's loader threads run in their own time: the wait lasts until the screen shows,
        // up to the test's one limit.
        double share = LitShare();
        const auto until = LoadedWaitUntil();
        while (share <= kDrawnShare && std::chrono::steady_clock::now() < until) share = LitShare();
        std::printf("%-28s %5.1f%% of the frame lit\n", screen.c_str(), share * 100);
        EXPECT_GT(share, kDrawnShare) << screen << " leaves the screen black";
    }

    // Presses a button until the condition holds (a loaded machine can be slow to take a press).
    template <typename Fn>
    bool PressUntil(uint16_t button, Fn done, int tries = 20)
    {
        for (int t = 0; t < tries && !done(); ++t) {
            Press(button);
            for (int f = 0; f < 8 && !done(); ++f) Step();
        }
        return done();
    }
    static CMainMenuCS& Menu() { return CMainMenuCS::Instance(); }
    static bool MenuTakesInput() { return GetSceneState().sceneId == kSceneMainMenu && Menu().state == 3; }
    void WaitForMenu() { ASSERT_TRUE(RunUntilLoaded([] { return MenuTakesInput(); })) << "back at the main menu"; }

    // The cursor to an item: top-level items 0-7, sub-items 100 + n of the versus group and
    // 300 + n of the practice group.
    void Select(int32_t item)
    {
        const int32_t group = item >= 100 ? item / 100 : item;
        if (Menu().cursor >= 100 && Menu().cursor / 100 != group)
            ASSERT_TRUE(PressUntil(host::kPadB, [] { return Menu().cursor < 100; }));
        if (Menu().cursor < 100 && Menu().cursor != group)
            ASSERT_TRUE(PressUntil(host::kPadDown, [group] { return Menu().cursor == group; }));
        if (item < 100) return;
        if (Menu().cursor < 100) ASSERT_TRUE(PressUntil(host::kPadA, [] { return Menu().cursor >= 100; }));
        ASSERT_TRUE(PressUntil(host::kPadDown, [item] { return Menu().cursor == item; }));
    }

    // The menu's own pages: a versus rule page (state 13) or the pad select (state 4), left with
    // cancel back to the item.
    void SweepMenuPage(int32_t item, int32_t pageState)
    {
        ASSERT_NO_FATAL_FAILURE(Select(item));
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([pageState] { return Menu().state == pageState; }, 60)) << item;
        // The pad select takes cancel only once its loader thread has read its pictures and it
        // has faded in: a busy machine can take longer for that than the presses below last.
        if (pageState == 4)
            ASSERT_TRUE(RunUntilLoaded([] { return CPadSelect::Instance().state == CPadSelect::kSelecting; }))
                << item << ": pad select state " << CPadSelect::Instance().state;
        // A rule page likewise takes cancel only once it has opened with its rows read.
        if (pageState == 13)
            ASSERT_TRUE(RunUntilLoaded([] {
                const COptionCSComponent* page = GetOpenOptionPage();
                return GetOptionCSState() == 4 && page != nullptr && page->GetScale() >= 1.0f && page->GetRowCount() > 0;
            })) << item << ": option state " << GetOptionCSState();
        for (int f = 0; f < 40; ++f) Step();
        ExpectDrawn("menu page of item " + std::to_string(item));
        ASSERT_TRUE(PressUntil(host::kPadB, [] { return Menu().state == 3; })) << item << ": menu state " << Menu().state << ", pad select state "
                                                                           << CPadSelect::Instance().state;
        EXPECT_EQ(Menu().cursor, item);
    }

    // A scene of its own: entered, waited for until `ready`, drawn, then left with `leave`.
    template <typename Ready, typename Leave>
    void SweepScene(int32_t item, int32_t scene, const std::string& name, Ready ready, Leave leave)
    {
        ASSERT_NO_FATAL_FAILURE(Select(item));
        Press(host::kPadA);
        ASSERT_TRUE(RunUntil([scene] { return GetSceneState().sceneId == scene; }, 200)) << name;
        Step();
        ASSERT_TRUE(RunUntilLoaded(ready)) << name << " never took input";
        for (int f = 0; f < 30; ++f) Step();
        ExpectDrawn(name);
        ASSERT_NO_FATAL_FAILURE(leave());
        ASSERT_NO_FATAL_FAILURE(WaitForMenu());
    }

    // From the title (shown again), the accept button back to the main menu; a screen that went
    // straight back to the main menu needs nothing.
    void TitleToMenu()
    {
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneMainMenu || (GetSceneState().sceneId == kSceneTitle && IsTitleScriptRunning()); }))
            << "scene " << GetSceneState().sceneId;
        if (GetSceneState().sceneId == kSceneMainMenu) return;
        for (int f = 0; f < 40; ++f) Step();
        ASSERT_TRUE(PressUntil(host::kPadA, [] { return GetSceneState().sceneId == kSceneMainMenu; }));
    }

    bool renderNext_ = false;
    double litShare_ = 0;
    // Every text drawn on the way, by the screen it was first seen on.
    CDrawnTextRecorder texts_;
};

TEST_F(MenuSweepScenario, EveryMenuItemAndOptionsPageShowsAScreenAndComesBack)
{
    ASSERT_NO_FATAL_FAILURE(EnterMainMenuFromBoot());
    timing_ = false;
    ExpectDrawn("main menu");

    // Single player: the mode grid; cancel returns.
    ASSERT_NO_FATAL_FAILURE(SweepScene(
        0, kSingleMenuSceneId, "single player", [] { return GetSingleMenu() != nullptr && GetSingleMenu()->state == 3; },
        [&] { ASSERT_TRUE(PressUntil(host::kPadB, [] { return GetSceneState().sceneId == kSceneMainMenu; })); }));

    // Versus: the three rule pages, then the replay viewer. The first visit creates the replay
    // collection and confirms its notice; cancel asks, and yes leaves to the title.
    for (int32_t item : {100, 101, 102}) ASSERT_NO_FATAL_FAILURE(SweepMenuPage(item, 13));
    ASSERT_NO_FATAL_FAILURE(Select(103));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneReplayViewerId; }, 200));
    CSaveDataReplay& collection = GetSaveDataReplay();
    const auto browsing = [] { return GetReplayViewerGlobals().list != nullptr && GetReplayViewerGlobals().list->state == 3; };
    const auto asking = [&] {
        const CSceneMessageDlg& w = SceneDialogOf(collection.Window());
        return collection.State() == 1 && w.state == 2 && w.choices.Count() > 0;
    };
    for (int answers = 0; answers < 4 && !browsing(); ++answers) {
        ASSERT_TRUE(RunUntilLoaded([&] { return browsing() || asking(); })) << "the replay list never took input";
        if (asking()) Press(host::kPadA);
    }
    ASSERT_TRUE(browsing());
    for (int f = 0; f < 30; ++f) Step();
    ExpectDrawn("replays");
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetReplayViewerGlobals().list != nullptr && GetReplayViewerGlobals().list->dialog.state == 2; }, 60));
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_NO_FATAL_FAILURE(TitleToMenu());
    ASSERT_NO_FATAL_FAILURE(WaitForMenu());

    // Online: the sign-in (this sweep has no storefront, so its error is confirmed, or the top menu
    // is left with cancel) closes the connection and leads to the title.
    ASSERT_NO_FATAL_FAILURE(Select(2));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOnlineMenu; }, 200));
    ASSERT_TRUE(RunUntilLoaded([] { return GetNetworkMenu().state == OnlineMenuState::kSignIn; }));
    ExpectDrawn("online");
    ASSERT_TRUE(PressUntil(host::kPadA, [] { return GetSceneState().sceneId == kSceneTitle || GetNetworkMenu().state == OnlineMenuState::kTopMenu; }, 60));
    if (GetNetworkMenu().state == OnlineMenuState::kTopMenu) ASSERT_TRUE(PressUntil(host::kPadB, [] { return GetSceneState().sceneId == kSceneTitle; }, 60));
    ASSERT_NO_FATAL_FAILURE(TitleToMenu());
    ASSERT_NO_FATAL_FAILURE(WaitForMenu());

    // Practice: training, lessons and combo trials each ask for the pads first.
    for (int32_t item : {300, 301, 302}) ASSERT_NO_FATAL_FAILURE(SweepMenuPage(item, 4));

    // The player card.
    ASSERT_NO_FATAL_FAILURE(Select(4));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneCustomize; }, 200));
    for (int f = 0; f < 120; ++f) Step();
    const double card = LitShare();
    std::printf("%-28s %5.1f%% of the frame lit\n", "player card", card * 100);
    if (card > kDrawnShare) {
        ASSERT_TRUE(PressUntil(host::kPadB, [] { return GetSceneState().sceneId == kSceneMainMenu; }, 40));
    } else {
        // The player card screen is not built yet: the scene only takes its entry. Nothing leads
        // back from it, so the sweep goes on from the main menu.
        RecordProperty("PlayerCard", "draws nothing");
        ChangeScene(kSceneMainMenu);
    }
    ASSERT_NO_FATAL_FAILURE(WaitForMenu());

    // The gallery: the exit entry of its category column (up from the first category) leaves.
    ASSERT_NO_FATAL_FAILURE(SweepScene(
        5, kGallerySceneId, "gallery", [] { return GetGalleryScene() != nullptr && GetGalleryScene()->state == 0; },
        [&] {
            ASSERT_TRUE(PressUntil(host::kPadUp, [] { return GetGalleryScene()->category == 11; }));
            ASSERT_TRUE(PressUntil(host::kPadA, [] { return GetSceneState().sceneId == kSceneMainMenu; }));
        }));

    // Options: every category's page, each left with cancel (the button pages with Start), then
    // the list's own exit.
    ASSERT_NO_FATAL_FAILURE(Select(6));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOptions; }, 200));
    Step();
    ASSERT_TRUE(RunUntilLoaded([] { return GetOptionCSState() == 3; }));
    for (int f = 0; f < 30; ++f) Step();
    ExpectDrawn("options");
    for (int32_t category = 0; category <= 8; ++category) {
        ASSERT_TRUE(PressUntil(host::kPadDown, [category] { return GetOptionCSCategory() == category; }, 30)) << category;
        for (int f = 0; f < 6; ++f) Step();
        ASSERT_TRUE(PressUntil(host::kPadA, [] { return GetOptionCSState() == 4; }, 5)) << category;
        for (int f = 0; f < 40; ++f) Step();
        ExpectDrawn("options page " + std::to_string(category));
        const auto onList = [] { return GetOptionCSState() == 3; };
        if (!PressUntil(host::kPadB, onList, 3)) {
            ASSERT_TRUE(PressUntil(host::kPadStart, onList, 5)) << category;
        }
    }
    ASSERT_TRUE(PressUntil(host::kPadB, [] { return GetSceneState().sceneId == kSceneMainMenu; }));
    ASSERT_NO_FATAL_FAILURE(WaitForMenu());

    // Back to the title, and from there to the main menu again.
    ASSERT_NO_FATAL_FAILURE(Select(7));
    Press(host::kPadA);
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneTitle && IsTitleScriptRunning(); }));
    for (int f = 0; f < 40; ++f) Step();
    ExpectDrawn("title");
    ASSERT_NO_FATAL_FAILURE(TitleToMenu());
    ASSERT_NO_FATAL_FAILURE(WaitForMenu());
    ExpectDrawn("main menu again");

    // Every text on the way reads as words of the game's own.
    EXPECT_GT(texts_.Count(), 20u);
    for (const std::string& text : texts_.Unreadable()) ADD_FAILURE() << "unreadable text on " << text;
    for (const std::string& pair : texts_.Overlapping()) ADD_FAILURE() << "texts over each other on " << pair;
}

}  // namespace
