// The system save data through the wake-up screen: the real scene switch runs the wake-up scene,
// which loads game data on its loader thread and then the system save image through the save and
// load flow, whose scene message dialog is answered with a scripted pad. Three starts in one data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "code/main/apprunstate.h"
#include "code/main/gamedata.h"
#include "code/savedata/replaysavedata.h"
#include "code/savedata/savedata.h"
#include "code/scene_sub/savemessagedlg.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/talk/talkconfig.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_savedata.h"
#include "tools/sampledata.h"

namespace {

using host::ControllerState;

class SystemLoadAtStart : public PadLayerTest {
protected:
    void SetUp() override
    {
        ClearToolMode();
        CSampleDataBuilder data(folder_.path().string());
        AddSaveDataSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
        folder_.Write("grpdat/Network/csv/netowrk_boot_read.csv", "Ready\r\n");
        fake->controllers[0] = ControllerState{};
        PadLayerTest::Start();
        SetSceneFrameFunction(2, &WakeupSceneFrame);
        InstallSaveMessageDialogs();
    }
    void TearDown() override
    {
        GetSaveDataSet().ReleaseAll();
        ReleaseGameData();
        ReleaseBattleScript();
        UnloadTalkMessageConfigs();
        GetSceneState() = SceneState{};
    }

    // One program start up to the boot screens. `presses` are pad buttons pressed one at a time
    // (each held for a frame, then let go) whenever a question window waits for input. The replay
    // collection's check that follows is answered yes (its windows counted in replayAnswers_).
    // Returns the message kinds the flow showed.
    std::vector<int> RunStart(std::vector<uint16_t> presses)
    {
        ResetSystemSaveData();  // what start-up does before anything is read
        GetSaveDataSet().ReleaseAll();
        GetSaveDataSet().AttachAll();
        ChangeScene(2);
        std::vector<int> kinds;
        bool held = false;
        bool replayUp = false;
        replayAnswers_ = 0;
        // The wake-up's loader and the save flow's reader run in their own time; the limit only
        // ends a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (GetSceneState().sceneId == 2 && std::chrono::steady_clock::now() < until) {
            const CSceneMessageDlg& window = GetSaveLoadWindow();
            const bool takingInput = window.state == 2 && window.playerMask != 0 && window.choices.Count() > 0;
            const CSceneMessageDlg& replay = SceneDialogOf(GetSaveDataReplay().Window());
            const bool replayAsks = GetSaveDataReplay().State() == 1 && replay.state == 2 && replay.playerMask != 0 &&
                                    replay.choices.Count() > 0;
            uint16_t buttons = 0;
            if (!held && IsSaveLoadBusy() && takingInput && !presses.empty()) {
                buttons = presses.front();
                presses.erase(presses.begin());
            } else if (!held && replayAsks) {
                // A question's cursor rests on "no": up first, then A.
                replayUp = replay.choices.Count() > 1 && !replayUp;
                buttons = replayUp ? host::kPadUp : host::kPadA;
                if (!replayUp) ++replayAnswers_;
            }
            held = buttons != 0;
            fake->controllers[0] = ControllerState{.buttons = buttons};
            Frame();
            SceneProc(1);
            if (IsSaveLoadBusy() && (kinds.empty() || kinds.back() != GetSaveLoadKind())) kinds.push_back(GetSaveLoadKind());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(GetSceneState().sceneId, 10) << "the start did not reach the boot screens";
        return kinds;
    }
    // Where the image lives (the save folder may carry the storefront user's id).
    static std::string ImagePath()
    {
        std::string path = GetSystemSaveFilePath();
        for (char& c : path) c = c == '\\' ? '/' : c;
        return path;
    }
    bool ImageExists() const { return folder_.Exists(ImagePath()); }

    TempDataFolder folder_;
    int replayAnswers_ = 0;
};

}  // namespace

TEST_F(SystemLoadAtStart, CreatedOnTheFirstStartLoadedOnTheNextAndKeptAsideWhenDamaged)
{
    // First start: the text of kind 9, then question 10; "yes" (up, then A) writes the image.
    std::vector<int> kinds = RunStart({host::kPadUp, host::kPadA});
    EXPECT_EQ(kinds, (std::vector<int>{9, 10, 2, 3}));
    ASSERT_TRUE(ImageExists());
    // The replay collection beside it was missing too: "create?" yes; its notice closes itself.
    EXPECT_EQ(replayAnswers_, 1);
    EXPECT_EQ(GetSaveDataReplay().DataPresent(), 1);
    std::string collection = GetSaveDataReplay().FilePath();
    for (char& c : collection) c = c == '\\' ? '/' : c;
    EXPECT_EQ(std::filesystem::file_size(folder_.path() / collection), kReplayCollectionSize);
    // The boot screen runs; closing the window hands the switch 0 and the program ends through
    // the quit scene in that frame.
    EXPECT_EQ(SceneProc(1), 1);
    EXPECT_EQ(SceneProc(0), 0);
    EXPECT_EQ(GetSceneState().sceneId, kSceneQuit);
    EXPECT_EQ(GetSceneState().entryParameter, kEntryQuit);
    EXPECT_EQ(std::filesystem::file_size(folder_.path() / ImagePath()), 514053u);

    // Second start: loaded without a question; what was saved is in memory again.
    GetSystemSaveData().CountG1(7);
    BeginSystemSave();
    while (IsSaveLoadBusy()) {
        UpdateSaveLoadDialog();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kinds = RunStart({});
    EXPECT_EQ(kinds, (std::vector<int>{9, 11, 12}));
    EXPECT_EQ(GetSystemSaveData().GetG1(7), 1u);
    EXPECT_EQ(replayAnswers_, 0) << "the replay collection in place asks nothing";

    // Third start: one bit flipped in the save buffer. The image is read and its pieces taken (the
    // check only reports -1); the file as it was is copied beside and stays in place. Started again
    // with the same file, it keeps that one copy and makes no further one.
    std::string image = folder_.Read(ImagePath());
    image[351969 + 1000] = char(image[351969 + 1000] ^ 0x01);
    folder_.Write(ImagePath(), image);
    for (int start = 0; start < 3; ++start) {
        kinds = RunStart({});
        EXPECT_EQ(kinds, (std::vector<int>{9, 11, 12}));
        EXPECT_EQ(GetSystemSaveData().GetG1(7), 1u);
        EXPECT_TRUE(GetSystemSettingData().IsAutoSaveOn());
        EXPECT_EQ(folder_.Read(ImagePath() + ".damaged"), image);
        EXPECT_EQ(folder_.Read(ImagePath()), image);
        EXPECT_FALSE(folder_.Exists(ImagePath() + ".damaged.1")) << "start " << start;
    }

    // Fourth start: a tag that is no save data tag cannot be read at all. The file is moved beside,
    // question 16 asks; "no" starts anew and question 14's "yes" turns automatic saving off. The
    // block files stay.
    image[2] = 'X';
    folder_.Write(ImagePath(), image);
    const std::string settingFile = folder_.Read("winsave/_save_gamesetting.dat");
    kinds = RunStart({host::kPadB, host::kPadUp, host::kPadA});
    EXPECT_EQ(kinds, (std::vector<int>{9, 11, 16, 14}));
    EXPECT_EQ(folder_.Read(ImagePath() + ".damaged.1"), image);
    EXPECT_FALSE(GetSystemSettingData().IsAutoSaveOn());
    EXPECT_EQ(GetSystemSaveData().GetG1(7), 0u);
    EXPECT_EQ(folder_.Read("winsave/_save_gamesetting.dat"), settingFile);
}

TEST_F(SystemLoadAtStart, DecliningBothQuestionsAsksAgainUntilTheDataIsCreated)
{
    // The cursor starts on "no": confirming at once declines creating, then declines turning
    // automatic saving off, which asks again from the file test. "Yes" then creates the image once.
    const std::vector<int> kinds = RunStart({host::kPadA, host::kPadA, host::kPadUp, host::kPadA});
    EXPECT_EQ(kinds, (std::vector<int>{9, 10, 14, 9, 10, 2, 3}));
    EXPECT_TRUE(ImageExists());
    EXPECT_TRUE(GetSystemSettingData().IsAutoSaveOn());

    // The next start finds it and asks nothing.
    EXPECT_EQ(RunStart({}), (std::vector<int>{9, 11, 12}));
}
