#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "code/savedata/systemsavedata.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talkargs.h"
#include "code/talk/talkcompanion.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkplayer.h"
#include "code/talk/talkrecorder.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr const char* kArcadeConfigPath = "BattleRes/talk/script/ArcadeTalkMessageConfig.ini";
constexpr const char* kStoryConfigPath = "BattleRes/talk/script/TalkMessageConfig.ini";
constexpr const char* kStageCommand = "@LOAD_BATTLE_BG@";
// The shared sub-script file every talk's buffer holds after the talk script.
constexpr const char* kSubScriptPath = "BattleRes/talk/script/sub.txt";

constexpr int32_t kNarrationDimLayer = 769, kTextLayer = 771, kEndFadeLayer = 850, kSkipLayer = 795;
constexpr int32_t kFallbackLineHeight = 28;
// The menu sounds of opening a view over the talk or switching skip on, and of switching it off.
constexpr int32_t kMenuOpenSound = 156, kMenuCloseSound = 143;
// A frame whose steps keep changing state is cut off here and goes on in the next frame, so that
// a script that loops without a wait cannot hang the game.
constexpr int32_t kMaxStepsPerFrame = 4096;


// The frames of a timed wait: 0, -1, -2 and -3 stand for 120, 60, 180 and 240.
int32_t TimedWaitFrames(int32_t argument)
{
    switch (argument) {
    case 0: return 120;
    case -1: return 60;
    case -2: return 180;
    case -3: return 240;
    default: return argument;
    }
}

int32_t CodePage() { return CsvLanguageFromConfigured(GetCurrentLanguage()); }

}  // namespace

void CTalkStartResourceThread::Start(CTalkManager* owner)
{
    Join();
    owner_ = owner;
    status_ = kRunning;
    thread_ = std::thread([this] { Run(); });
}

void CTalkStartResourceThread::Join()
{
    if (thread_.joinable()) thread_.join();
}

void CTalkStartResourceThread::Run()
{
    switch (owner_->loadTask) {
    case CTalkManager::kTaskTalk: status_ = owner_->LoadTalkResources(); return;
    case CTalkManager::kTaskScript:
        if (owner_->cancelLoad != 0) {
            status_ = kCancelled;
            return;
        }
        if (!owner_->LoadScriptFile()) {
            status_ = kFailed;
            return;
        }
        status_ = owner_->cancelLoad != 0 ? kCancelled : kDone;
        return;
    case CTalkManager::kTaskNpc:
        if (const auto load = GetTalkHostHooks().npcSlots.load) load(owner_->npcRequest.slot);
        status_ = kDone;
        return;
    case CTalkManager::kTaskStage: status_ = owner_->LoadStageScene(); return;
    case CTalkManager::kTaskEnding: status_ = owner_->LoadEndingResources(); return;
    default: status_ = kFailed; return;
    }
}

void TalkScreenFade::Start(uint32_t rgb, int32_t from, int32_t to, int32_t frames, int32_t layer)
{
    active = true;
    colour = rgb & 0xFFFFFFu;
    alphaStart = from;
    alphaChange = to - from;
    frame = 0;
    frameCount = std::max(frames, 1);
    priority = layer;
}

void TalkScreenFade::Step()
{
    if (active && frame < frameCount) ++frame;
}

int32_t TalkScreenFade::Alpha() const
{
    return std::clamp(alphaStart + alphaChange * frame / frameCount, 0, 255);
}

CTalkManager::CTalkManager()
{
    message.Attach(&textOwner_);
    Clear();
}

CTalkManager::~CTalkManager() { Finalize(); }

void CTalkManager::Clear()
{
    Finalize();
    state = Idle;
    savedState = 0;
    talkFlags = 0;
    talkMode = -1;
    endKind = 0;
    stageDrawing = 0;
    objectsStarted = 0;
    inputLocked = 1;
    loading = 0;
    ending = 0;
    followUpPlayed = 0;
    skippedByPlayer = 0;
    hiddenBlink = 0;
    endingLengthFactor = GetTalkEndingInfo().defaults.lengthFactor;
    endingSet = 0;
    lastPicturesAfterRoll = false;
    input = CTalkInput{};
    revealed = revealTotal = 0;
    revealStep = 100;
    waitArgument = 0;
    sound.ClearPageSound();
    holdFrames = minFrames = 0;
    clearAfterWait = false;
    autoMode = false;
    autoWaitWithVoice = autoWaitWithoutVoice = 0;
    timer = timerEnd = 0;
    skipOn = false;
    skipFrames = 0;
    skipIndicatorShown = false;
    skipIndicatorOffset = 300;
    closeAfterKey = false;
    textFade = 0;
    textFadeSpeed = 2;
    choiceResult = -1;
    chosenIndex = -1;
    colourLayers = {};
    sound.endingMusic = -1;
    notice.Reset();
    shakeX = shakeY = 0;
    loadTask = 0;
    startLoader = 0;
    frameCounter = 0;
    screenFade = TalkScreenFade{};
    speakerName.clear();
    battleBg = -1;
    stageLoadPending = 0;
    ClearPatternWait();
    npcShadowMode = npcEffectMode = -1;
    npcRequest = NpcRequest{};
    npcLoadPending = 0;
    message.SetLargeFont(false);
    branchOverrideValue_ = -1;
    branchOverrideSwitch_ = -1;
    for (CTalkChara& chara : charas) chara.Reset();
    speakerCg.Reset();
    for (CTalkEventCG& picture : eventCgs) picture.Reset();
    background.Reset();
    shake.Clear();
    shake.SetRandomSource(&TalkShakeRandom);
    monochrome = false;
    alternateLayout = false;
    windowMode = CTalkMessageWindow::kStoryMode;
    animationSet.Reset();
}

void CTalkManager::Finalize()
{
    cancelLoad = 1;
    loader_.Join();
    StopAllSounds(1);
    if (companion_ != nullptr) companion_->Unload();
    companion_.reset();
    script.Release();
    scriptFiles.clear();
    jumpStack.clear();
    substitution.clear();
    message.SetupMessage(nullptr, 0, 0);
    texts.Clear();
    namePlate.Reset();
    messageTexture.Reset();
    easyMessage.Reset();
    for (CTalkChara& chara : charas) chara.Release();
    speakerCg.Release();
    for (CTalkEventCG& picture : eventCgs) picture.Release();
    background.Release();
    UnbindScreenParts();
    for (CTalkSoundPlayer* player : sound.AllPlayers()) player->Close();
    backLog.Reset();
    pauseMenu.Reset();
    pauseMenu.ClearItems();
    staffRoll.Reset();
    lastPictures.Init();
    animationSet.Release();
    cancelLoad = 0;
    scriptPath.clear();
    startOffset = -1;
    choices.clear();
}

int32_t CTalkManager::SetScriptPath(const char* path)
{
    if (path == nullptr || !CFileAllocMemoyData::FileExists(path)) return 0;
    scriptPath = path;
    return 1;
}

void CTalkManager::Start()
{
    state = Begin;
    // Story play lays its talks out with the story configuration, every other play with the
    // arcade one; each only when it is loaded.
    const char* config = CurrentTalkRoute().scriptSet == kTalkScriptSetStory ? kStoryConfigPath : kArcadeConfigPath;
    if (IsTalkMessageConfigLoaded(config)) SelectTalkMessageConfig(config);
    choices.clear();
    backLog.Reset();
    loggedPage_.clear();
    backLog.Setup(GetTalkMessageLineHeight(), GetTalkConfigInt(TalkConfig_BackLog, TalkKey_BackLogDrawOffsetY));
    sound.lastVoice.Clear();
    // The talk's own frame: a "@RETURN@" with nothing else on the stack ends the talk.
    jumpStack.assign(1, JumpTarget{scriptPath, std::string(), 0});
    // A talk without any backdrop bit is drawn over the battle, whose stage stays in view.
    stageDrawing = (talkFlags & kTalkFlagBackdropBits) == 0 ? 1 : 0;
}

void CTalkManager::Update()
{
    ReadInput();
    bool objectsAdvance = false;
    for (int32_t steps = 0; steps < kMaxStepsPerFrame; ++steps) {
        if (RunScriptStep(objectsAdvance) == 0) break;
    }
    if (objectsAdvance) {
        objectsStarted = 1;
        UpdateScreenObjects();
        for (CTalkSoundPlayer* player : sound.AllPlayers()) player->stream.UpdateFade();
        ++frameCounter;
        for (TalkScreenFade& layer : colourLayers) layer.Step();
        if (state != Loading && companion_ != nullptr) companion_->Update();
    }
    screenFade.Step();
    notice.Step();
}

void CTalkManager::ReadInput()
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    input.Read(hooks.input != nullptr ? hooks.input() : 0);
}

bool CTalkManager::IsAdvanceRequested()
{
    if (!autoMode && input.Take(CTalkInput::Confirm)) return true;
    return skipOn && skipFrames % 3 == 0;
}

void CTalkManager::HandleInput()
{
    if (IsPageWaiting() && input.Take(CTalkInput::Button0)) {
        skipOn = false;
        OpenBackLog(true);
        CSoundEffect_Manager::Play("normal_se", kMenuOpenSound);
    }
    TakeStartKey();
    // The back-log and the pause menu read the pad themselves; skip stays as it is under them.
    const bool viewOpen = state == BackLogView || state == PauseMenu;
    if (viewOpen) {
        // no skip keys
    } else if (skipOn) {
        if (input.Take(CTalkInput::Confirm) || input.Take(CTalkInput::Cancel) || input.Take(CTalkInput::Button4)) {
            skipOn = false;
            CSoundEffect_Manager::Play("normal_se", kMenuCloseSound);
        }
    } else if (input.Take(CTalkInput::Button4)) {
        skipOn = true;
        skipFrames = 0;
        skipIndicatorShown = true;
        skipIndicatorOffset = 300;
        CSoundEffect_Manager::Play("normal_se", kMenuOpenSound);
    }
    if (skipIndicatorShown) {
        skipIndicatorOffset = skipOn ? std::max(0, skipIndicatorOffset - 30) : skipIndicatorOffset + 30;
        if (skipIndicatorOffset > 300) skipIndicatorShown = false;
    }
    if (skipOn) ++skipFrames;
}

int32_t CTalkManager::RunScriptStep(bool& objectsAdvance)
{
    objectsAdvance = true;
    if (inputLocked == 0) HandleInput();
    switch (state) {
    case Begin:
        inputLocked = 0;
        SetupMessageTexture();
        speakerName.clear();
        EnterLoading(kTaskTalk);
        objectsAdvance = false;
        return 0;
    case Loading: {
        const int32_t result = UpdateLoading();
        objectsAdvance = result != 0;
        return result;
    }
    case RunText: return RunTextStep();
    case ShowMessage: ShowMessageStep(); return 0;
    case ObjectWait: return StepObjectWait();
    case BgmWait:
    case VoiceWait:
    case SeWait: return StepSoundWait();
    case ScriptWait: return StepScriptWait();
    case Choice: return StepChoice();
    case Jumping: JumpToTarget(); return 1;
    case Returning: return Return();
    case KeyWait: return StepKeyWait();
    case AfterKeyWait: return StepAfterKeyWait();
    case TimedWait:
        if (waitArgument == 1 && IsAdvanceRequested()) {
            SetWindowShown(true);
        } else if (timer < timerEnd) {
            ++timer;
            return 0;
        }
        state = RunText;
        return 1;
    case BackLogView:
        objectsAdvance = false;
        return StepBackLog();
    case PauseMenu:
        objectsAdvance = false;
        return UpdatePauseMenu();
    case HiddenView:
        objectsAdvance = false;
        return StepHiddenView();
    case SoundOptions:
    case MessageOptions:
        objectsAdvance = false;
        return StepOptionPage();
    case Ending:
        objectsAdvance = false;
        if (screenFade.active && !screenFade.AtLastFrame()) return 0;
        OnTalkEnd();
        return state == kEnded ? 0 : 1;
    case StaffRoll: return StepStaffRoll();
    case LastPictures: return StepLastPictures();
    default: objectsAdvance = false; return 0;
    }
}

int32_t CTalkManager::RunTextStep()
{
    message.RunText();
    RenderPage();
    const int32_t breakCode = message.GetBreakCode();
    if (breakCode == TalkBreak_KeyWait || breakCode == TalkBreak_KeyWaitKeep) {
        // A page the player reads is kept in the back-log with the voice it was spoken with.
        backLog.AddEntry(UnloggedLines(), sound.lastVoice);
        sound.lastVoice.Clear();
        if (breakCode == TalkBreak_KeyWait) loggedPage_.clear();
    }
    switch (breakCode) {
    case TalkBreak_NpcLoad: EnterLoading(kTaskNpc); break;
    case TalkBreak_StageLoad: EnterLoading(kTaskStage); break;
    default:
        state = ShowMessage;
        revealTotal = message.GetCharCount() * 100;
        break;
    }
    return 1;
}

std::vector<std::string> CTalkManager::UnloggedLines()
{
    // A page kept over a wait ("\\p") goes on from the text already logged: only what follows
    // it makes the new entry.
    const std::vector<std::string>& lines = message.GetLines();
    size_t kept = loggedPage_.size();
    bool continues = kept > 0 && kept <= lines.size();
    for (size_t i = 0; continues && i < kept; ++i) {
        const bool whole = i + 1 < kept ? lines[i] == loggedPage_[i] : lines[i].starts_with(loggedPage_[i]);
        continues = whole;
    }
    std::vector<std::string> fresh;
    if (!continues) {
        fresh = lines;
    } else {
        const std::string rest = lines[kept - 1].substr(loggedPage_[kept - 1].size());
        if (!rest.empty()) fresh.push_back(rest);
        fresh.insert(fresh.end(), lines.begin() + std::ptrdiff_t(kept), lines.end());
    }
    loggedPage_ = lines;
    return fresh;
}

void CTalkManager::ShowMessageStep()
{
    if (windowHidden != 0) ShowHiddenMark();
    if (revealed < revealTotal) {
        if (IsAdvanceRequested()) {
            RevealHiddenWindow();
            revealed = revealTotal;
        } else if (IsInstantText()) {
            revealed = revealTotal;
        } else {
            revealed = std::min(revealed + std::max(revealStep, 1), revealTotal);
            return;
        }
    }
    ActOnBreak();
}

void CTalkManager::ActOnBreak()
{
    const int32_t argument1 = message.GetBreakArgument1();
    const auto channel = [&] { return argument1 >= 0 && argument1 <= 2 ? argument1 : 0; };
    switch (message.GetBreakCode()) {
    case TalkBreak_End:
        keyWaitMarkAuto.Hide();
        // The ending talks go on to the staff roll (the follow-up talk simply ends); the others
        // close with the end fade.
        if (IsEndingTalk()) {
            if (followUpPlayed == 0) GotoStaffRoll(true);
            else state = kEnded;
        } else if ((talkFlags & 0x200) != 0 || talkFlags == 0x1 || talkFlags == 0x2 || talkFlags == 0x10 ||
                   talkFlags == 0x20 || talkFlags == 0x100) {
            EnterEnd();
        } else {
            state = kEnded;
        }
        return;
    case TalkBreak_KeyWait: EnterKeyWait(true); return;
    case TalkBreak_KeyWaitKeep: EnterKeyWait(false); return;
    case TalkBreak_ObjectWait:
        state = ObjectWait;
        waitArgument = argument1;
        return;
    case TalkBreak_BgmWait:
    case TalkBreak_VoiceWait:
    case TalkBreak_SeWait:
        state = message.GetBreakCode() == TalkBreak_BgmWait ? BgmWait
                : message.GetBreakCode() == TalkBreak_VoiceWait ? VoiceWait : SeWait;
        waitArgument = channel();
        return;
    case TalkBreak_ScriptWait:
        state = ScriptWait;
        waitArgument = argument1;
        return;
    case TalkBreak_TimedWait:
        state = TimedWait;
        timer = 0;
        timerEnd = TimedWaitFrames(message.GetBreakArgument2());
        waitArgument = argument1;
        return;
    case TalkBreak_Choice: {
        choiceResult = -1;
        state = Choice;
        const TalkHostHooks& hooks = GetTalkHostHooks();
        if (hooks.choiceOpen != nullptr) hooks.choiceOpen(choices);
        return;
    }
    case TalkBreak_Jump: state = Jumping; return;
    case TalkBreak_Return: state = Returning; return;
    default: return;
    }
}

void CTalkManager::EnterKeyWait(bool clearAfter)
{
    state = KeyWait;
    minFrames = 0;
    if (!autoMode) {
        if (sound.HasPageSound()) {
            minFrames = 121;
            holdFrames = 0;
        } else {
            holdFrames = 300;
        }
    } else {
        holdFrames = sound.HasPageSound() ? autoWaitWithVoice : autoWaitWithoutVoice;
    }
    clearAfterWait = clearAfter;
    ShowKeyWaitMark();
    keyWaitMark.SetSuppressed(windowHidden != 0);
}

int32_t CTalkManager::StepScriptWait()
{
    // Without a companion, or without its "Wait", the wait ends at once.
    if (companion_ != nullptr && companion_->Wait(waitArgument) == 1) return 0;
    state = RunText;
    return 1;
}

int32_t CTalkManager::StepChoice()
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    const int32_t row = hooks.choicePoll != nullptr ? hooks.choicePoll() : 0;
    if (row < 0) return 0;
    choiceResult = row;
    chosenIndex = row;
    state = RunText;
    ResetMessage();
    return 1;
}

bool CTalkManager::HasCompanionScript() const { return companion_ != nullptr && companion_->IsLoaded(); }

void CTalkManager::LoadCompanionScript()
{
    UnloadCompanionScript();
    auto companion = std::make_unique<CTalkCompanionScript>();
    if (companion->Load(TalkCompanionPath(scriptPath).c_str())) companion_ = std::move(companion);
}

void CTalkManager::UnloadCompanionScript()
{
    if (companion_ != nullptr) companion_->Unload();
    companion_.reset();
}

int32_t CTalkManager::StepKeyWait()
{
    if (minFrames > 0) --minFrames;
    if (windowHidden == 0) {
        keyWaitMark.SetSuppressed(false);
        if (!keyWaitMark.IsPlaying()) ShowKeyWaitMark();
    }
    if (IsAdvanceRequested()) {
        RevealHiddenWindow();
    } else {
        // Shown and without auto mode the page waits for the player; hidden or in auto mode it
        // goes on by itself once the page's voice and sound effect have ended and its hold and
        // minimum frames are over, so that no voice is cut off.
        if (!autoMode && windowHidden == 0) return 0;
        if (sound.IsWaitedSoundPlaying(true) || sound.IsWaitedSoundPlaying(false)) return 0;
        if (holdFrames > 0) {
            --holdFrames;
            return 0;
        }
        if (minFrames > 0) return 0;
    }
    state = AfterKeyWait;
    return 1;
}

int32_t CTalkManager::StepAfterKeyWait()
{
    if (closeAfterKey && textFade < 100) {
        textFadeSpeed += 4;
        textFade = std::min(textFade + textFadeSpeed, 100);
        if (textFade < 100) return 0;
    }
    sound.StopVoice(0);
    sound.StopSe(0);
    sound.ClearPageSound();
    keyWaitMark.Hide();
    if (clearAfterWait) ResetMessage();
    closeAfterKey = false;
    textFade = 0;
    textFadeSpeed = 2;
    state = RunText;
    return 1;
}

void CTalkManager::ResetMessage()
{
    revealed = 0;
    message.BeginMessage();
    speakerName.clear();
    namePlate.ClearLines();
    messageTexture.ClearLines();
}

void CTalkManager::EnterEnd()
{
    ending = 1;
    state = Ending;
    screenFade.Start(0x000000u, 0, 255, 40, kEndFadeLayer);
}

void CTalkManager::SkipToEnd()
{
    if (revealed > 0) revealed = revealTotal;
    StopAllSounds(0);
    EnterEnd();
    keyWaitMarkAuto.Hide();
}

void CTalkManager::SetAutoMode(bool on, int32_t speed, int32_t waitWithVoice, int32_t waitWithoutVoice)
{
    autoMode = on;
    autoWaitWithVoice = waitWithVoice;
    autoWaitWithoutVoice = waitWithoutVoice;
    revealStep = std::max(on ? speed : 100, 1);
}

int32_t CTalkManager::ResolveBranchOverride(int32_t index) const
{
    if (branchOverrideSwitch_ != 0) return index;
    if ((talkFlags & 0x200) != 0) return branchOverrideValue_ != -1 ? branchOverrideValue_ : index;
    const int32_t count = CurrentTalkRoute().endingCount6;
    if (count <= 1) return 1;
    return count == 2 ? 0 : index;
}

void CTalkManager::EnterLoading(int32_t task)
{
    state = Loading;
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.loadingRestart != nullptr) hooks.loadingRestart();
    loading = 1;
    cancelLoad = 0;
    loadTask = task;
    startLoader = 1;
}

int32_t CTalkManager::UpdateLoading()
{
    if (startLoader != 0) {
        loader_.Start(this);
        startLoader = 0;
    }
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.loadingUpdate != nullptr) hooks.loadingUpdate();
    const int32_t status = loader_.GetStatus();
    if (status == CTalkStartResourceThread::kRunning || status < 0 || cancelLoad != 0) return 0;
    loader_.Join();
    if (status == CTalkStartResourceThread::kFailed) {
        state = kFailed;
        return 0;
    }
    if (status == CTalkStartResourceThread::kCancelled) return 0;
    const int32_t task = loadTask;
    FinishLoading();
    return task == kTaskNpc || task == kTaskStage ? 1 : 0;
}

void CTalkManager::FinishLoading()
{
    const int32_t task = loadTask;
    loading = 0;
    loadTask = 0;
    switch (task) {
    case kTaskTalk:
        // The loader is joined: the texts it read replace those the drawing used meanwhile.
        texts.TakeLoadedBackLog();
        AddPauseMenuItems();
        BindScreenParts();
        LoadCompanionScript();
        BeginText();
        RunTextStep();
        return;
    case kTaskScript:
        LoadCompanionScript();
        BeginText();
        RunTextStep();
        return;
    case kTaskStage:
        // The stage's battle resources join the scene the loader read.
        if (const auto load = GetTalkHostHooks().stageLoad; load != nullptr && stageSceneLoaded_) load(battleBg);
        stageLoadPending = 0;
        state = RunText;
        return;
    case kTaskNpc:
        if (const auto finish = GetTalkHostHooks().npcSlots.finish) finish(npcRequest.slot);
        ApplyTalkSoundOptions();
        PlaceNpc();
        if (const auto move = GetTalkHostHooks().battleCharas.setMove) move(npcRequest.slot, "TalkMv_Neutral");
        npcLoadPending = 0;
        state = RunText;
        return;
    case kTaskEnding: StartStaffRoll(); return;
    default: state = kEnded; return;
    }
}

void CTalkManager::BeginText()
{
    ApplyMessagePosition();
    message.SetupMessage(reinterpret_cast<const char*>(script.GetData()), script.GetSize(),
                         uint32_t(std::max(startOffset, 0)));
    ResetMessage();
    sound.ClearPageSound();
    state = RunText;
}

bool CTalkManager::LoadScriptFile()
{
    script.Release();
    scriptFiles.clear();
    RecordTalkScriptPath(scriptPath.c_str());
    if (!script.LoadFile(scriptPath.c_str())) return false;
    RecordTalkScriptText(scriptPath.c_str());
    // Without the shared sub-scripts a talk still plays; its calls into them are dropped.
    AppendScriptFile(kSubScriptPath);
    return true;
}

int32_t CTalkManager::LoadTalkResources()
{
    if (cancelLoad != 0) return CTalkStartResourceThread::kCancelled;
    std::string config;
    if (GetTalkMessageConfigName(config) && !IsTalkMessageConfigLoaded(config.c_str()) &&
        !LoadTalkMessageConfig(config.c_str())) {
        return CTalkStartResourceThread::kFailed;
    }
    if (!LoadScriptFile()) return CTalkStartResourceThread::kFailed;
    if (!message.LoadCharaNameTable(CodePage())) return CTalkStartResourceThread::kFailed;
    texts.LoadNotices();
    texts.LoadTable(scriptPath);
    texts.LoadBackLog();
    pauseMenu.LoadHelpTexts();
    if (cancelLoad != 0) return CTalkStartResourceThread::kCancelled;
    if (!animationSet.LoadWindowPattern()) return CTalkStartResourceThread::kFailed;
    return cancelLoad != 0 ? CTalkStartResourceThread::kCancelled : CTalkStartResourceThread::kDone;
}

int32_t CTalkManager::LoadStageScene()
{
    const auto load = GetTalkHostHooks().stageSceneLoad;
    // Without a scene loader the host loads the whole stage when the task finishes.
    stageSceneLoaded_ = load == nullptr || load(battleBg) != 0;
    return cancelLoad != 0 ? CTalkStartResourceThread::kCancelled : CTalkStartResourceThread::kDone;
}

const char* CTalkManager::TextOwner::RunTalkCommand(const char* text, const char* end)
{
    if (const char* after = talk_.RunFlowCommand(text, end)) return after;
    if (const char* after = talk_.RunObjectCommand(text, end)) return after;
    const size_t length = std::strlen(kStageCommand);
    if (size_t(end - text) < length || std::memcmp(text, kStageCommand, length) != 0) return nullptr;
    CTalkArgumentCursor args(text + length, end);
    int32_t stage = 0;
    // Without a list the stage is 0.
    if (args.Open() && !args.ReadInt(stage, false)) stage = 0;
    talk_.LoadBattleBg(stage);
    return args.AfterClose();
}

void CTalkManager::LoadBattleBg(int32_t stage)
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    const int32_t loaded = hooks.loadedStage != nullptr ? hooks.loadedStage() : -1;
    if (stage != battleBg && stage != loaded) {
        // The stage behind the talk goes now; the new one loads behind the now-loading animation.
        if (hooks.stageRelease != nullptr) hooks.stageRelease();
        stageLoadPending = 1;
    }
    battleBg = stage;
    // The host changes to the stage asked for when the talk is over, if it is not in place yet.
    TalkStageRequest() = stage;
    if (stageLoadPending != 0) message.SetBreak(TalkBreak_StageLoad, 0, 0, true);
}

void CTalkManager::SetNpc(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t facing)
{
    if (slot < 4 || slot > 10) {
        LogDataError(__func__, __LINE__, "talk: battle slot %d is not a talk character's slot; nothing loaded", slot);
        return;
    }
    npcRequest = NpcRequest{slot, chara, kNpcDefaultColour, x, y, facing};
    if (chara >= -1) {
        if (const auto request = GetTalkHostHooks().npcSlots.request) request(slot, chara, kNpcDefaultColour);
        if (chara >= 0) npcLoadPending = 1;
        return;
    }
    PlaceNpc();
}

void CTalkManager::PlaceNpc()
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.npcSlots.place != nullptr) hooks.npcSlots.place(npcRequest.slot, npcRequest.x, npcRequest.y, npcRequest.facing);
}

void CTalkManager::Draw()
{
    DrawScreenObjects();
    if (state != Loading && companion_ != nullptr) companion_->Render(shakeX, shakeY);
    // The name plate sits on the message window: the back-log and the hidden view, which hide the
    // window, hide the plate with it.
    if (state != BackLogView && state != HiddenView) namePlate.DrawText();
    easyMessage.DrawText();
    speakerCg.Draw(0, 0);
    animes.Render();
    if (state == Choice && GetTalkHostHooks().choiceDraw != nullptr) GetTalkHostHooks().choiceDraw();
    for (const TalkScreenFade* fade : {&screenFade, &colourLayers[0], &colourLayers[1], &colourLayers[2]}) {
        if (!fade->active) continue;
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, (uint32_t(fade->Alpha()) << 24) | fade->colour, fade->priority,
                           true);
    }
    notice.Draw();
    if (state == BackLogView) backLog.Draw(texts.backLog[0], GetTalkHostHooks().menuDrawers);
    staffRoll.Draw();
    lastPictures.Draw();
    if (state == PauseMenu) pauseMenu.Draw(true);
    if (state == HiddenView) DrawHiddenView();
    if ((state == SoundOptions || state == MessageOptions) && GetTalkHostHooks().optionsDraw != nullptr) {
        GetTalkHostHooks().optionsDraw();
    }
    if (skipIndicatorShown && !texts.backLog[6].empty()) {
        const int32_t width = int32_t(texts.backLog[6].size()) * 8;
        DrawSysFontText(1280 + skipIndicatorOffset - width, 690, texts.backLog[6].c_str(), kSkipLayer);
    }
    // Under the pause menu and its option pages the interrupted page stays in view.
    const int32_t pageState = state == PauseMenu || state == SoundOptions || state == MessageOptions ? savedState : state;
    // The narration layout dims the whole screen under its page.
    if (alternateLayout) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xC8000000u, kNarrationDimLayer, true);
    if (pageState < RunText || pageState > TimedWait || windowHidden != 0) return;
    const int32_t lineHeight = GetTalkMessageLineHeight() > 0 ? GetTalkMessageLineHeight() : kFallbackLineHeight;
    // Without a plate texture (no graphics device) the name is drawn with the system font.
    if (!speakerName.empty() && !namePlate.HasTexture()) {
        DrawSysFontText(messageX, messageY - lineHeight, speakerName.c_str(), kTextLayer);
    }
    if (messageTexture.HasTexture()) {
        DrawPageTexture();
        return;
    }
    // Without a graphics device the page's characters up to the revealed count, a line of the
    // system font each.
    int32_t left = revealed / 100;
    int32_t y = messageY;
    static std::string shown;
    for (const std::string& line : message.GetLines()) {
        if (left <= 0) break;
        size_t bytes = 0;
        while (bytes < line.size() && left > 0) {
            bytes += IsTalkLeadByte(uint8_t(line[bytes])) && bytes + 1 < line.size() ? 2 : 1;
            --left;
        }
        shown.assign(line, 0, bytes);
        if (!shown.empty()) DrawSysFontText(messageX, y, shown.c_str(), kTextLayer);
        y += lineHeight;
    }
}
