/*
 * Drives one talk: its files load on the loader thread, then the flow steps through the script
 * text and the page is drawn. Update reads the input, lets the flow advance and moves the timed
 * effects; UpdateLoading polls the loader and FinishLoading turns a finished task into the next
 * flow state. Commands met in the text come back through TextOwner, which can break the text for a
 * load. The loader thread fills the same script, texts and animation set that the game thread
 * uses, so it is joined before they are bound or released.
 */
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

constexpr const char* kStoryConfigPath = "BattleRes/talk/script/TalkMessageConfig.ini";
constexpr const char* kStageCommand = "@LOAD_BATTLE_BG@";

constexpr int32_t kNarrationDimLayer = 769, kSkipLayer = 795;

}  // namespace

CTalkManager::CTalkManager()
{
    message.Attach(&textOwner_);
    Clear();
}

CTalkManager::~CTalkManager() { Finalize(); }

void CTalkManager::Clear()
{
    // Finalize comes first because it joins the loader thread; the resets below would otherwise
    // race with a load still writing.
    Finalize();
    flow.Clear();
    talkFlags = 0;
    talkMode = -1;
    endKind = TalkEndKind::None;
    stageDrawing = 0;
    objectsStarted = 0;
    inputLocked = 1;
    followUpPlayed = 0;
    skippedByPlayer = 0;
    pause.hiddenBlink = 0;
    endingShows.Clear();
    input = CTalkInput{};
    sound.ClearPageSound();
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
    // -1 leaves the override off: ResolveBranchOverride acts only on a switch of 0.
    branchOverrideValue_ = -1;
    branchOverrideSwitch_ = -1;
    screen.Clear();
    page.alternateLayout = false;
    animationSet.Reset();
}

void CTalkManager::Finalize()
{
    // The load task holds references to the script, texts, pause menu and animation set, so its
    // thread must end before any of them is released.
    loader.CancelAndJoin();
    StopAllSounds(1);
    if (companion_ != nullptr) companion_->Unload();
    companion_.reset();
    script.Release();
    substitution.clear();
    // The message keeps a bare pointer into the script's text, which has just been released.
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
    // CancelAndJoin leaves the cancel flag up; while it stands, Poll would report Running for
    // every status.
    loader.ClearCancel();
    scriptPath.clear();
    startOffset = -1;
    choices.clear();
}

int32_t CTalkManager::SetScriptPath(const char* path)
{
    // A null path or a missing file returns 0 and leaves the earlier path in place.
    if (path == nullptr || !CFileAllocMemoyData::FileExists(path)) return 0;
    scriptPath = path;
    return 1;
}

void CTalkManager::Start()
{
    flow.state = Begin;
    // Story play lays its talks out with the story configuration, every other play with the
    // arcade one; each only when it is loaded.
    const char* config = CurrentTalkRoute().scriptSet == kTalkScriptSetStory ? kStoryConfigPath : kArcadeTalkMessageConfigPath;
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
    // Input is read before the flow steps, so a press acts in the frame it arrives.
    ReadInput();
    if (flow.StepFrame()) {
        objectsStarted = 1;
        screen.Update();
        for (CTalkSoundPlayer* player : sound.AllPlayers()) player->stream.UpdateFade();
        ++frameCounter;
        // The companion script stands still while a load is in progress.
        if (flow.state != Loading && companion_ != nullptr) companion_->Update();
    }
    // The fade and the notice step on every update, also when the flow reports no frame step.
    screenFade.Step();
    notice.Step();
}

void CTalkManager::ReadInput()
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    uint32_t flags = hooks.input != nullptr ? hooks.input() : 0;
    // A collection run reads every talk through without a player: confirm is pressed on every
    // frame and start never is.
    if (TalkRecorderExists()) {
        flags |= (1u << CTalkInput::Confirm) | (1u << CTalkInput::ConfirmHeld);
        flags &= ~((1u << CTalkInput::Start) | (1u << CTalkInput::StartHeld));
    }
    input.Read(flags);
}

bool CTalkManager::IsCompanionWaiting(int32_t argument)
{
    return companion_ != nullptr && companion_->Wait(argument) == 1;
}

bool CTalkManager::HasCompanionScript() const { return companion_ != nullptr && companion_->IsLoaded(); }

void CTalkManager::LoadCompanionScript()
{
    UnloadCompanionScript();
    auto companion = std::make_unique<CTalkCompanionScript>();
    // The new companion is kept only if its file loads, so a null companion_ simply means that the
    // talk has none.
    if (companion->Load(TalkCompanionPath(scriptPath).c_str())) companion_ = std::move(companion);
}

void CTalkManager::UnloadCompanionScript()
{
    if (companion_ != nullptr) companion_->Unload();
    companion_.reset();
}

void CTalkManager::SkipToEnd()
{
    // A page that has begun to appear is shown whole; one with nothing revealed stays that way.
    if (flow.revealed > 0) flow.revealed = flow.revealTotal;
    StopAllSounds(0);
    flow.EnterEnd();
    screen.keyWaitMarkAuto.Hide();
}

// Picks the branch of a conditional jump, given the script's own index. With the switch at 0, a
// talk started by path takes the override value unless that is -1. Any other talk goes by the
// ending counter: 0 or 1 gives branch 1, 2 gives branch 0, and 3 or more keeps the index.
int32_t CTalkManager::ResolveBranchOverride(int32_t index) const
{
    if (branchOverrideSwitch_ != 0) return index;
    if ((talkFlags & kTalkFlagByPath) != 0) return branchOverrideValue_ != -1 ? branchOverrideValue_ : index;
    const int32_t count = CurrentTalkRoute().endingCount6;
    if (count <= 1) return 1;
    return count == 2 ? 0 : index;
}

// Only asks for the load; the thread starts when UpdateLoading next calls StartRequested.
void CTalkManager::EnterLoading(TalkLoadTask task)
{
    flow.state = Loading;
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.loadingRestart != nullptr) hooks.loadingRestart();
    loader.Request(task);
}

// Runs on the loader thread. The targets are references to the manager's own members, not copies,
// so the game thread has to leave them alone until the loader is joined.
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
    // The task captures this, so the thread may not outlive the manager; the destructor joins it
    // through Finalize.
    loader.StartRequested([this](TalkLoadTask task) { return RunLoadTask(task); });
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.loadingUpdate != nullptr) hooks.loadingUpdate();
    const TalkLoadStatus status = loader.Poll();
    if (status == TalkLoadStatus::Running) return 0;
    if (status == TalkLoadStatus::Failed) {
        flow.state = kFailed;
        return 0;
    }
    if (status == TalkLoadStatus::Cancelled) return 0;
    // Read before FinishLoading, which sets the loader's task back to None.
    const TalkLoadTask task = loader.Task();
    FinishLoading();
    // 1 tells the caller that a load asked for in mid-text is over and the text can go on; the
    // other tasks answer 0.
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
        // The window pattern has only now been read, so the screen can be bound to it no earlier.
        screen.Bind(animationSet.Get());
        LoadCompanionScript();
        BeginText();
        // The first text step runs in the same call as the end of the load.
        flow.RunTextStep();
        return;
    case TalkLoadTask::Script:
        LoadCompanionScript();
        BeginText();
        flow.RunTextStep();
        return;
    case TalkLoadTask::Stage:
        battle.FinishStage();
        // Unlike the talk and script tasks, this does not set the message up again: its offset
        // already lies behind the command that asked for the stage, and the text resumes there.
        flow.state = RunText;
        return;
    case TalkLoadTask::Npc:
        if (const auto finish = GetTalkHostHooks().npcSlots.finish) finish(battle.npcRequest.slot);
        sound.ApplySoundSettings();
        battle.FinishNpc();
        flow.state = RunText;
        return;
    case TalkLoadTask::Ending: StartStaffRoll(); return;
    default: flow.state = kEnded; return;
    }
}

// Runs the loaded script from another offset. BeginText differs in that it also applies the page
// position, clears the page sound and uses startOffset.
void CTalkManager::RestartText(uint32_t offset)
{
    message.SetupMessage(script.Text(), script.Size(), offset);
    flow.state = RunText;
    flow.ResetMessage();
}

void CTalkManager::BeginText()
{
    page.ApplyPosition();
    // A startOffset of -1, the value Finalize leaves, becomes 0: the start of the script.
    message.SetupMessage(script.Text(), script.Size(), uint32_t(std::max(startOffset, 0)));
    flow.ResetMessage();
    sound.ClearPageSound();
    flow.state = RunText;
}

// Offers a command to the flow, then to the screen objects, then tests for the stage load. The
// pointer returned is where the text goes on; null means that nobody knows the command, and the
// message then draws it as text.
const char* CTalkManager::TextOwner::RunTalkCommand(const char* text, const char* end)
{
    if (const char* after = talk_.RunFlowCommand(text, end)) return after;
    if (const char* after = talk_.RunObjectCommand(text, end)) return after;
    const size_t length = std::strlen(kStageCommand);
    // The length is compared first so that memcmp never reads beyond the end of the text.
    if (size_t(end - text) < length || std::memcmp(text, kStageCommand, length) != 0) return nullptr;
    CTalkArgumentCursor args(text + length, end);
    int32_t stage = 0;
    // Without a list the stage is 0.
    if (args.Open() && !args.ReadInt(stage, false)) stage = 0;
    talk_.battle.RequestStage(stage);
    // The break is set only when the request left a load pending; otherwise the text runs on
    // without a stop.
    if (talk_.battle.stageLoadPending != 0) talk_.message.SetBreak(TalkBreak_StageLoad, 0, 0, true);
    return args.AfterClose();
}

// The calls run in a set sequence, and the page comes last. States that cover the page, such as
// the back-log, leave at the range test near the end, while the pause menu and its options are
// drawn and the interrupted page still follows.
void CTalkManager::Draw()
{
    const TalkFlowState& state = flow.state;
    screen.Draw();
    if (state != Loading && companion_ != nullptr) companion_->Render(screen.shakeX, screen.shakeY);
    // The name plate sits on the message window: the back-log and the hidden view, which hide the
    // window, hide the plate and the easy message's text with it.
    if (state != BackLogView && state != HiddenView) {
        page.namePlate.DrawText();
        easyMessage.DrawText();
    }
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
    if (flow.skipIndicatorShown && !texts.backLog[6].empty()) {
        // The text is right-aligned at 8 pixels a byte: 10 bytes take 80 pixels, so with an offset
        // of 0 it starts at x 1200.
        const int32_t width = int32_t(texts.backLog[6].size()) * 8;
        DrawSysFontText(1280 + flow.skipIndicatorOffset - width, 690, texts.backLog[6].c_str(), kSkipLayer);
    }
    // Under the pause menu and its option pages the interrupted page stays in view.
    const TalkFlowState pageState =
        state == PauseMenu || state == SoundOptions || state == MessageOptions ? flow.savedState : state;
    // The narration layout dims the whole screen under its page.
    if (page.alternateLayout) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xC8000000u, kNarrationDimLayer, true);
    // This range test relies on the order of the flow states: those that show a page must lie
    // between RunText and TimedWait.
    if (pageState < RunText || pageState > TimedWait || windowHidden != 0) return;
    page.Draw(message, flow.revealed, flow.revealTotal, flow.textFade);
}
