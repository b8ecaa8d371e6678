/*
 * Runs the game's data loading as ordered lists of steps and drives the start-up scene that waits
 * for it. InitGameData, LanguageReloadEnter and ReloadLanguageResources each hand their lists to a
 * CGameDataServices, whose default version maps a step to the loader or release call behind it.
 * WakeupSceneFrame advances a state machine by one update per frame; slow jobs go to a worker
 * thread that is polled and then joined before its data is used. On a language change
 * LanguageReloadEnter has to run before ReloadLanguageResources, and ReloadLanguageData then
 * attaches the replace-word lists again. Texts, textures and buffers kept between runs live in one
 * unlocked static state until ReleaseGameData.
 */
#include "platform/storefront/steamsession.h"
#include "platform/storefront/storefront.h"
#include "code/main/gamedata.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlbg/stagelist.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/creditdisplay.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/main/apprunstate.h"
#include "code/main/winmain.h"
#include "code/panimanager/pani_frame.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/profiletables.h"
#include "code/scene_sub/playercard/boardresources.h"
#include "code/scene_sub/playercard/customizeitems.h"
#include "code/scene_sub/playercard/infoitems.h"
#include "code/scene_sub/playercard/titlewords.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/recordblocks.h"
#include "code/savedata/replaysavedata.h"
#include "code/savedata/savedata.h"
#include "code/main/appconfig.h"
#include "code/savedata/saveloadflow.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/frontend/bootlogo.h"
#include "code/scene/frontend/bootscene.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/sceneproc/system/startupwords.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/frontend/frontendtables.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/sceneproc/battle/commandlist.h"
#include "code/sceneproc/sound/menusample.h"
#include "code/sceneproc/sound/systemvoice.h"
#include "code/talk/talk.h"
#include "code/scene/frontend/wakeupthread.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/coloredit.h"
#include "code/scene_sub/commandtext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/sysmessage.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sqfunccpp/battlescript.h"
#include "code/sysgrpfont/languagetables.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkending.h"
#include "code/talk/talkscriptfile.h"
#include "code/toolfunc/csvrowlist.h"
#include "code/toolfunc/exstringlist.h"
#include "code/toolfunc/wordfilter.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/imagefontset.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/btlfunc/colorbar/colorbar.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "network/transport/requestworker.h"
#include "network/rollback/netplay.h"

namespace {

// Indexed by the numeric value of GameDataStep, so the order here has to match the enum exactly.
// The assertion below compares only the length: two swapped names would still compile and give
// wrong step names.
constexpr const char* kStepNames[] = {
    "LoadExStringFile", "ReleaseBattleScript", "LoadBattleScript", "RegisterBattleConstants",
    "LoadVectorTable", "LoadBattleInfo", "LoadBoundEffTable", "LoadBtlCharaTable", "FreeStageList",
    "LoadStageList", "SetupBattleInfoEntries", "SetupNameEntryChars", "ResetSaveDataInitValue",
    "AttachDefaultSaveRecord", "RegisterTalkCallback", "LoadAnnouncementAnimations",
    "CancelAsyncSoundLoader", "LoadMonitorTexture", "LoadSystemWindowResources", "LoadMenuDefinitions",
    "LoadSystemSoundEffect", "LoadNormalSeList", "ReloadNormalSeList", "ApplyBgmVolume",
    "LoadArcadeTalkConfig", "LoadTalkConfig", "SelectArcadeTalkConfig", "LoadNetworkMenuCsvFiles",
    "LoadCommandDefinitions", "LoadAllCourseDefinitions", "LoadBgmList", "ResetNetworkDialog",
    "LoadNetworkDialogTables", "LoadNetworkMessageCsv", "LoadDlcTexts", "LoadPlayerBoardResourceTables",
    "LoadSaveLoadTexts", "LoadReplaySaveTexts", "LoadUtf8TextData", "LoadOptionTexts",
    "LoadOptionHelpTexts", "LoadCustomizeLists", "SetWordFilterCodePage", "LoadBannedWords",
    "LoadInputConvertTable", "LoadBannedPhoneNumbers", "NormalizeBannedWords", "LoadGalleryLists",
    "LoadAnnounceCharaList", "LoadSystemMessages", "LoadIpPlusDialogText", "CountCourseItems",
    "LoadPlayBonusTable", "LoadEndingCgInfo", "LoadTalkFontDrawInfo", "LoadBootLogoList",
    "LoadColorEditInfoFile", "LoadSinglePlayRankText", "LoadImageFontSets", "LoadReplaceWordLists",
    "LoadTalkEndingInfo", "LoadNetworkBootText", "ReloadCommandLists", "LoadColorEditInfo",
    "FreeColorEditInfoFile", "ResetCustomColors", "PointReplaceWordLists", "ResetPcInfoSides",
    "AttachRecordBlocks", "ResetPlayerRecords", "RestartPlayTimeStopwatch", "ResetPlayTimers",
    "TakeStoredPlayTimeBase", "UseDefaultImageFontSet", "ReleaseNetworkTables", "UnloadTalkConfigs",
    "ReleaseOptionTexts", "ReleaseMonitorTexture", "ReloadSystemWindowResources", "FreeMenuDefinitions",
    "FreeCommandViewLists", "ClearReplaceWordLists", "SetupLanguageFonts", "ApplyCharaDisplayNames",
    "LoadStageDisplayNames",
};
// Holds as long as LoadStageDisplayNames is the last enumerator. A step added after it needs a
// name here and this line moved to the new last step, otherwise GameDataStepName returns an empty
// string for it.
static_assert(std::size(kStepNames) == static_cast<std::size_t>(GameDataStep::LoadStageDisplayNames) + 1);

constexpr const char* kArcadeTalkConfig = kArcadeTalkMessageConfigPath;
constexpr const char* kTalkConfig = "BattleRes/talk/script/TalkMessageConfig.ini";
constexpr const char* kDlcFile = "System/str_jp/DLC.csv";
constexpr const char* kNetworkBootFile = "grpdat/Network/csv/netowrk_boot_read.csv";
constexpr std::size_t kNetworkBootTextSize = 256;

// What the game data keeps between runs and until exit.
struct GameDataState {
    // Owns the bytes that dlcRows splits in place and that dlcTexts points into, so it has to
    // outlive both. LoadDlcTexts and ReleaseGameData drop the pointers first and the bytes last.
    std::optional<WholeFile> dlcFile;
    CCsvRowList dlcRows;
    std::array<const char*, kDlcTextCount> dlcTexts{};
    std::array<char, kNetworkBootTextSize> networkBootText{};
    D3DTEX_ST* monitorTexture = nullptr;
    // Kept apart from the pointer because a load that returned null still sets it. The next
    // release then still takes the command icon sheet back to null.
    bool monitorLoaded = false;
    char* pauseMenuIni = nullptr;
    char* trainingMenuIni = nullptr;
    CustomizeListCounts customizeCounts;
    int32_t modeValue = 0;
};
// Built on first use, which C++ makes thread-safe. Later access has no lock, so the loader thread
// and the main thread must not use it at the same time; the wake-up scene ensures this by joining
// the loader before it goes on.
GameDataState& State()
{
    static GameDataState state;
    return state;
}

// Runs the steps in the order written and drops each result, so a failed load does not stop the
// ones after it. Lists passed here may therefore depend on order but not on the success of an
// earlier step.
void Run(CGameDataServices& services, std::initializer_list<GameDataStep> steps)
{
    for (const GameDataStep step : steps) {
        services.Run(step);
    }
}

// Nulls both pointers after freeing, so that repeated calls do not hand over the same buffer
// twice. ReloadLanguageResources depends on this: it runs this step and then LoadMenuDefinitions,
// which frees again before loading. On the very first load both pointers are still null when they
// are passed on.
void FreeMenuDefinitions()
{
    GameDataState& state = State();
    FreeMenuIniBuffer(state.pauseMenuIni);
    FreeMenuIniBuffer(state.trainingMenuIni);
    state.pauseMenuIni = nullptr;
    state.trainingMenuIni = nullptr;
}

// Takes the icon sheet away before releasing the texture, so that the command icons are not left
// with a released one. Without a previous load it does nothing, which lets the language reload run
// it in both of its halves.
void ReleaseMonitorTexture()
{
    GameDataState& state = State();
    if (state.monitorLoaded) {
        SetCommandIconSheet(nullptr);
        ReleaseTexture(state.monitorTexture);
        state.monitorTexture = nullptr;
        state.monitorLoaded = false;
    }
}

void LoadAnnouncementAnimations()
{
    GetBtlAnnounce().LoadRoundData();
}

// Releases the previous texture first, so running the step again replaces the texture instead of
// leaking it. A failed load hands null to the icon sheet, and the step reports false.
void LoadMonitorTexture()
{
    ReleaseMonitorTexture();
    GameDataState& state = State();
    state.monitorTexture = LoadTextureFile("./grpdat/System/monitor");
    SetCommandIconSheet(state.monitorTexture);
    state.monitorLoaded = true;
}

// The announcement goes into the menu sample slot, which the sound page later reuses for its voice
// line.
void LoadSystemSoundEffect()
{
    LoadAnnounceSample();
}

// Stores each loader's return value as the length of its list. GetCustomizeListCounts returns a
// reference to the same record, so a language reload changes the numbers seen by anyone who kept
// that reference.
void LoadCustomizeLists()
{
    GameDataState& state = State();
    CustomizeListCounts& counts = state.customizeCounts;
    counts.titles = int32_t(LoadTitleWordTable());
    counts.frames = int32_t(LoadCustomizeFrameList());
    counts.panels = int32_t(LoadCustomizePanelList());
    counts.charas = int32_t(LoadCustomizeCharaList());
    counts.bases = int32_t(LoadCustomizeBaseList());
    counts.playerInfoItems = int32_t(LoadPlayerInfoItemTable());
    state.modeValue = 0;
}

}  // namespace

// An index past the table gives an empty string rather than null, so the result can be printed
// directly. A negative value turns into a very large size_t and is caught by the same test.
const char* GameDataStepName(GameDataStep step)
{
    const auto index = static_cast<std::size_t>(step);
    return index < std::size(kStepNames) ? kStepNames[index] : "";
}

// Maps each step to its work and reports whether it succeeded; steps whose calls give no usable
// result report true. A value outside the enum falls out of the switch and gives false. The lists
// in this code ignore the result, so a false here does not stop the loading.
bool CDefaultGameDataServices::Run(GameDataStep step)
{
    GameDataState& state = State();
    switch (step) {
    case GameDataStep::LoadExStringFile: return LoadExStringFile();
    case GameDataStep::ReleaseBattleScript: ReleaseBattleScript(); return true;
    case GameDataStep::LoadBattleScript: return LoadBattleScript();
    case GameDataStep::RegisterBattleConstants: RegisterBattleConstants(); return true;
    case GameDataStep::LoadVectorTable: return LoadVectorTable();
    case GameDataStep::LoadBattleInfo: return LoadBattleInfo();
    case GameDataStep::LoadBoundEffTable: return LoadBoundEffTable();
    case GameDataStep::LoadBtlCharaTable: {
        // The result is kept aside so that the colour bars and the HUD string source are set up
        // even when the table failed to load.
        const bool loaded = LoadBtlCharaTable();
        // The colour bars of the table's characters, and the system strings the battle HUD shows.
        LoadAllColourBars();
        // A function is stored rather than the strings themselves, so the lookup happens when the
        // HUD asks and follows a later change of the system strings.
        HudSystemStrings() = [](int32_t id) { return GetSysStringOrNull(id); };
        return loaded;
    }
    case GameDataStep::FreeStageList: FreeStageList(); return true;
    case GameDataStep::LoadStageList:
        SetStageRandomSelectNameSource([] { return GetSysString(76); });  // "RANDOMSELECT"
        return LoadStageList();
    case GameDataStep::SetupBattleInfoEntries: return SetupBattleInfoEntries() != 0;
    case GameDataStep::SetupNameEntryChars: SetupNameEntryChars(); return true;
    case GameDataStep::ResetSaveDataInitValue: ResetSaveDataInitValue(); return true;
    case GameDataStep::AttachDefaultSaveRecord: AttachDefaultSaveRecord(); return true;
    case GameDataStep::RegisterTalkCallback: return RegisterTalkSqCallback();
    case GameDataStep::LoadAnnouncementAnimations: LoadAnnouncementAnimations(); return true;
    case GameDataStep::CancelAsyncSoundLoader: GetSystemSoundLoader().Cancel(); return true;
    case GameDataStep::LoadMonitorTexture: LoadMonitorTexture(); return state.monitorTexture != nullptr;
    case GameDataStep::LoadSystemWindowResources: LoadSystemWindowResources(); return true;
    case GameDataStep::LoadMenuDefinitions:
        // Without this the assignments below would lose the old buffers when the step runs a
        // second time.
        FreeMenuDefinitions();
        state.pauseMenuIni = LoadPauseMenuIni();
        state.trainingMenuIni = LoadTrainingMenuIni();
        return state.pauseMenuIni != nullptr && state.trainingMenuIni != nullptr;
    // LoadAnnounceSample's own outcome is not used; success is read from the menu sample slot,
    // which must exist and hold a loaded sample.
    case GameDataStep::LoadSystemSoundEffect: LoadSystemSoundEffect(); return GetMenuSampleElement() != nullptr && GetMenuSampleElement()->IsLoaded();
    case GameDataStep::LoadNormalSeList: return LoadNormalSeListWithParams() == 1;
    case GameDataStep::ReloadNormalSeList: return ReloadSeList("normal_se") > 0;
    case GameDataStep::ApplyBgmVolume: ApplyBgmVolume(); return true;
    case GameDataStep::LoadArcadeTalkConfig: return LoadTalkMessageConfig(kArcadeTalkConfig);
    case GameDataStep::LoadTalkConfig: return LoadTalkMessageConfig(kTalkConfig);
    case GameDataStep::SelectArcadeTalkConfig: return SelectArcadeTalkMessageConfig();
    case GameDataStep::LoadNetworkMenuCsvFiles: return LoadNetworkMenuCsvFiles();
    case GameDataStep::LoadCommandDefinitions: return LoadCommandDefinitions();
    case GameDataStep::LoadAllCourseDefinitions: return ::LoadAllCourseDefinitions() == 1;
    case GameDataStep::LoadBgmList: return CBgSelect::LoadBgmList();
    case GameDataStep::ResetNetworkDialog: CloseNetworkDialog(); ResetNetworkDialogState(); return true;
    case GameDataStep::LoadNetworkDialogTables: {
        // Kept in a variable so that the key table is loaded even when this one fails. Writing
        // both calls in one && expression would skip the second load after a failure of the first.
        const bool table = LoadNetworkDialogTable();
        return LoadNetworkDialogKeyTable() && table;
    }
    case GameDataStep::LoadNetworkMessageCsv: return LoadNetworkMessageCsv();
    // The result looks at row 0 alone. A file whose first row is blank reports false although its
    // other rows are available through GetDlcText.
    case GameDataStep::LoadDlcTexts: LoadDlcTexts(); return GetDlcText(0) != nullptr;
    case GameDataStep::LoadPlayerBoardResourceTables: return LoadPlayerBoardResourceTables();
    case GameDataStep::LoadSaveLoadTexts: return LoadSaveLoadTexts();
    case GameDataStep::LoadReplaySaveTexts: return LoadReplaySaveTexts();
    case GameDataStep::LoadUtf8TextData: return GetUtf8TextData().data().Load();
    case GameDataStep::LoadOptionTexts: return LoadOptionTexts();
    case GameDataStep::LoadOptionHelpTexts: return LoadOptionHelpTexts();
    case GameDataStep::LoadCustomizeLists: LoadCustomizeLists(); return true;
    case GameDataStep::SetWordFilterCodePage: SetWordFilterCodePageType(0); return true;
    case GameDataStep::LoadBannedWords: return ::LoadBannedWords();
    case GameDataStep::LoadInputConvertTable: return ::LoadInputConvertTable();
    case GameDataStep::LoadBannedPhoneNumbers: return ::LoadBannedPhoneNumbers();
    case GameDataStep::NormalizeBannedWords: ::NormalizeBannedWords(); return true;
    case GameDataStep::LoadGalleryLists: return LoadGalleryLists();
    case GameDataStep::LoadAnnounceCharaList: return LoadAnnounceCharaList();
    case GameDataStep::LoadSystemMessages: return LoadSystemMessages();
    case GameDataStep::LoadIpPlusDialogText: return LoadIpPlusDialogText();
    case GameDataStep::CountCourseItems: ::CountCourseItems(); return true;
    case GameDataStep::LoadPlayBonusTable: return LoadPlayBonusTable();
    case GameDataStep::LoadEndingCgInfo: return LoadEndingCgInfo();
    case GameDataStep::LoadTalkFontDrawInfo: return LoadTalkFontDrawInfo();
    case GameDataStep::LoadBootLogoList: return LoadBootLogoTable();
    case GameDataStep::LoadColorEditInfoFile: return ::LoadColorEditInfoFile();
    case GameDataStep::LoadSinglePlayRankText: return LoadSinglePlayRankText();
    case GameDataStep::LoadImageFontSets: {
        // The shared font set is made current whether or not loading succeeded, so the result is
        // held back until that is done.
        const bool loaded = LoadImageFontSets();
        UseImageFontSet(&GetImageFontSet());
        return loaded;
    }
    case GameDataStep::LoadReplaceWordLists: return LoadReplaceWordLists();
    case GameDataStep::LoadTalkEndingInfo: return LoadTalkEndingInfo();
    case GameDataStep::LoadNetworkBootText: LoadNetworkBootText(); return GetNetworkBootText()[0] != '\0';
    case GameDataStep::ReloadCommandLists: return ::ReloadCommandLists();
    case GameDataStep::LoadColorEditInfo: ::LoadColorEditInfo(); return true;
    case GameDataStep::FreeColorEditInfoFile: ::FreeColorEditInfoFile(); return true;
    case GameDataStep::ResetCustomColors: ::ResetCustomColors(); return true;
    // Undoes what ClearReplaceWordLists does to the two users of the lists: the scene dialogs and
    // the key guide get their pointers back. It belongs after LoadReplaceWordLists, so that they
    // do not read lists that are still empty.
    case GameDataStep::PointReplaceWordLists:
        SetSceneDialogReplaceWords(&GetGlobalReplaceWords());
        CReplaceWordListBase::Register(&GetKeyGuideReplaceWords());
        return true;
    case GameDataStep::ResetPcInfoSides: InitPcInfoSides(); return true;
    case GameDataStep::AttachRecordBlocks: GetSaveDataSet().AttachRecordBlocks(); return true;
    case GameDataStep::ResetPlayerRecords: ResetSidePlayerRecords(); return true;
    case GameDataStep::RestartPlayTimeStopwatch: ::RestartPlayTimeStopwatch(); return true;
    case GameDataStep::ResetPlayTimers: ::ResetPlayTimers(); return true;
    case GameDataStep::TakeStoredPlayTimeBase:
        GetSaveDataPlayTime().TakeStartTotal();
        return true;
    case GameDataStep::UseDefaultImageFontSet: UseImageFontSet(&GetImageFontSet()); return true;
    case GameDataStep::ReleaseNetworkTables:
        ReleaseNetworkMenuCsvFiles();
        ClearNetworkMessageTable();
        ClearNetworkDialogKeyTable();
        ClearNetworkDialogTable();
        CloseNetworkDialog();
        return true;
    case GameDataStep::UnloadTalkConfigs: UnloadTalkMessageConfigs(); return true;
    case GameDataStep::ReleaseOptionTexts: ::ReleaseOptionTexts(); return true;
    case GameDataStep::ReleaseMonitorTexture: ::ReleaseMonitorTexture(); return true;
    // Releases before loading, unlike the LoadSystemWindowResources step, which only loads.
    case GameDataStep::ReloadSystemWindowResources:
        ReleaseSystemWindowResources();
        return LoadSystemWindowResources() != 0;
    case GameDataStep::FreeMenuDefinitions: ::FreeMenuDefinitions(); return true;
    case GameDataStep::FreeCommandViewLists: ::FreeCommandViewLists(); return true;
    case GameDataStep::ClearReplaceWordLists:
        // Nothing reads a replace-word list until the reload has put them back.
        ::ClearReplaceWordLists();
        SetSceneDialogReplaceWords(nullptr);
        CReplaceWordListBase::Register(nullptr);
        return true;
    case GameDataStep::SetupLanguageFonts: {
        const int32_t language = GetAppConfig().GetLanguage();
        // From here the game runs in the configured language: what reads the current language
        // (texts kept per language, language-dependent layouts) follows it.
        SetCurrentLanguage(language);
        // The search root is set even when the fonts failed, so the file loads that follow in
        // ReloadLanguageResources still use the configured language.
        const bool fonts = SetupBitmapFontsForLanguage(language);
        SetLanguageSearchRoot(language);
        return fonts;
    }
    case GameDataStep::ApplyCharaDisplayNames: return ApplyCharaTableDisplayNames();
    // Zero names still count as success; only a negative return is a failure.
    case GameDataStep::LoadStageDisplayNames: return ::LoadStageDisplayNames() >= 0;
    }
    return false;
}

// InitGameData asks this after its attempt to load the script, to decide whether there is a VM to
// register the talk callback with.
bool CDefaultGameDataServices::BattleScriptExists()
{
    return GetBattleScriptVM() != nullptr;
}

bool CDefaultGameDataServices::SceneTeardownBegun()
{
    // Shut-down marks teardown before it joins the loader, so a run still going then leaves the
    // tutorial selection alone.
    return IsSceneTeardownBegun();
}

CDefaultGameDataServices& GetDefaultGameDataServices()
{
    static CDefaultGameDataServices services;
    return services;
}

// InitGameData is overloaded, so the cast picks the version without parameters, which uses the
// default services. The caller owns the returned thread.
std::unique_ptr<CWakeupResourceThread> MakeWakeupResourceThread()
{
    return std::make_unique<CWakeupResourceThread>(std::vector<CWakeupResourceThread::Job>{
        static_cast<int32_t (*)()>(&InitGameData)});
}

namespace {
constexpr int32_t kWakeupScene = 2;
constexpr int32_t kNowLoadingLayer = 999;

// The wake-up scene's record: state (0 finished, 1 start, 2 loading game data, 6 applying
// settings, 7 start-up save dialog, 8 replay folder dialog, 9 system messages, 10 and 11 loading
// command definitions, 12 and 13 the system voice), frames since the last state change, whether
// the game data is ready, the hand-over mark and the loader's result.
struct WakeupScene {
    int32_t state = 0;
    int32_t frameCount = 0;
    int32_t dataReady = 0;
    int32_t finished = 0;
    // Stays 0 until state 2 is done with the loader, then becomes 1 or -1.
    int32_t result = 0;
    // Number of the job started last, as understood by WakeupJob: 0 game data, 1 system voice, 2
    // command definitions. State 11 reads it to decide whether the command lists have to be
    // rebuilt.
    int32_t job = 0;
};
WakeupScene g_wakeup;
// Kept after the join, because state 2 still asks the joined thread whether it finished.
std::unique_ptr<CWakeupResourceThread> g_wakeupLoader;
// Lies outside WakeupScene so that resetting the record on scene entry does not lose track of a
// thread from an earlier run.
bool g_wakeupLoaderJoined = false;

int32_t LoadCommandDefinitionsJob()
{
    return LoadCommandDefinitions() ? 1 : 0;
}

int32_t ApplySystemVoiceJob()
{
    ApplySystemVoiceSetting(1);  // the pick the wake-up drew
    return 1;
}

// An unknown number gives an empty job. The scene starts only 0, 1 and 2; a new job needs its case
// here before any state starts it.
CWakeupResourceThread::Job WakeupJob(int32_t job)
{
    switch (job) {
    case 0: return static_cast<int32_t (*)()>(&InitGameData);
    case 1: return &ApplySystemVoiceJob;
    case 2: return &LoadCommandDefinitionsJob;
    default: return nullptr;
    }
}

// Blocks until the worker is done. It is called repeatedly on the same thread object, for example
// at the end of state 2 and again when StartWakeupJob begins the next job, so Join has to accept
// being called twice. With no thread the joined mark keeps its value.
void JoinWakeupLoader()
{
    if (g_wakeupLoader != nullptr) {
        g_wakeupLoader->Join();
        g_wakeupLoaderJoined = true;
    }
}

// Every start of a job is preceded by a join; false when the thread cannot be started.
bool StartWakeupJob(int32_t job)
{
    JoinWakeupLoader();
    // Set before the start, so it names the job even when the thread could not be started. After a
    // failed start in state 10, state 11 therefore still rebuilds the command lists.
    g_wakeup.job = job;
    // Replacing the pointer destroys the previous thread object, which is why the join above comes
    // first.
    g_wakeupLoader = std::make_unique<CWakeupResourceThread>(std::vector<CWakeupResourceThread::Job>{WakeupJob(job)});
    g_wakeupLoaderJoined = false;
    return g_wakeupLoader->Start();
}

// Asks without waiting. The joined mark is tested too, so a thread that failed to start and was
// then joined does not hold the scene in a waiting state.
bool WakeupLoaderRunning()
{
    return g_wakeupLoader != nullptr && !g_wakeupLoaderJoined && !g_wakeupLoader->IsFinished();
}

// Restarts the frame count with the state. The update adds one before it looks at the state, so
// the first update in a new state sees 1.
void SetWakeupState(int32_t state)
{
    g_wakeup.state = state;
    g_wakeup.frameCount = 0;
}

// Makes at most one state change per call. The usual path is 1, 2, 6, 7, 8, 9, 10, 11 and then 0,
// with 12 and 13 in between when the system voice has to be loaded again. In tool mode state 6
// goes straight to 0. State 0 does nothing here; WakeupSceneFrame reacts to it.
void WakeupSceneUpdate()
{
    GetNowLoading().Update();
    ++g_wakeup.frameCount;
    switch (g_wakeup.state) {
    case 1:
        g_wakeup.dataReady = 0;
        if (StartWakeupJob(0)) {
            SetWakeupState(2);
        } else {
            // With no thread to wait for, the scene ends at once: WakeupSceneFrame reads state 0
            // after this update and hands over in the same frame, with dataReady still 0.
            JoinWakeupLoader();
            SetWakeupState(0);
        }
        // The game's achievements object: every unlock from here on reaches the storefront.
        CreateSteamAchievements();
        break;
    case 2:
        // Polls instead of joining, so the loading animation keeps moving while the worker runs.
        // The join below then has nothing left to wait for.
        if (WakeupLoaderRunning()) break;
        JoinWakeupLoader();
        if (g_wakeupLoader->IsFinished() || g_wakeup.dataReady != 0) {
            g_wakeup.dataReady = 1;
            // Runs on the main thread once the loader is joined, because it works on what
            // InitGameData loaded. In tool mode InitGameData returns before loading, so there is
            // nothing to rebuild.
            if (GetToolMode() == 0) ReloadLanguageData(GetDefaultGameDataServices());
            g_wakeup.result = 1;
        } else {
            g_wakeup.result = -1;
        }
        // Taken after a failure too; the scene goes on, and the failure can only be seen through
        // GetWakeupResult.
        SetWakeupState(6);
        break;
    case 6:
        if (GetToolMode() != 0) {
            SetWakeupState(0);
            break;
        }
        OptionCS_ApplySettings();
        // The system save data is loaded (or created) before the boot screens.
        BeginSystemLoad();
        SetWakeupState(7);
        InitRecordsAndPlayTime(GetDefaultGameDataServices());
        break;
    case 7:
        UpdateSaveLoadDialog();
        if (IsSaveLoadBusy()) break;
        // Applied a second time because the first call, in state 6, came before the system save
        // data was loaded.
        OptionCS_ApplySettings();
        // The replay collection beside the save data: a missing one is offered to be created; one
        // in place only shows the check's notice, which closes itself. Any pad answers.
        GetSaveDataReplay().BeginReplayDataCheck(0);
        SetWakeupState(8);
        break;
    case 8:
        UpdateReplaySaveDialog();
        // State 1 is the one that keeps the scene waiting. Any other value moves on, whatever the
        // outcome of the check was.
        if (GetSaveDataReplay().State() != 1) SetWakeupState(9);
        break;
    case 9:
        UpdateSystemMessageQueue();
        if (IsSystemMessageBusy() == 0) SetWakeupState(10);
        break;
    case 10:
        // A failed start does not end the scene. The join marks the thread as joined, so state 11
        // passes its wait at once and carries on.
        if (!StartWakeupJob(2)) JoinWakeupLoader();
        SetWakeupState(11);
        break;
    case 11:
        if (WakeupLoaderRunning()) break;
        JoinWakeupLoader();
        // Rebuilds the lists on the main thread, after the worker that loaded the definitions has
        // been joined.
        if (g_wakeup.job == 2) ReloadCommandLists();
        // The game data built the system sounds with the default voices; the chosen set (or this
        // start's random pick, drawn now that the menu characters are loaded) is loaded next when
        // it is another.
        PickRandomSystemVoice();
        SetWakeupState(SystemVoiceNeedsReload() ? 12 : 0);
        break;
    case 12:
        // Finishing is set first as the default. Only a voice job that really started replaces it
        // with 13, so a failed start or a set that no longer needs loading ends the scene.
        SetWakeupState(0);
        if (SystemVoiceNeedsReload()) {
            if (StartWakeupJob(1)) SetWakeupState(13);
            else JoinWakeupLoader();
        }
        break;
    case 13:
        if (WakeupLoaderRunning()) break;
        // The set now loaded is the one the rules record.
        SelectSystemVoiceEntry();
        JoinWakeupLoader();
        SetWakeupState(0);
        break;
    default: break;
    }
}

// The hand-over: the boot screens, or first the language reload when the configured language
// differs from the storefront's.
void LeaveWakeup()
{
    JoinWakeupLoader();
    g_wakeup.finished = 1;
    SceneState& scene = GetSceneState();
    if (GetAppConfig().GetLanguage() == LanguageIndexFromStorefront()) {
        SetBootMovieRequest();
        scene.sceneId = kBootSceneId;
        // Nonzero marks the first frame of a scene, the way WakeupSceneFrame reads it below.
        scene.entryParameter = 1;
    } else {
        CSceneControl::RequestLanguageReload(1);
    }
    // The menu the player asked to start in becomes the pending request the boot and title act on;
    // a player who starts inside a storefront lobby is taken there by the lobby, not the request.
    if (GetStartupMenuRequest() != 0 && !GetSteamSessionManager().IsInLobby()) scene.menuRequest = GetStartupMenuRequest();
}
}  // namespace

// Runs one frame: sets the scene up on entry, updates, draws, and hands over once the state is 0.
// A nonzero entryParameter marks the entry and is cleared here, so the set-up happens once per
// entry. The return value is 1 in all cases.
int32_t WakeupSceneFrame()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) {
        g_wakeup = WakeupScene{};
        // A fresh record has state 0, which means finished, so the start state has to be set
        // explicitly or the scene would hand over in its first frame.
        g_wakeup.state = 1;
        // Waits for a job left from an earlier run of this scene before a new one begins.
        JoinWakeupLoader();
        // The loading animation shows at full strength at once.
        GetNowLoading().Restart(kNowLoadingLayer, 1);
        GetNowLoading().frameCounter = 999;
        scene.entryParameter = 0;
    }
    // No credit lines over the start-up.
    GetAppCredit().SetDisplayMode(kCreditLinesHidden);
    WakeupSceneUpdate();
    // Read after the update, so the drawing and the hand-over below follow the state just entered
    // rather than the one this frame began with.
    const int32_t state = g_wakeup.state;
    if (state == 7) DrawSaveLoadDialog();
    if (state == 8) DrawReplaySaveDialog(kNowLoadingLayer);
    if (state == 9) DrawSystemMessage();
    // The dialog states and the finished state get an opaque black 1280 by 720 fill; the remaining
    // states show the loading animation.
    if (state == 0 || state == 7 || state == 8 || state == 9) {
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF000000, 0, true);
    } else {
        GetNowLoading().Draw();
    }
    if (state == 0) LeaveWakeup();
    return 1;
}

// Gives 0 while loading, 1 when the game data loader finished and -1 when it did not. It also
// stays 0 when the loader could not be started, and goes back to 0 when the scene is entered
// again.
[[nodiscard]] int32_t GetWakeupResult()
{
    return g_wakeup.result;
}

// Becomes true at the hand-over, long after IsWakeupDataReady, which turns true as soon as the
// game data loader is joined.
[[nodiscard]] bool IsWakeupFinished()
{
    return g_wakeup.finished != 0;
}

[[nodiscard]] bool IsWakeupDataReady()
{
    return g_wakeup.dataReady != 0;
}

// Waits for the worker and destroys it, so that it does not outlive the data it writes to. The
// scene test is enough because LeaveWakeup has already joined the loader when another scene
// follows.
int32_t JoinWakeupLoaderOnQuit()
{
    if (GetSceneState().sceneId == kWakeupScene && g_wakeupLoader != nullptr) {
        g_wakeupLoader->Join();
        g_wakeupLoader.reset();
        g_wakeupLoaderJoined = true;
    }
    return 1;
}

// False does not mean that a job is running: it is also false before any thread has been joined.
bool IsWakeupLoaderJoined()
{
    return g_wakeupLoaderJoined;
}

// The order matters: the old script goes first, and the constants need the newly loaded one to be
// registered in.
void InitBattleScriptHost(CGameDataServices& services)
{
    Run(services, {GameDataStep::ReleaseBattleScript, GameDataStep::LoadBattleScript,
                   GameDataStep::RegisterBattleConstants});
}

// FreeStageList comes right before LoadStageList, so that running the tables again replaces the
// stage list instead of adding to it.
void InitBattleTables(CGameDataServices& services)
{
    Run(services, {GameDataStep::LoadVectorTable, GameDataStep::LoadBattleInfo, GameDataStep::LoadBoundEffTable,
                   GameDataStep::LoadBtlCharaTable, GameDataStep::FreeStageList, GameDataStep::LoadStageList,
                   GameDataStep::SetupBattleInfoEntries, GameDataStep::SetupNameEntryChars,
                   GameDataStep::ResetSaveDataInitValue, GameDataStep::AttachDefaultSaveRecord});
}

// Second stage of loading, run on the main thread after InitGameData. LoadColorEditInfo has to
// come before FreeColorEditInfoFile, which gives up the file that InitGameData loaded. The
// replace-word lists are attached last.
void ReloadLanguageData(CGameDataServices& services)
{
    Run(services, {GameDataStep::ReloadCommandLists, GameDataStep::LoadColorEditInfo,
                   GameDataStep::FreeColorEditInfoFile, GameDataStep::ResetCustomColors,
                   GameDataStep::PointReplaceWordLists});
}

// The stopwatch and the timers are restarted before the stored play time is taken as the base, so
// that the new session counts on from that total.
void InitRecordsAndPlayTime(CGameDataServices& services)
{
    Run(services, {GameDataStep::ResetPcInfoSides, GameDataStep::AttachRecordBlocks,
                   GameDataStep::ResetPlayerRecords, GameDataStep::RestartPlayTimeStopwatch,
                   GameDataStep::ResetPlayTimers, GameDataStep::TakeStoredPlayTimeBase,
                   GameDataStep::UseDefaultImageFontSet});
}

int32_t InitGameData()
{
    return InitGameData(GetDefaultGameDataServices());
}

// Loads everything a start needs, usually on the worker thread. It returns 1 in every case, in
// tool mode even without loading, so the return value says nothing about single steps; a services
// object that wants to report failures has to note them in its own Run.
int32_t InitGameData(CGameDataServices& services)
{
    if (GetToolMode() != 0) {
        return 1;
    }
    using S = GameDataStep;
    // The training dummy's recorder takes its store with every slot in its fixed place.
    DummyRecorderInit();
    services.Run(S::LoadExStringFile);
    InitBattleScriptHost(services);
    InitBattleTables(services);
    // Without a script VM there is nothing to register the talk callback with, so only this step
    // is left out and loading goes on.
    if (services.BattleScriptExists()) {
        services.Run(S::RegisterTalkCallback);
    }
    // Several neighbours depend on each other. The sound loader is cancelled before the sound
    // steps, both talk configurations are loaded before one is selected, and the word filter's
    // code page is set before the banned lists, which are normalised only after all of them are
    // in.
    Run(services, {S::LoadAnnouncementAnimations, S::CancelAsyncSoundLoader, S::LoadMonitorTexture,
                   S::LoadSystemWindowResources, S::LoadMenuDefinitions, S::LoadSystemSoundEffect,
                   S::LoadNormalSeList, S::ReloadNormalSeList, S::ApplyBgmVolume, S::LoadArcadeTalkConfig,
                   S::LoadTalkConfig, S::SelectArcadeTalkConfig, S::LoadNetworkMenuCsvFiles,
                   S::LoadCommandDefinitions, S::LoadAllCourseDefinitions, S::LoadBgmList, S::ResetNetworkDialog,
                   S::LoadNetworkDialogTables, S::LoadNetworkMessageCsv, S::LoadDlcTexts,
                   S::LoadPlayerBoardResourceTables, S::LoadSaveLoadTexts, S::LoadReplaySaveTexts,
                   S::LoadUtf8TextData, S::LoadOptionTexts, S::LoadOptionHelpTexts, S::LoadCustomizeLists,
                   S::SetWordFilterCodePage, S::LoadBannedWords, S::LoadInputConvertTable,
                   S::LoadBannedPhoneNumbers, S::NormalizeBannedWords, S::LoadGalleryLists,
                   S::LoadAnnounceCharaList, S::LoadSystemMessages, S::LoadIpPlusDialogText});
    // Asked in the middle of the run because the game may be quitting while this thread still
    // works. Only this one step is dropped; the steps below still run, and the join on quit waits
    // for them.
    if (!services.SceneTeardownBegun()) {
        services.Run(S::CountCourseItems);
    }
    Run(services, {S::LoadPlayBonusTable, S::LoadEndingCgInfo, S::LoadTalkFontDrawInfo, S::LoadBootLogoList,
                   S::LoadColorEditInfoFile, S::LoadSinglePlayRankText, S::LoadImageFontSets,
                   S::LoadReplaceWordLists, S::LoadTalkEndingInfo, S::LoadNetworkBootText});
    return 1;
}

void LanguageReloadEnter()
{
    LanguageReloadEnter(GetDefaultGameDataServices());
}

// First half of a language change: gives up what belongs to the old language. SetupLanguageFonts
// has to stay last, since it sets the current language and the search root that the loads in
// ReloadLanguageResources rely on. The replace-word users stay detached until
// PointReplaceWordLists runs.
void LanguageReloadEnter(CGameDataServices& services)
{
    using S = GameDataStep;
    Run(services, {S::ReleaseNetworkTables, S::UnloadTalkConfigs, S::ReleaseOptionTexts, S::ReleaseMonitorTexture,
                   S::ReloadSystemWindowResources, S::FreeMenuDefinitions, S::FreeCommandViewLists,
                   S::ClearReplaceWordLists, S::SetupLanguageFonts});
}

int32_t ReloadLanguageResources()
{
    return ReloadLanguageResources(GetDefaultGameDataServices());
}

// Second half of a language change. The string file is loaded before the character and stage names
// that follow it. The release steps for the monitor texture and the menu definitions find nothing
// left after LanguageReloadEnter, but keep this list usable by itself. Unlike InitGameData it does
// not test the tool mode, and it returns 1 whatever the steps report.
int32_t ReloadLanguageResources(CGameDataServices& services)
{
    using S = GameDataStep;
    Run(services, {S::LoadNetworkMenuCsvFiles, S::ResetNetworkDialog, S::LoadNetworkDialogTables,
                   S::LoadNetworkMessageCsv, S::LoadDlcTexts, S::LoadUtf8TextData, S::LoadSystemMessages,
                   S::LoadIpPlusDialogText, S::LoadSaveLoadTexts, S::LoadReplaySaveTexts, S::LoadOptionTexts,
                   S::LoadOptionHelpTexts, S::LoadCustomizeLists, S::LoadExStringFile, S::ApplyCharaDisplayNames,
                   S::LoadStageDisplayNames, S::LoadArcadeTalkConfig, S::LoadTalkConfig, S::SelectArcadeTalkConfig,
                   S::ReleaseMonitorTexture, S::LoadMonitorTexture, S::LoadSystemWindowResources,
                   S::FreeMenuDefinitions, S::LoadMenuDefinitions, S::LoadCommandDefinitions, S::LoadBgmList,
                   S::LoadTalkFontDrawInfo, S::LoadEndingCgInfo, S::LoadBootLogoList, S::LoadGalleryLists,
                   S::LoadAnnounceCharaList, S::LoadReplaceWordLists});
    return 1;
}

// Null for a row outside 0 to kDlcTextCount - 1 and for a row without text. The pointer leads into
// the loaded file, so it is valid only until the next LoadDlcTexts or ReleaseGameData; a language
// change ends it as well.
const char* GetDlcText(int32_t row)
{
    return row >= 0 && row < kDlcTextCount ? State().dlcTexts[row] : nullptr;
}

void LoadDlcTexts()
{
    GameDataState& state = State();
    // The old pointers and rows are dropped before the file is replaced, because the assignment
    // below frees the bytes they refer to. When the read fails, all texts therefore stay null.
    state.dlcTexts.fill(nullptr);
    state.dlcRows.Clear();
    state.dlcFile = ReadWholeFile(kDlcFile);
    if (!state.dlcFile) {
        return;
    }
    // The whole-file read ends the bytes with two NULs, so the rows are split in place.
    char* text = reinterpret_cast<char*>(state.dlcFile->data.get());
    state.dlcRows.Parse(text, state.dlcFile->size);
    for (int32_t row = 0; row < kDlcTextCount; ++row) {
        const char* cell = state.dlcRows.GetCell(0, static_cast<std::size_t>(row));
        // A cell that begins with a line break comes from a blank line and leaves the entry null.
        // A cell that is merely empty passes the test and is stored as an empty string, so callers
        // have to expect both.
        if (cell != nullptr && cell[0] != '\r' && cell[0] != '\n') {
            state.dlcTexts[row] = cell;
        }
    }
}

// Does not return null: before loading, or after a failed load, the text is empty. The language
// reload does not load it again, so it keeps the text from InitGameData.
const char* GetNetworkBootText()
{
    return State().networkBootText.data();
}

// Copies the first cell into the state, because the file and the rows split from it are gone when
// this returns.
void LoadNetworkBootText()
{
    std::array<char, kNetworkBootTextSize>& buffer = State().networkBootText;
    buffer.fill('\0');
    std::optional<WholeFile> file = ReadWholeFile(kNetworkBootFile);
    if (!file) {
        return;
    }
    // Declared after the file, so it is destroyed before the bytes it was built on.
    CCsvRowList rows(reinterpret_cast<char*>(file->data.get()), file->size);
    const char* cell = rows.GetCell(0, 0);
    if (cell == nullptr) {
        return;  // a file without a first cell leaves the text empty
    }
    // Copies at most 255 bytes into the zero-filled 256-byte buffer, so the last byte remains the
    // terminator. A cell of 300 bytes is cut to its first 255.
    std::strncpy(buffer.data(), cell, buffer.size() - 1);
}

const CustomizeListCounts& GetCustomizeListCounts()
{
    return State().customizeCounts;
}

// The loader has to be joined before this runs, since the state has no lock. Pointers and rows go
// before the file that holds their bytes. The network boot text and the list counts are plain
// values and are left as they are.
void ReleaseGameData()
{
    GameDataState& state = State();
    state.dlcTexts.fill(nullptr);
    state.dlcRows.Clear();
    state.dlcFile.reset();
    FreeMenuDefinitions();
    ReleaseMenuSample();
    ReleaseMonitorTexture();
    ReleaseTutorialResources();
    // The computer controllers and move lists let go of the battle script VM, then the VM goes.
    GetBattleScriptHost().Destroy();
}

// Counterpart of the LoadAnnouncementAnimations step. ReleaseGameData does not include it, so it
// has to be called separately.
void FinalizeAnnouncementAnimations()
{
    GetBtlAnnounce().ReleaseAll();
}
