// Scene 21 through the scene switch with scripted pads: value ranges and steps, toggles, the
// damaged-word clamp, "Default", "Exit" (saves, then the title), cancel (no save) and the panel
// with a failing clock.
#include <gtest/gtest.h>

#include <string>

#include "code/savedata/savedata.h"
#include "code/scene/arcadeoption/arcadeoptionmenu.h"
#include "code/scene/frontend/frontendscenes.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

using host::ControllerState;

// Drives the real scene through a fake controller. Step runs one frame and Press runs two, with
// the button down and then released. The save files live in folder_, which is destroyed only after
// TearDown has released the save set.
class ArcadeOptionScreen : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = ControllerState{};
        Start();
        CSEff_ElementList* list = CSoundEffect_Manager::AddList(CSoundEffect_Manager::kSystemList);
        // The two effects the menu asks for; Played looks them up in this list.
        for (int n : {2, 152}) list->Set(n, std::make_unique<CSoundEffect_Element>());
        GetSaveDataSet().ReleaseAll();
        GetSaveDataSet().gameSetting.record.Reset();
        GetSaveDataSet().gameSettingEx.record.Reset();
        GetSaveDataSet().soundSetting.record.Reset();
        GetSaveDataSet().playTime.record.Reset();
        GetSaveDataSet().AttachAll();
        ClearSceneFrameFunctions();
        RegisterFrontEndScenes();
        SetArcadeClockReaderForTesting(nullptr);
        // The scene's entry branch runs in the Step that follows, so each test starts with the
        // cursor at 0 and the result cleared.
        ChangeScene(kArcadeOptionSceneId);
        Step();
    }
    void TearDown() override
    {
        GetSaveDataSet().ReleaseAll();
        CSoundEffect_Manager::RemoveList(CSoundEffect_Manager::kSystemList);
        ClearSceneFrameFunctions();
        // Puts the real clock back, so a reader installed by one test can't reach the next.
        SetArcadeClockReaderForTesting(nullptr);
        ResetDrawList(nullptr);
        GetSceneState() = SceneState{};
    }
    void Step(uint16_t buttons = 0)
    {
        fake->controllers[0] = ControllerState{.buttons = buttons};
        Frame();
        // Advanced before the scene runs, so a sound requested in this frame carries this stamp.
        GetSoundEffectManagerState().soundFrame = ++stamp_;
        SceneProc(1);
        ResetDrawList(nullptr);
    }
    void Press(uint16_t button)
    {
        Step(button);
        Step();
    }
    // Moves down only and wraps, so reaching the item just above takes 18 presses. The loop bound
    // allows one full round. A failed ASSERT here ends this helper, not the calling test.
    void MoveTo(const char* name)
    {
        for (int i = 0; i < kArcadeOptionItemCount && GetArcadeOptionItems()[GetArcadeOptionCursor()].name != std::string(name); ++i)
            Press(host::kPadDown);
        ASSERT_EQ(GetArcadeOptionItems()[GetArcadeOptionCursor()].name, std::string(name));
    }
    bool Played(int n) const
    {
        const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, n);
        // Accepts the last two frames because Press adds a release frame: a request stamped 9005
        // is checked when stamp_ is already 9006.
        return e != nullptr && e->requestFrame >= stamp_ - 1;
    }
    static GameSettingBlock& Game() { return GetSaveDataSet().gameSetting.record; }

    TempDataFolder folder_;
    int32_t stamp_ = 9000;
};

TEST_F(ArcadeOptionScreen, ItemsStepWithinTheirRangesAndToggle)
{
    EXPECT_EQ(GetSceneState().sceneId, kArcadeOptionSceneId);
    EXPECT_EQ(GetArcadeOptionCursor(), 0);
    // The y positions the steps give, from (48, 88).
    const int32_t ys[] = {88, 106, 124, 142, 160, 178, 202, 220, 238, 262, 280, 304, 322, 346, 370, 388, 412, 444, 472};
    int32_t y = 88;
    for (int32_t i = 0; i < kArcadeOptionItemCount; ++i) {
        if (i > 0) y += GetArcadeOptionItems()[i - 1].yStep;
        EXPECT_EQ(y, ys[i]) << GetArcadeOptionItems()[i].name;
    }
    // Confirms that the terminator sits right at the item count, which the cursor wrap depends on.
    EXPECT_EQ(GetArcadeOptionItems()[kArcadeOptionItemCount].name, nullptr);

    Press(host::kPadRight);
    EXPECT_EQ(Game().difficulty, 3u);
    // The default 2 has become 3, and the text is one higher than the stored value.
    EXPECT_STREQ(ArcadeOptionValueText(0), "4");
    EXPECT_TRUE(Played(152));

    MoveTo("WinCount");
    Game().winCount = 1;
    Press(host::kPadLeft);
    EXPECT_EQ(Game().winCount, 1u) << "left at the lowest value stays";

    MoveTo("SeVolume");
    EXPECT_TRUE(Played(2)) << "moving onto the effect volume plays the sample";
    // One step of 10 down from the default 80.
    Press(host::kPadLeft);
    EXPECT_EQ(GetSaveDataSet().soundSetting.record.channelVolumes[0], 70u);
    MoveTo("BgmVolume");
    Press(host::kPadLeft);
    EXPECT_EQ(GetSaveDataSet().soundSetting.record.bgmVolume, 99u) << "the music volume steps by 1";

    MoveTo("DemoSound");
    Press(host::kPadLeft);
    EXPECT_EQ(Game().demoSound, 0u);
    Press(host::kPadLeft);
    EXPECT_EQ(Game().demoSound, 1u) << "either direction toggles";

    MoveTo("AcTraining Start Time");
    // Nothing is pressed in the next frame: drawing the value text alone turns 0 into 4.
    GetSaveDataSet().gameSettingEx.record.trainingStartIndex = 0;
    Step();
    EXPECT_EQ(GetSaveDataSet().gameSettingEx.record.trainingStartIndex, 4u) << "index 0 shows as 4";
    EXPECT_STREQ(ArcadeOptionValueText(11), "600 sec.");

    MoveTo("Display AspectRatio");
    // 7 is the top of the range, so the step right must leave it there.
    Game().aspectRatio = 7;
    Press(host::kPadRight);
    EXPECT_STREQ(ArcadeOptionValueText(15), "DESKTOP");
    // A damaged word far out of range is shown and stepped from the nearest end.
    Game().aspectRatio = 200;
    EXPECT_STREQ(ArcadeOptionValueText(15), "DESKTOP");
    // The step starts from the clamped 7 and not from 200, hence 6.
    Press(host::kPadLeft);
    EXPECT_EQ(Game().aspectRatio, 6u);
    // Read as signed this is -1, so it clamps to 0, the first name, although it is huge as an
    // unsigned number.
    Game().timeSpeed = 0xFFFFFFFFu;
    EXPECT_STREQ(ArcadeOptionValueText(4), "Infinity");

    Press(host::kPadUp);
    Press(host::kPadDown);
    // Going down from "Display AspectRatio" passes "Exit" and wraps to the top, which exercises
    // the remainder.
    MoveTo("Difficulty");
}

TEST_F(ArcadeOptionScreen, DefaultClearsTheSecretMaskAndExitSavesThenTheTitle)
{
    Game().unlockedSecretMask = 0x12;
    Game().gameSpeed = 3;
    GetSaveDataSet().soundSetting.record.bgmVolume = 40;
    MoveTo("Default");
    Press(host::kPadA);
    EXPECT_EQ(Game().unlockedSecretMask, 0u);
    EXPECT_EQ(Game().gameSpeed, 0u);
    EXPECT_EQ(GetSaveDataSet().soundSetting.record.bgmVolume, 100u);
    EXPECT_EQ(GetSaveDataSet().soundSetting.record.channelVolumes[1], 80u);
    EXPECT_EQ(GetSceneState().sceneId, kArcadeOptionSceneId);

    MoveTo("Difficulty");  // down from "Default" wraps over "Exit" to the top
    Press(host::kPadRight);
    MoveTo("Exit");
    // A single frame and no release, so the scene state is checked right after the change, before
    // another frame runs.
    Step(host::kPadA);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 1);
    // A second save set reads the stored blocks back, so the check doesn't see the values held in
    // memory.
    CSaveDataSet stored;
    stored.AttachSettingBlocks();
    // "Default" already wrote 2, so a stored 3 can only come from the write on "Exit".
    EXPECT_EQ(stored.gameSetting.record.difficulty, 3u) << "Exit wrote the game-setting block";
    stored.ReleaseAll();
}

TEST_F(ArcadeOptionScreen, CancelLeavesWithoutSaving)
{
    // Difficulty isn't one of the two items that are written as soon as they change, so this edit
    // exists only in memory.
    Press(host::kPadRight);
    ASSERT_EQ(Game().difficulty, 3u);
    Step(host::kPadB);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    CSaveDataSet stored;
    stored.AttachSettingBlocks();
    EXPECT_EQ(stored.gameSetting.record.difficulty, 2u) << "nothing was written";
    stored.ReleaseAll();
    EXPECT_EQ(Game().difficulty, 3u) << "the value stays in effect in memory";
}

TEST_F(ArcadeOptionScreen, PanelLinesAndAFailingClock)
{
    PlayTimeBlock& play = GetSaveDataSet().playTime.record;
    // 11229 seconds in all, chosen to give a nonzero value in hours, minutes and seconds.
    play.totalPlaySeconds = 3 * 3600 + 7 * 60 + 9;
    play.playCount = 12;
    // The last value before the minutes carry.
    play.vsPlaySeconds = 59;
    EXPECT_EQ(ArcadeTimePanelLine(2), "TOTAL TIME    : 0003h 07m 09s");
    EXPECT_EQ(ArcadeTimePanelLine(3), "PLAY COUNT    : 12");
    EXPECT_EQ(ArcadeTimePanelLine(6), "PLAY VS TIME  : 0000h 00m 59s");
    // A lambda without captures converts to the plain function pointer the setter takes.
    SetArcadeClockReaderForTesting([](int32_t (&f)[6]) {
        f[0] = 2026, f[1] = 1, f[2] = 2, f[3] = 3, f[4] = 4, f[5] = 5;
        return 1;
    });
    EXPECT_EQ(ArcadeTimePanelLine(1), "SYSTEM TIME   : 2026/01/02 03:04:05");
    // A failing read shows its error line; the screen goes on.
    SetArcadeClockReaderForTesting([](int32_t (&)[6]) { return 0; });
    EXPECT_EQ(ArcadeTimePanelLine(1), "GetTime Error !!!");
    // Each frame draws the panel with the failing reader; the press afterwards shows that input
    // still works.
    for (int i = 0; i < 3; ++i) Step();
    Press(host::kPadRight);
    EXPECT_EQ(Game().difficulty, 3u);
}

}  // namespace
