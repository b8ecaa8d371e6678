// Game-data initialisation: every game-wide table and script set the screens and the battle need,
// loaded in one fixed order on the wake-up scene's loader thread once the window, the device and
// the application set-up exist. Each step reaches its subsystem through CGameDataServices, so the
// order can be checked with a recording stand-in; the few values this step sets itself (the DLC
// texts and the network boot text) live here.
#pragma once

#include <cstdint>
#include <memory>

class CWakeupResourceThread;

// The steps in the order InitGameData runs them.
enum class GameDataStep : int32_t {
    LoadExStringFile,
    ReleaseBattleScript,
    LoadBattleScript,
    RegisterBattleConstants,
    LoadVectorTable,
    LoadBattleInfo,
    LoadBoundEffTable,
    LoadBtlCharaTable,
    FreeStageList,
    LoadStageList,
    SetupBattleInfoEntries,
    SetupNameEntryChars,
    ResetSaveDataInitValue,
    AttachDefaultSaveRecord,
    RegisterTalkCallback,
    LoadAnnouncementAnimations,
    CancelAsyncSoundLoader,
    LoadMonitorTexture,
    LoadSystemWindowResources,
    LoadMenuDefinitions,
    LoadSystemSoundEffect,
    LoadNormalSeList,
    ReloadNormalSeList,
    ApplyBgmVolume,
    LoadArcadeTalkConfig,
    LoadTalkConfig,
    SelectArcadeTalkConfig,
    LoadNetworkMenuCsvFiles,
    LoadCommandDefinitions,
    LoadAllCourseDefinitions,
    LoadBgmList,
    ResetNetworkDialog,
    LoadNetworkDialogTables,
    LoadNetworkMessageCsv,
    LoadDlcTexts,
    LoadPlayerBoardResourceTables,
    LoadSaveLoadTexts,
    LoadReplaySaveTexts,
    LoadUtf8TextData,
    LoadOptionTexts,
    LoadOptionHelpTexts,
    LoadCustomizeLists,
    SetWordFilterCodePage,
    LoadBannedWords,
    LoadInputConvertTable,
    LoadBannedPhoneNumbers,
    NormalizeBannedWords,
    LoadGalleryLists,
    LoadAnnounceCharaList,
    LoadSystemMessages,
    LoadIpPlusDialogText,
    CountCourseItems,
    LoadPlayBonusTable,
    LoadEndingCgInfo,
    LoadTalkFontDrawInfo,
    LoadBootLogoList,
    LoadColorEditInfoFile,
    LoadSinglePlayRankText,
    LoadImageFontSets,
    LoadReplaceWordLists,
    LoadTalkEndingInfo,
    LoadNetworkBootText,
    // Steps of the out-of-line pieces only.
    ReloadCommandLists,
    LoadColorEditInfo,
    FreeColorEditInfoFile,
    ResetCustomColors,
    PointReplaceWordLists,
    ResetPcInfoSides,
    AttachRecordBlocks,
    ResetPlayerRecords,
    RestartPlayTimeStopwatch,
    ResetPlayTimers,
    TakeStoredPlayTimeBase,
    UseDefaultImageFontSet,
    // Steps of the language reload only.
    ReleaseNetworkTables,
    UnloadTalkConfigs,
    ReleaseOptionTexts,
    ReleaseMonitorTexture,
    ReloadSystemWindowResources,
    FreeMenuDefinitions,
    FreeCommandViewLists,
    ClearReplaceWordLists,
    SetupLanguageFonts,
    ApplyCharaDisplayNames,
    LoadStageDisplayNames,
};
const char* GameDataStepName(GameDataStep step);

// What InitGameData asks of the other subsystems. The default runs the real loaders.
class CGameDataServices {
public:
    virtual ~CGameDataServices() = default;
    // Runs one step; the result is the step's success.
    virtual bool Run(GameDataStep step) = 0;
    // Whether the battle script VM exists (the talk callback table goes into it).
    virtual bool BattleScriptExists() = 0;
    // Whether the scene teardown has begun (the tutorial selection is then left alone).
    virtual bool SceneTeardownBegun() = 0;
};

class CDefaultGameDataServices : public CGameDataServices {
public:
    bool Run(GameDataStep step) override;
    bool BattleScriptExists() override;
    bool SceneTeardownBegun() override;
};
CDefaultGameDataServices& GetDefaultGameDataServices();

// Returns 1; in tool mode nothing is loaded. Runs on a loader thread, nothing else on it meanwhile.
int32_t InitGameData();
int32_t InitGameData(CGameDataServices& services);

// The language reload scene (41) in two halves. On entry, on the game thread: the language-
// dependent tables, texts and pictures are released, and the fonts and the language folder follow
// the configured language. Then, on the scene's loader thread: every language-dependent table is
// read again, in the order the start-up reads them. Returns 1.
void LanguageReloadEnter();
void LanguageReloadEnter(CGameDataServices& services);
int32_t ReloadLanguageResources();
int32_t ReloadLanguageResources(CGameDataServices& services);

// The wake-up scene's loader with InitGameData as job 0, not started yet.
std::unique_ptr<CWakeupResourceThread> MakeWakeupResourceThread();

// One frame of the wake-up scene (2): the game data loads on the loader thread behind the loading
// animation; then the language-dependent data, the settings, the records and the system save data
// (its start-up dialogs), the command definitions; then the boot screens (10), or the language
// reload first when the configured language differs from the storefront's. Returns 1.
int32_t WakeupSceneFrame();
// 1 when the game data loaded, -1 when it did not (0 before).
[[nodiscard]] int32_t GetWakeupResult();
[[nodiscard]] bool IsWakeupFinished();
[[nodiscard]] bool IsWakeupDataReady();
// On a forced quit in the wake-up scene: waits for the loader and marks it joined. Returns 1.
int32_t JoinWakeupLoaderOnQuit();
[[nodiscard]] bool IsWakeupLoaderJoined();

// Out-of-line pieces of the same work: the script host alone (step 2) and the battle tables alone
// (steps 3 to 6).
void InitBattleScriptHost(CGameDataServices& services);
void InitBattleTables(CGameDataServices& services);
// After a language change: every character's command list and the colour-edit information are
// read again, the custom colours go back to the information file's defaults, the dialogs take
// their replace words from the global list and bitmap-font texts from the key-guide list.
void ReloadLanguageData(CGameDataServices& services);
// When the records are reset: both sides' play records get their side numbers, the record blocks
// are attached again, both side player records are reset, the play-time stopwatch restarts, the
// play timers are reset, the play time stored in the save data becomes the base the frame adds the
// stopwatch to, and inline images come from the default image-glyph set again.
void InitRecordsAndPlayTime(CGameDataServices& services);

// The DLC texts of "System/str_jp/DLC.csv": column 0 of rows 0-3; null for a missing row, an empty
// cell or a cell that starts with a line break.
constexpr int32_t kDlcTextCount = 4;
const char* GetDlcText(int32_t row);
// Reads the DLC file again (what the DLC step does); the previous buffer is freed first.
void LoadDlcTexts();

// The first cell of "grpdat/Network/csv/netowrk_boot_read.csv"; empty when the file cannot be read
// whole or has no first cell.
const char* GetNetworkBootText();
void LoadNetworkBootText();

// The customise list counts kept by the customisation step.
struct CustomizeListCounts {
    int32_t titles = 0;
    int32_t frames = 0;
    int32_t panels = 0;
    int32_t charas = 0;
    int32_t bases = 0;
    int32_t playerInfoItems = 0;
};

// Frees what the game data keeps until exit: DLC buffer, menu definitions, the system sound
// effect and the monitor texture.
void ReleaseGameData();
// Shut-down: the announcement animations and their data.
void FinalizeAnnouncementAnimations();
