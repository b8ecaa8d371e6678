#include "platform/storefront/storefront.h"
#include "code/main/gamedata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/main/appconfig.h"
#include "code/main/apprunstate.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/system/startupwords.h"
#include "code/playerresult/customcolours.h"
#include "code/playerresult/playerresult.h"
#include "code/scene_sub/coloredit.h"
#include "code/scene_sub/savemessagedlg.h"
#include "librariesandsdks/gamelibrary/imagefontset.h"
#include "code/savedata/recordblocks.h"
#include "code/savedata/savedata.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "code/scene/frontend/wakeupthread.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sysgrpfont/languagetables.h"
#include "code/talk/talkconfig.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class CRecordingGameDataServices : public CGameDataServices {
public:
    bool Run(GameDataStep step) override
    {
        steps.emplace_back(GameDataStepName(step));
        return true;
    }
    bool BattleScriptExists() override { return scriptExists; }
    bool SceneTeardownBegun() override { return teardown; }

    std::vector<std::string> steps;
    bool scriptExists = true;
    bool teardown = false;
};

// The header declares the steps in the order InitGameData runs them, up to the network boot text.
std::vector<std::string> FullOrder()
{
    std::vector<std::string> steps;
    for (int32_t step = 0; step <= static_cast<int32_t>(GameDataStep::LoadNetworkBootText); ++step) {
        steps.emplace_back(GameDataStepName(static_cast<GameDataStep>(step)));
    }
    return steps;
}
const std::vector<std::string> kFullOrder = FullOrder();

std::vector<std::string> Without(std::vector<std::string> steps, const std::string& name)
{
    std::erase(steps, name);
    return steps;
}

class GameDataInit : public ::testing::Test {
protected:
    void SetUp() override { ClearToolMode(); }
    void TearDown() override
    {
        ClearToolMode();
        ReleaseGameData();
        FinalizeAnnouncementAnimations();
        ReleaseBattleScript();
        UnloadTalkMessageConfigs();
        GetSceneState() = SceneState{};
    }
};

}  // namespace

TEST_F(GameDataInit, RunsEveryStepInItsFixedOrder)
{
    struct Case {
        const char* name;
        bool scriptExists;
        bool teardown;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all", true, false, kFullOrder},
        {"no battle VM: no talk callback table", false, false, Without(kFullOrder, "RegisterTalkCallback")},
        {"teardown begun: tutorial selection kept", true, true, Without(kFullOrder, "CountCourseItems")},
    };
    for (const Case& c : cases) {
        CRecordingGameDataServices services;
        services.scriptExists = c.scriptExists;
        services.teardown = c.teardown;
        EXPECT_EQ(InitGameData(services), 1) << c.name;
        EXPECT_EQ(services.steps, c.expected) << c.name;
    }
}

TEST_F(GameDataInit, ToolModeLoadsNothingAndStillSucceeds)
{
    SetToolMode();
    CRecordingGameDataServices services;
    EXPECT_EQ(InitGameData(services), 1);
    EXPECT_TRUE(services.steps.empty());
}

TEST_F(GameDataInit, OutOfLinePiecesRunTheirStepsAlone)
{
    CRecordingGameDataServices host;
    InitBattleScriptHost(host);
    EXPECT_EQ(host.steps, (std::vector<std::string>{"ReleaseBattleScript", "LoadBattleScript", "RegisterBattleConstants"}));
    CRecordingGameDataServices tables;
    InitBattleTables(tables);
    EXPECT_EQ(tables.steps, std::vector<std::string>(kFullOrder.begin() + 4, kFullOrder.begin() + 14));
    CRecordingGameDataServices language;
    ReloadLanguageData(language);
    EXPECT_EQ(language.steps,
              (std::vector<std::string>{"ReloadCommandLists", "LoadColorEditInfo", "FreeColorEditInfoFile",
                                        "ResetCustomColors", "PointReplaceWordLists"}));
    CRecordingGameDataServices records;
    InitRecordsAndPlayTime(records);
    EXPECT_EQ(records.steps,
              (std::vector<std::string>{"ResetPcInfoSides", "AttachRecordBlocks", "ResetPlayerRecords",
                                        "RestartPlayTimeStopwatch", "ResetPlayTimers", "TakeStoredPlayTimeBase",
                                        "UseDefaultImageFontSet"}));
}

TEST_F(GameDataInit, LanguageReloadReleasesOnEntryThenReadsEveryLanguageTable)
{
    CRecordingGameDataServices enter;
    LanguageReloadEnter(enter);
    EXPECT_EQ(enter.steps,
              (std::vector<std::string>{"ReleaseNetworkTables", "UnloadTalkConfigs", "ReleaseOptionTexts",
                                        "ReleaseMonitorTexture", "ReloadSystemWindowResources", "FreeMenuDefinitions",
                                        "FreeCommandViewLists", "ClearReplaceWordLists", "SetupLanguageFonts"}));
    CRecordingGameDataServices reload;
    EXPECT_EQ(ReloadLanguageResources(reload), 1);
    EXPECT_EQ(reload.steps,
              (std::vector<std::string>{
                  "LoadNetworkMenuCsvFiles", "ResetNetworkDialog", "LoadNetworkDialogTables", "LoadNetworkMessageCsv",
                  "LoadDlcTexts", "LoadUtf8TextData", "LoadSystemMessages", "LoadIpPlusDialogText",
                  "LoadSaveLoadTexts", "LoadReplaySaveTexts", "LoadOptionTexts", "LoadOptionHelpTexts",
                  "LoadCustomizeLists", "LoadExStringFile", "ApplyCharaDisplayNames", "LoadStageDisplayNames",
                  "LoadArcadeTalkConfig", "LoadTalkConfig", "SelectArcadeTalkConfig", "ReleaseMonitorTexture",
                  "LoadMonitorTexture", "LoadSystemWindowResources", "FreeMenuDefinitions", "LoadMenuDefinitions",
                  "LoadCommandDefinitions", "LoadBgmList", "LoadTalkFontDrawInfo", "LoadEndingCgInfo",
                  "LoadBootLogoList", "LoadGalleryLists", "LoadAnnounceCharaList", "LoadReplaceWordLists"}));
}

TEST_F(GameDataInit, LanguageReloadReadsTheTablesOfTheDataFolderAgain)
{
    TempDataFolder folder;
    folder.Write("System/str_jp/DLC.csv", "first\r\n");
    folder.Write("BattleRes/talk/script/ArcadeTalkMessageConfig.ini", "[a]\r\n");
    folder.Write("System/str_jp/key_guide_replace_word.csv", "<K>,k\r\n");
    folder.Write("System/str_jp/global_replace_word.csv", "<A>,a\r\n");
    EXPECT_EQ(InitGameData(), 1);
    ASSERT_STREQ(GetDlcText(0), "first");

    folder.Write("System/str_jp/DLC.csv", "second\r\n");
    LanguageReloadEnter();
    EXPECT_EQ(GetCurrentTalkMessageConfig(), -1);
    EXPECT_EQ(GetKeyGuideReplaceWords().GetCount(), 0u);
    EXPECT_EQ(ReloadLanguageResources(), 1);
    EXPECT_STREQ(GetDlcText(0), "second");
    EXPECT_EQ(GetCurrentTalkMessageConfig(), FindTalkMessageConfig("BattleRes/talk/script/ArcadeTalkMessageConfig.ini"));
    EXPECT_EQ(GetKeyGuideReplaceWords().GetCount(), 1u);
    EXPECT_EQ(GetGlobalReplaceWords().GetCount(), 1u);
    ClearReplaceWordLists();
}

TEST_F(GameDataInit, OutOfLineStepsAreNotPartOfTheFullRun)
{
    CRecordingGameDataServices services;
    InitGameData(services);
    for (const char* step : {"ReloadCommandLists", "LoadColorEditInfo", "FreeColorEditInfoFile", "ResetCustomColors",
                             "PointReplaceWordLists", "ResetPcInfoSides", "AttachRecordBlocks", "ResetPlayerRecords",
                             "RestartPlayTimeStopwatch", "ResetPlayTimers", "TakeStoredPlayTimeBase",
                             "UseDefaultImageFontSet"}) {
        EXPECT_EQ(std::count(services.steps.begin(), services.steps.end(), step), 0) << step;
    }
}

TEST_F(GameDataInit, RecordsPieceTakesTheStoredPlayTimeAsTheFrameBase)
{
    TempDataFolder folder;
    CSaveData_PlayTime& saved = GetSaveDataPlayTime();
    for (const uint32_t seconds : {0u, 59u, 4000000000u}) {
        saved.record.totalPlaySeconds = seconds;
        InitRecordsAndPlayTime(GetDefaultGameDataServices());
        saved.record.totalPlaySeconds = 1;
        saved.StoreRunningTotal(0);  // the frame adds the stopwatch to the base taken at start
        EXPECT_EQ(saved.record.totalPlaySeconds, seconds);  // no sign wrap for large values
    }
    GetSaveDataSet().ReleaseAll();
    saved.ResetRecord();
}

TEST_F(GameDataInit, RecordsPieceResetsBothSidesAndRestartsThePlayTime)
{
    GetPcInfo(1) = BATTLE_PC_INFO{};
    GetPcInfo(1).tagWord = 7;
    CPlayerResult& second = GetSidePlayerResult(1);
    second.inUse = 1;
    second.setupCount = 9;
    second.block[100] = 0xAB;
    GetPlayTimeStopwatch().running = 0;
    UseImageFontSet(nullptr);

    InitRecordsAndPlayTime(GetDefaultGameDataServices());

    for (const int32_t side : {0, 1}) {
        const BATTLE_PC_INFO& info = GetPcInfo(side);
        EXPECT_EQ(info.side, side);
        EXPECT_EQ(info.acTraining.ownerSide, side);
        EXPECT_EQ(info.tagWord, -1);
        EXPECT_EQ(info.tagWord2, 0);
        const CPlayerResult& record = GetSidePlayerResult(side);
        const std::vector<int32_t> header{record.kind, record.ownerIndex, record.inUse, record.guest,
                                          record.setupCount, record.lastRatingChange, record.ratingChangeAux};
        EXPECT_EQ(header, (std::vector<int32_t>{0, side, 0, 1, 0, 0, 0}));
    }
    EXPECT_EQ(second.block[100], 0);
    EXPECT_EQ(GetPlayTimeStopwatch().running, 1);
    EXPECT_EQ(GetPlayTimeStopwatchSeconds(), 0);
    EXPECT_EQ(GetUsedImageFontSet(), &GetImageFontSet());
}

TEST_F(GameDataInit, LanguagePieceHandsOverReplaceWordsAndResetsCustomColours)
{
    TempDataFolder folder;
    folder.Write("grpdat/coloredit/coloreditinfo.txt",
                  "coloreditinfo <- { chara05_default = { color02 = [4, 3] }, chara63_default = { color00 = [6] } }");
    ASSERT_TRUE(LoadColorEditInfoFile());
    CReplaceWordListBase::Register(nullptr);
    SetSceneDialogReplaceWords(nullptr);
    ReloadLanguageData(GetDefaultGameDataServices());
    EXPECT_FALSE(GetColorEditInfo().HasFile());
    // The editor's records, which the system player record packs, start from the defaults.
    EXPECT_EQ(GetCustomColorRecords().At(5, 2)[0], 4);
    EXPECT_EQ(GetCustomColorRecords().At(5, 2)[1], 3);
    EXPECT_EQ(GetCustomColorRecords().DefaultAt(5, 2)[1], 3);
    EXPECT_EQ(GetCustomColorRecords().At(63, 0)[0], 0) << "the last character's base is cleared";
    EXPECT_EQ(GetCustomColorRecords().DefaultAt(63, 0)[0], 6) << "the cleared base keeps its default";
    EXPECT_EQ(GetReplaceWordList(), &GetKeyGuideReplaceWords());
    EXPECT_EQ(GetSceneDialogReplaceWords(), &GetGlobalReplaceWords());

    // A second reload finds no held file: the defaults read before stay.
    ReloadLanguageData(GetDefaultGameDataServices());
    EXPECT_EQ(GetCustomColorRecords().At(5, 2)[0], 4);
    CReplaceWordListBase::Register(nullptr);
    SetSceneDialogReplaceWords(nullptr);
}

TEST_F(GameDataInit, DlcTextsTakeColumnZeroOfTheFirstFourRows)
{
    struct Case {
        const char* name;
        const char* file;  // null: no file
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"two rows", "PackA,x\r\nPackB,y\r\n", {"PackA", "PackB", nullptr, nullptr}},
        {"empty cell and CR LF row", "PackA\r\n,z\r\n\r\nPackD\r\nPackE\r\n", {"PackA", nullptr, nullptr, "PackD"}},
        {"missing file", nullptr, {nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        TempDataFolder folder;
        if (c.file != nullptr) {
            folder.Write("System/str_jp/DLC.csv", c.file);
        }
        LoadDlcTexts();
        for (int32_t row = 0; row < kDlcTextCount; ++row) {
            const char* text = GetDlcText(row);
            if (c.expected[row] == nullptr) {
                EXPECT_EQ(text, nullptr) << c.name << " row " << row;
            } else {
                ASSERT_NE(text, nullptr) << c.name << " row " << row;
                EXPECT_STREQ(text, c.expected[row]) << c.name << " row " << row;
            }
        }
    }
    EXPECT_EQ(GetDlcText(-1), nullptr);
    EXPECT_EQ(GetDlcText(kDlcTextCount), nullptr);
}

TEST_F(GameDataInit, NetworkBootTextIsTheFirstCellOrEmpty)
{
    struct Case {
        const char* name;
        const char* file;
        std::string expected;
    };
    const std::string longCell(400, 'n');
    const Case cases[] = {
        {"first cell", "Connecting...,b\r\nsecond\r\n", "Connecting..."},
        {"no first cell", "", ""},
        {"empty first cell", ",b\r\n", ""},
        {"missing file", nullptr, ""},
        {"long cell is cut to the buffer", longCell.c_str(), std::string(255, 'n')},
    };
    for (const Case& c : cases) {
        TempDataFolder folder;
        if (c.file != nullptr) {
            folder.Write("grpdat/Network/csv/netowrk_boot_read.csv", c.file);
        }
        LoadNetworkBootText();
        EXPECT_EQ(std::string(GetNetworkBootText()), c.expected) << c.name;
    }
}

TEST_F(GameDataInit, MissingDataFilesLeaveTablesEmptyAndTheRunGoesOn)
{
    TempDataFolder folder;
    EXPECT_EQ(InitGameData(), 1);
    // The battle VM stays with its tables; the battle scripts are missing from its list.
    ASSERT_NE(GetBattleScriptVM(), nullptr);
    EXPECT_EQ(GetBattleScriptVM()->FindScript("BattleInit"), -1);
    EXPECT_EQ(GetDlcText(0), nullptr);
    EXPECT_STREQ(GetNetworkBootText(), "");
    EXPECT_EQ(GetKeyGuideReplaceWords().GetCount(), 0u);
}

TEST_F(GameDataInit, ScriptsAndTablesFromTheDataFolderAreLoaded)
{
    TempDataFolder folder;
    folder.Write("script/Battle_Init.txt", "InitDone <- 1;\n");
    folder.Write("script/Battle_Std.txt", "StdDone <- 1;\n");
    folder.Write("data/_combase.txt", "ComDone <- 1;\n");
    folder.Write("BattleRes/talk/script/ArcadeTalkMessageConfig.ini", "[a]\r\n");
    folder.Write("BattleRes/talk/script/TalkMessageConfig.ini", "[b]\r\n");
    folder.Write("System/str_jp/global_replace_word.csv", "<A>,a\r\n");
    EXPECT_EQ(InitGameData(), 1);
    CSquirrel* vm = GetBattleScriptVM();
    ASSERT_NE(vm, nullptr);
    EXPECT_FALSE(Sqrat::RootTable(vm->GetVM()).GetSlot("ComDone").IsNull());
    EXPECT_FALSE(Sqrat::RootTable(vm->GetVM()).GetSlot("TalkSqCallback").IsNull());
    // The arcade configuration is made current after both loaded.
    EXPECT_EQ(GetCurrentTalkMessageConfig(), FindTalkMessageConfig("BattleRes/talk/script/ArcadeTalkMessageConfig.ini"));
    EXPECT_NE(GetCurrentTalkMessageConfig(), -1);
    // Without the key-guide list the global list is not loaded either.
    EXPECT_EQ(GetGlobalReplaceWords().GetCount(), 0u);
}

TEST_F(GameDataInit, WakeupLoaderRunsTheInitialisationOnItsThread)
{
    TempDataFolder folder;
    folder.Write("grpdat/Network/csv/netowrk_boot_read.csv", "Booting\r\n");
    std::unique_ptr<CWakeupResourceThread> loader = MakeWakeupResourceThread();
    ASSERT_TRUE(loader->Start());
    EXPECT_FALSE(loader->Start());
    loader->Join();
    ASSERT_TRUE(loader->IsFinished());
    EXPECT_EQ(loader->GetResults(), std::vector<int32_t>{1});
    EXPECT_STREQ(GetNetworkBootText(), "Booting");
}

TEST_F(GameDataInit, WakeupSceneWaitsForItsLoaderThenGoesToTheBootScreens)
{
    TempDataFolder folder;
    folder.Write("grpdat/Network/csv/netowrk_boot_read.csv", "Ready\r\n");
    folder.Write("grpdat/coloredit/coloreditinfo.txt", "coloreditinfo <- { chara01_default = { color00 = [8] } }");
    GetPlayTimeStopwatch().running = 0;
    // The system save data is created on the way: its question is answered "yes".
    InstallSaveMessageDialogs();
    SetSceneDlgInputReader([](CSceneDlgInput& input) {
        static int frame = 0;
        if (input.playerMask == 0) return;
        if (frame++ % 2) input.confirm = 1;
        else input.direction = 8;
    });
    DeleteSteamAchievements();
    ChangeScene(2);
    // The loader runs in its own time: the frames go on until it is done, and give up only at
    // a limit that ends a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (GetSceneState().sceneId == 2 && std::chrono::steady_clock::now() < until) {
        WakeupSceneFrame();
        EXPECT_NE(GetSteamAchievements(), nullptr) << "made on the wake-up scene's first frame";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the game thread's frame sleep
    }
    EXPECT_EQ(GetSceneState().sceneId, 10);
    EXPECT_TRUE(IsWakeupLoaderJoined());
    EXPECT_STREQ(GetNetworkBootText(), "Ready");  // the tables are filled before the scene moves on
    // The hand-over sets up the custom colours and the records as the settings step does.
    EXPECT_EQ(GetCustomColorRecords().At(1, 0)[0], 8);
    EXPECT_FALSE(GetColorEditInfo().HasFile());
    EXPECT_EQ(GetPlayTimeStopwatch().running, 1);
    std::string image = GetSystemSaveFilePath();
    for (char& c : image) c = c == '\\' ? '/' : c;
    EXPECT_TRUE(folder.Exists(image));
    SetSceneDlgInputReader(nullptr);
    GetSaveDataSet().ReleaseAll();
    DeleteSteamAchievements();
}

TEST(GameDataTeardown, ShutDownsTeardownMarkReachesTheLoadersStep)
{
    // Shut-down marks teardown before it waits for the loader; the mark stays for the process.
    CSceneResourceThread::JoinTracked();
    EXPECT_TRUE(IsSceneTeardownBegun());
    EXPECT_TRUE(GetDefaultGameDataServices().SceneTeardownBegun());
}

// The hand-over of the wake-up scene, in tool mode (nothing is loaded, the steps run through):
// the boot screens when the configured language is the storefront's, else the language reload
// first; a stored start-up menu request becomes the pending request.
TEST(WakeupHandOver, LanguageDecidesBootOrReloadAndTheStartUpRequestIsPassedOn)
{
    SetToolMode();
    struct Case {
        int32_t language;
        int32_t startupRequest;
        int32_t scene, entry;
    };
    const int32_t storefront = LanguageIndexFromStorefront();
    const Case cases[] = {
        {storefront, 0, 10, 1},
        {storefront == 0 ? 1 : 0, 0, 41, 0x10001},
        {storefront, 3, 10, 1},
    };
    const int32_t configured = GetAppConfig().GetLanguage();
    for (const Case& c : cases) {
        GetAppConfig().SetLanguage(c.language);
        SetStartupMenuRequest(c.startupRequest);
        GetSceneState() = SceneState{};
        ChangeScene(2);
        // The wake-up's loader runs in its own time; the limit only ends a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (GetSceneState().sceneId == 2 && std::chrono::steady_clock::now() < until) {
            WakeupSceneFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << c.language;
        EXPECT_EQ(GetSceneState().entryParameter, c.entry) << c.language;
        EXPECT_EQ(GetSceneState().menuRequest, c.startupRequest);
        EXPECT_TRUE(IsWakeupFinished());
        EXPECT_EQ(GetWakeupResult(), 1);
    }
    GetAppConfig().SetLanguage(configured);
    SetStartupMenuRequest(0);
    GetSceneState() = SceneState{};
    ClearToolMode();
}

// The fonts' step sets the language the game runs in: what reads the current language follows the
// configured one from start-up on and after every language reload.
TEST_F(GameDataInit, TheLanguageFontsStepSetsTheCurrentLanguage)
{
    const int32_t configured = GetAppConfig().GetLanguage();
    const int32_t before = GetCurrentLanguage();
    for (const int32_t language : {5, 0}) {
        GetAppConfig().SetLanguage(language);
        GetDefaultGameDataServices().Run(GameDataStep::SetupLanguageFonts);
        EXPECT_EQ(GetCurrentLanguage(), language);
    }
    GetAppConfig().SetLanguage(configured);
    GetDefaultGameDataServices().Run(GameDataStep::SetupLanguageFonts);
    SetCurrentLanguage(before);
}
