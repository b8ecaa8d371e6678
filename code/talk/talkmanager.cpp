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

constexpr int32_t kNarrationDimLayer = 769, kEndFadeLayer = 850, kSkipLayer = 795;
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

}  // namespace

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
    savedState = Idle;
    talkFlags = 0;
    talkMode = -1;
    endKind = TalkEndKind::None;
    stageDrawing = 0;
    objectsStarted = 0;
    inputLocked = 1;
    ending = 0;
    followUpPlayed = 0;
    skippedByPlayer = 0;
    pause.hiddenBlink = 0;
    endingShows.Clear();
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
    sound.endingMusic = -1;
    notice.Reset();
    loader.Clear();
    frameCounter = 0;
    screenFade = TalkScreenFade{};
    page.speakerName.clear();
    battle.Clear();
    npcShadowMode = npcEffectMode = -1;
    message.SetLargeFont(false);
    branchOverrideValue_ = -1;
    branchOverrideSwitch_ = -1;
    screen.Clear();
    page.alternateLayout = false;
    animationSet.Reset();
}

void CTalkManager::Finalize()
{
    loader.CancelAndJoin();
    StopAllSounds(1);
    if (companion_ != nullptr) companion_->Unload();
    companion_.reset();
    script.Release();
    substitution.clear();
    message.SetupMessage(nullptr, 0, 0);
    texts.Clear();
    page.namePlate.Reset();
    page.messageTexture.Reset();
    easyMessage.Reset();
    screen.Release();
    for (CTalkSoundPlayer* player : sound.AllPlayers()) player->Close();
    backLog.Reset();
    pause.menu.Reset();
    pause.menu.ClearItems();
    endingShows.Release();
    animationSet.Release();
    loader.ClearCancel();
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
    backLog.Setup(GetTalkMessageLineHeight(), GetTalkConfigInt(TalkConfig_BackLog, TalkKey_BackLogDrawOffsetY));
    sound.lastVoice.Clear();
    // The talk's own frame: a "@RETURN@" with nothing else on the stack ends the talk.
    script.BeginFrames(scriptPath);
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
        screen.Update();
        for (CTalkSoundPlayer* player : sound.AllPlayers()) player->stream.UpdateFade();
        ++frameCounter;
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
        page.SetupTexture();
        page.speakerName.clear();
        EnterLoading(TalkLoadTask::Talk);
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
    case TimedWait: return StepTimedWait();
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
        return StepEnding();
    case StaffRoll: return StepStaffRoll();
    case LastPictures: return StepLastPictures();
    default: objectsAdvance = false; return 0;
    }
}

int32_t CTalkManager::StepTimedWait()
{
    // A "\\wk" wait (argument 1) also ends on the player's confirm, showing the window again.
    if (waitArgument == 1 && IsAdvanceRequested()) {
        SetWindowShown(true);
    } else if (timer < timerEnd) {
        ++timer;
        return 0;
    }
    state = RunText;
    return 1;
}

int32_t CTalkManager::StepEnding()
{
    if (screenFade.IsRunning()) return 0;
    OnTalkEnd();
    return state == kEnded ? 0 : 1;
}

int32_t CTalkManager::RunTextStep()
{
    message.RunText();
    page.Render(message);
    const int32_t breakCode = message.GetBreakCode();
    if (breakCode == TalkBreak_KeyWait || breakCode == TalkBreak_KeyWaitKeep) {
        // A page the player reads is kept in the back-log with the voice it was spoken with.
        backLog.AddPage(message.GetLines(), sound.lastVoice, breakCode == TalkBreak_KeyWait);
        sound.lastVoice.Clear();
    }
    switch (breakCode) {
    case TalkBreak_NpcLoad: EnterLoading(TalkLoadTask::Npc); break;
    case TalkBreak_StageLoad: EnterLoading(TalkLoadTask::Stage); break;
    default:
        state = ShowMessage;
        revealTotal = message.GetCharCount() * 100;
        break;
    }
    return 1;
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
        screen.keyWaitMarkAuto.Hide();
        // The ending talks go on to the staff roll (the follow-up talk simply ends); the others
        // close with the end fade.
        if (IsEndingTalk()) {
            if (followUpPlayed == 0) GotoStaffRoll(true);
            else state = kEnded;
        } else if ((talkFlags & kTalkFlagByPath) != 0 || talkFlags == kTalkFlagTalk00 ||
                   talkFlags == kTalkFlagBattleIntro || talkFlags == kTalkFlagAfterBattle ||
                   talkFlags == kTalkFlagBeforeBattle || talkFlags == kTalkFlagUnstarted) {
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
    screen.keyWaitMark.SetSuppressed(windowHidden != 0);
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
        screen.keyWaitMark.SetSuppressed(false);
        if (!screen.keyWaitMark.IsPlaying()) ShowKeyWaitMark();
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
    screen.keyWaitMark.Hide();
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
    page.ClearLines();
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
    screen.keyWaitMarkAuto.Hide();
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
    if ((talkFlags & kTalkFlagByPath) != 0) return branchOverrideValue_ != -1 ? branchOverrideValue_ : index;
    const int32_t count = CurrentTalkRoute().endingCount6;
    if (count <= 1) return 1;
    return count == 2 ? 0 : index;
}

void CTalkManager::EnterLoading(TalkLoadTask task)
{
    state = Loading;
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.loadingRestart != nullptr) hooks.loadingRestart();
    loader.Request(task);
}

TalkLoadStatus CTalkManager::RunLoadTask(TalkLoadTask task)
{
    const TalkFileTargets files{scriptPath, script, message, texts, pause.menu, animationSet};
    switch (task) {
    case TalkLoadTask::Talk: return loader.LoadTalkFiles(files);
    case TalkLoadTask::Script: return loader.LoadScript(files);
    case TalkLoadTask::Npc: battle.LoadNpc(); return TalkLoadStatus::Done;
    case TalkLoadTask::Stage: battle.LoadStageScene(); return loader.UnlessCancelled(TalkLoadStatus::Done);
    case TalkLoadTask::Ending: return endingShows.Load(loader, sound);
    default: return TalkLoadStatus::Failed;
    }
}

int32_t CTalkManager::UpdateLoading()
{
    loader.StartRequested([this](TalkLoadTask task) { return RunLoadTask(task); });
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.loadingUpdate != nullptr) hooks.loadingUpdate();
    const TalkLoadStatus status = loader.Poll();
    if (status == TalkLoadStatus::Running) return 0;
    if (status == TalkLoadStatus::Failed) {
        state = kFailed;
        return 0;
    }
    if (status == TalkLoadStatus::Cancelled) return 0;
    const TalkLoadTask task = loader.Task();
    FinishLoading();
    return task == TalkLoadTask::Npc || task == TalkLoadTask::Stage ? 1 : 0;
}

void CTalkManager::FinishLoading()
{
    const TalkLoadTask task = loader.Task();
    loader.Finish();
    switch (task) {
    case TalkLoadTask::Talk:
        // The loader is joined: the texts it read replace those the drawing used meanwhile.
        texts.TakeLoadedBackLog();
        pause.AddItems(texts);
        screen.Bind(animationSet.Get());
        LoadCompanionScript();
        BeginText();
        RunTextStep();
        return;
    case TalkLoadTask::Script:
        LoadCompanionScript();
        BeginText();
        RunTextStep();
        return;
    case TalkLoadTask::Stage:
        battle.FinishStage();
        state = RunText;
        return;
    case TalkLoadTask::Npc:
        if (const auto finish = GetTalkHostHooks().npcSlots.finish) finish(battle.npcRequest.slot);
        sound.ApplySoundSettings();
        battle.FinishNpc();
        state = RunText;
        return;
    case TalkLoadTask::Ending: StartStaffRoll(); return;
    default: state = kEnded; return;
    }
}

void CTalkManager::RestartText(uint32_t offset)
{
    message.SetupMessage(script.Text(), script.Size(), offset);
    state = RunText;
    ResetMessage();
}

void CTalkManager::BeginText()
{
    page.ApplyPosition();
    message.SetupMessage(script.Text(), script.Size(), uint32_t(std::max(startOffset, 0)));
    ResetMessage();
    sound.ClearPageSound();
    state = RunText;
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
    talk_.battle.RequestStage(stage);
    if (talk_.battle.stageLoadPending != 0) talk_.message.SetBreak(TalkBreak_StageLoad, 0, 0, true);
    return args.AfterClose();
}

void CTalkManager::Draw()
{
    screen.Draw();
    if (state != Loading && companion_ != nullptr) companion_->Render(screen.shakeX, screen.shakeY);
    // The name plate sits on the message window: the back-log and the hidden view, which hide the
    // window, hide the plate with it.
    if (state != BackLogView && state != HiddenView) page.namePlate.DrawText();
    easyMessage.DrawText();
    screen.speakerCg.Draw(0, 0);
    screen.animes.Render();
    if (state == Choice && GetTalkHostHooks().choiceDraw != nullptr) GetTalkHostHooks().choiceDraw();
    screenFade.Draw();
    screen.DrawColourLayers();
    notice.Draw();
    if (state == BackLogView) backLog.Draw(texts.backLog[0], GetTalkHostHooks().menuDrawers);
    endingShows.Draw();
    if (state == PauseMenu) pause.menu.Draw(true);
    if (state == HiddenView) pause.DrawHiddenView(texts);
    if ((state == SoundOptions || state == MessageOptions) && GetTalkHostHooks().optionsDraw != nullptr) {
        GetTalkHostHooks().optionsDraw();
    }
    if (skipIndicatorShown && !texts.backLog[6].empty()) {
        const int32_t width = int32_t(texts.backLog[6].size()) * 8;
        DrawSysFontText(1280 + skipIndicatorOffset - width, 690, texts.backLog[6].c_str(), kSkipLayer);
    }
    // Under the pause menu and its option pages the interrupted page stays in view.
    const TalkFlowState pageState =
        state == PauseMenu || state == SoundOptions || state == MessageOptions ? savedState : state;
    // The narration layout dims the whole screen under its page.
    if (page.alternateLayout) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xC8000000u, kNarrationDimLayer, true);
    if (pageState < RunText || pageState > TimedWait || windowHidden != 0) return;
    page.Draw(message, revealed, revealTotal, textFade);
}
