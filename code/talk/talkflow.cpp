/*
 * Steps a talk through its states, several to a frame where a step returns 1. The usual circle is
 * RunText, which reads to the next break, ShowMessage, which reveals the characters and turns the
 * break into a wait, and that wait's step, which leads back to RunText. Loading, the views over
 * the talk and the ending shows are stepped by the manager behind talk_, but the state they run
 * under is kept here. Player input is handled ahead of the state's own step, unless the manager
 * locks it.
 */
#include "code/talk/talkflow.h"

#include <algorithm>

#include "code/talk/talkplayer.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kEndFadeLayer = 850;
// The menu sounds of opening a view over the talk or switching skip on, and of switching it off.
constexpr int32_t kMenuOpenSound = 156, kMenuCloseSound = 143;
// A frame whose steps keep changing state is cut off here and goes on in the next frame, so that
// a script that loops without a wait cannot hang the game.
constexpr int32_t kMaxStepsPerFrame = 4096;

// The frames of a timed wait (60 frames a second).
int32_t TimedWaitFrames(int32_t argument)
{
    // Zero is a code too: it means 120 frames, not an empty wait. A positive argument such as 90
    // is taken as frames, and one below the codes, such as -4, comes back negative, which
    // StepTimedWait treats as already over.
    switch (TalkTimedWait(argument)) {
    case TalkTimedWait::TwoSeconds: return 120;
    case TalkTimedWait::OneSecond: return 60;
    case TalkTimedWait::ThreeSeconds: return 180;
    case TalkTimedWait::FourSeconds: return 240;
    default: return argument;
    }
}

}  // namespace

void CTalkFlow::Clear()
{
    state = Idle;
    savedState = Idle;
    ending = 0;
    revealed = revealTotal = 0;
    // Reveal counts are characters times 100, so 100 shows one character a frame and 50 one in two
    // frames.
    revealStep = 100;
    waitArgument = 0;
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
}

bool CTalkFlow::StepFrame()
{
    bool objectsAdvance = false;
    for (int32_t steps = 0; steps < kMaxStepsPerFrame; ++steps) {
        // Each step sets objectsAdvance anew, so the last step run decides whether the screen
        // objects move.
        if (RunScriptStep(objectsAdvance) == 0) break;
    }
    return objectsAdvance;
}

bool CTalkFlow::IsAdvanceRequested()
{
    // While skip is on, HandleInput has already taken Confirm to switch skip off, so that press
    // does not turn the page as well.
    if (!autoMode && talk_.input.Take(CTalkInput::Confirm)) return true;
    return skipOn && skipFrames % 3 == 0;
}

void CTalkFlow::HandleInput()
{
    CTalkInput& input = talk_.input;
    // The page is tested first so that the button is not consumed when the back-log cannot open.
    // Skip goes off with it, or the pages would run on after the view closes.
    if (IsPageWaiting() && input.Take(CTalkInput::Button0)) {
        skipOn = false;
        talk_.OpenBackLog(true);
        CSoundEffect_Manager::Play("normal_se", kMenuOpenSound);
    }
    talk_.TakeStartKey();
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
        // Sliding in takes ten steps from 300 to 0. Sliding out takes eleven, because the
        // indicator is dropped at 330, once it is past 300.
        skipIndicatorOffset = skipOn ? std::max(0, skipIndicatorOffset - 30) : skipIndicatorOffset + 30;
        if (skipIndicatorOffset > 300) skipIndicatorShown = false;
    }
    if (skipOn) ++skipFrames;
}

int32_t CTalkFlow::RunScriptStep(bool& objectsAdvance)
{
    objectsAdvance = true;
    // Runs before the switch, so a state set by the input is the one stepped below.
    if (talk_.inputLocked == 0) HandleInput();
    switch (state) {
    case Begin:
        talk_.inputLocked = 0;
        talk_.page.SetupTexture();
        talk_.page.speakerName.clear();
        // The plate is made anew with the talk's own name fonts.
        talk_.page.namePlate.Reset();
        talk_.EnterLoading(TalkLoadTask::Talk);
        objectsAdvance = false;
        // Returning 0 leaves the first look at the load to the next frame.
        return 0;
    case Loading: {
        const int32_t result = talk_.UpdateLoading();
        objectsAdvance = result != 0;
        return result;
    }
    case RunText: return RunTextStep();
    // The frame ends here even when the break has set a new state, so the wait it starts is first
    // stepped in the next frame.
    case ShowMessage: ShowMessageStep(); return 0;
    case ObjectWait: return StepObjectWait();
    case BgmWait:
    case VoiceWait:
    case SeWait: return StepSoundWait();
    case ScriptWait: return StepScriptWait();
    case Choice: return StepChoice();
    case Jumping: talk_.JumpToTarget(); return 1;
    case Returning: return talk_.Return();
    case KeyWait: return StepKeyWait();
    case AfterKeyWait: return StepAfterKeyWait();
    case TimedWait: return StepTimedWait();
    case BackLogView:
        objectsAdvance = false;
        return talk_.StepBackLog();
    case PauseMenu:
        objectsAdvance = false;
        return talk_.UpdatePauseMenu();
    case HiddenView:
        objectsAdvance = false;
        return talk_.StepHiddenView();
    case SoundOptions:
    case MessageOptions:
        objectsAdvance = false;
        return talk_.StepOptionPage();
    case Ending:
        objectsAdvance = false;
        return StepEnding();
    case StaffRoll: return talk_.StepStaffRoll();
    case LastPictures: return talk_.StepLastPictures();
    default: objectsAdvance = false; return 0;
    }
}

int32_t CTalkFlow::StepTimedWait()
{
    // A "\\wk" wait (argument 1) also ends on the player's confirm, showing the window again.
    if (waitArgument == 1 && IsAdvanceRequested()) {
        talk_.SetWindowShown(true);
    } else if (timer < timerEnd) {
        ++timer;
        return 0;
    }
    state = RunText;
    return 1;
}

int32_t CTalkFlow::StepEnding()
{
    if (talk_.screenFade.IsRunning()) return 0;
    talk_.OnTalkEnd();
    // OnTalkEnd may have moved on to another state, which then runs in this same frame.
    return state == Ended ? 0 : 1;
}

int32_t CTalkFlow::RunTextStep()
{
    CD3DXTalkMessageDraw& message = talk_.message;
    message.RunText();
    talk_.page.Render(message);
    const int32_t breakCode = message.GetBreakCode();
    if (breakCode == TalkBreak_KeyWait || breakCode == TalkBreak_KeyWaitKeep) {
        // A page the player reads is kept in the back-log with the voice it was spoken with.
        talk_.backLog.AddPage(message.GetLines(), talk_.sound.lastVoice, breakCode == TalkBreak_KeyWait);
        talk_.sound.lastVoice.Clear();
    }
    // The two load breaks go straight to the loader without a reveal; the other breaks are acted
    // on after the text before them has been shown.
    switch (breakCode) {
    case TalkBreak_NpcLoad: talk_.EnterLoading(TalkLoadTask::Npc); break;
    case TalkBreak_StageLoad: talk_.EnterLoading(TalkLoadTask::Stage); break;
    default:
        state = ShowMessage;
        // The shown count is not reset here. On a page kept after a wait, with 10 characters shown
        // and 5 added, the reveal goes on from 1000 to 1500, so just the new ones appear
        // gradually.
        revealTotal = message.GetCharCount() * 100;
        break;
    }
    return 1;
}

void CTalkFlow::ShowMessageStep()
{
    if (talk_.windowHidden != 0) talk_.ShowHiddenMark();
    if (revealed < revealTotal) {
        // This confirm is used up completing the page, so turning it takes another press.
        if (IsAdvanceRequested()) {
            talk_.RevealHiddenWindow();
            revealed = revealTotal;
        } else if (talk_.IsInstantText()) {
            revealed = revealTotal;
        } else {
            // The lower bound of 1 keeps a zero or negative step from holding the page forever. A
            // total of 250 at step 100 goes 100, 200, 250, and the break is acted on in the frame
            // after.
            revealed = std::min(revealed + std::max(revealStep, 1), revealTotal);
            return;
        }
    }
    ActOnBreak();
}

void CTalkFlow::ActOnBreak()
{
    const CD3DXTalkMessageDraw& message = talk_.message;
    const int32_t argument1 = message.GetBreakArgument1();
    // A channel outside 0 to 2 falls back to channel 0.
    const auto channel = [&] { return argument1 >= 0 && argument1 <= 2 ? argument1 : 0; };
    switch (message.GetBreakCode()) {
    case TalkBreak_End: {
        talk_.screen.keyWaitMarkAuto.Hide();
        // The ending talks go on to the staff roll (the follow-up talk simply ends); the others
        // close with the end fade.
        const uint32_t flags = talk_.talkFlags;
        if (talk_.IsEndingTalk()) {
            if (talk_.followUpPlayed == 0) talk_.GotoStaffRoll(true);
            else state = Ended;
        } else if ((flags & kTalkFlagByPath) != 0 || flags == kTalkFlagTalk00 || flags == kTalkFlagBattleIntro ||
                   flags == kTalkFlagAfterBattle || flags == kTalkFlagBeforeBattle || flags == kTalkFlagUnstarted) {
            // kTalkFlagByPath needs just its bit set, while the other flags must equal the whole
            // of talkFlags; a mix of those without that bit ends at once, with no fade.
            EnterEnd();
        } else {
            state = Ended;
        }
        return;
    }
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
        if (hooks.choiceOpen != nullptr) hooks.choiceOpen(talk_.choices);
        return;
    }
    case TalkBreak_Jump: state = Jumping; return;
    case TalkBreak_Return: state = Returning; return;
    default: return;
    }
}

void CTalkFlow::EnterKeyWait(bool clearAfter)
{
    state = KeyWait;
    minFrames = 0;
    const bool pageSound = talk_.sound.HasPageSound();
    // These two counts matter when the page goes on by itself, since a confirm passes over both.
    // minFrames runs down while the sound plays, and holdFrames starts after it has ended. Without
    // auto mode, a hidden page with sound therefore stays at least 121 steps, and a silent one is
    // held for 300.
    if (!autoMode) {
        if (pageSound) {
            minFrames = 121;
            holdFrames = 0;
        } else {
            holdFrames = 300;
        }
    } else {
        holdFrames = pageSound ? autoWaitWithVoice : autoWaitWithoutVoice;
    }
    clearAfterWait = clearAfter;
    talk_.ShowKeyWaitMark();
    talk_.screen.keyWaitMark.SetSuppressed(talk_.windowHidden != 0);
}

int32_t CTalkFlow::StepObjectWait()
{
    // An argument that is neither code leaves busy false, so the wait ends at its first step.
    bool busy = false;
    if (TalkObjectWait(waitArgument) == TalkObjectWait::ScreenObjects) {
        busy = talk_.screen.IsMoving() || !talk_.battle.IsPatternWaitOver();
    } else if (TalkObjectWait(waitArgument) == TalkObjectWait::Shake) {
        busy = talk_.screen.IsQuaking();
    }
    if (busy) return 0;
    state = RunText;
    return 1;
}

int32_t CTalkFlow::StepSoundWait()
{
    CTalkSoundChannels& sound = talk_.sound;
    const size_t channel = size_t(waitArgument >= 0 && waitArgument < CTalkSoundChannels::kChannels ? waitArgument : 0);
    bool waiting = false;
    // A music wait lasts as long as the fade, not until the music ends, so looping music does not
    // block the script.
    if (state == BgmWait) {
        waiting = sound.bgm[channel].stream.IsFading();
    } else {
        // Only channel 0 marks its sound to be waited for.
        waiting = channel == 0 && sound.IsWaitedSoundPlaying(state == VoiceWait);
    }
    if (waiting) return 0;
    state = RunText;
    return 1;
}

int32_t CTalkFlow::StepScriptWait()
{
    if (talk_.IsCompanionWaiting(waitArgument)) return 0;
    state = RunText;
    return 1;
}

int32_t CTalkFlow::StepChoice()
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    // A negative row means the dialog is still open. With no poll hook the first row is taken at
    // once, so the talk cannot stall here.
    const int32_t row = hooks.choicePoll != nullptr ? hooks.choicePoll() : 0;
    if (row < 0) return 0;
    choiceResult = row;
    // Kept on the manager because later jump and branch commands compare against it, after this
    // state is left.
    talk_.chosenIndex = row;
    state = RunText;
    ResetMessage();
    return 1;
}

int32_t CTalkFlow::StepKeyWait()
{
    CTalkScreenObjects& screen = talk_.screen;
    if (minFrames > 0) --minFrames;
    if (talk_.windowHidden == 0) {
        screen.keyWaitMark.SetSuppressed(false);
        if (!screen.keyWaitMark.IsPlaying()) talk_.ShowKeyWaitMark();
    }
    if (IsAdvanceRequested()) {
        talk_.RevealHiddenWindow();
    } else {
        // Shown and without auto mode the page waits for the player; hidden or in auto mode it
        // goes on by itself once the page's voice and sound effect have ended and its hold and
        // minimum frames are over, so that no voice is cut off.
        if (!autoMode && talk_.windowHidden == 0) return 0;
        if (talk_.sound.IsWaitedSoundPlaying(true) || talk_.sound.IsWaitedSoundPlaying(false)) return 0;
        if (holdFrames > 0) {
            --holdFrames;
            return 0;
        }
        if (minFrames > 0) return 0;
    }
    state = AfterKeyWait;
    return 1;
}

int32_t CTalkFlow::StepAfterKeyWait()
{
    // The speed grows by 4 before it is added, so from 2 the fade runs 6, 16, 30, 48, 70, 96 and
    // then 100: six steps wait and the seventh closes the page.
    if (closeAfterKey && textFade < 100) {
        textFadeSpeed += 4;
        textFade = std::min(textFade + textFadeSpeed, 100);
        if (textFade < 100) return 0;
    }
    CTalkSoundChannels& sound = talk_.sound;
    // After a confirm or a skip the page's voice may still be sounding; it is cut before the next
    // text is read, which may start its own.
    sound.StopVoice(0);
    sound.StopSe(0);
    sound.ClearPageSound();
    talk_.screen.keyWaitMark.Hide();
    // Without the clearing, the lines and the shown count stay and the next text continues the
    // page.
    if (clearAfterWait) ResetMessage();
    closeAfterKey = false;
    textFade = 0;
    textFadeSpeed = 2;
    state = RunText;
    return 1;
}

bool CTalkFlow::IsPageWaiting() const
{
    const int32_t breakCode = talk_.message.GetBreakCode();
    // A page ending in this break counts while it is still being revealed; one that keeps its text
    // does not count, nor does a choice before its dialog opens.
    if (breakCode == TalkBreak_KeyWait) return state == KeyWait || state == ShowMessage;
    return breakCode == TalkBreak_Choice && state == Choice;
}

void CTalkFlow::ResetMessage()
{
    // The count must fall together with the text, or the next page would begin partly revealed.
    revealed = 0;
    talk_.message.BeginMessage();
    talk_.page.ClearLines();
    // The easy message goes with the page; its set-up stays for the next print.
    talk_.easyMessage.ClearLines();
}

void CTalkFlow::EnterEnd()
{
    ending = 1;
    state = Ending;
    // StepEnding holds the Ending state until this fade is over.
    talk_.screenFade.Start(0x000000u, 0, 255, 40, kEndFadeLayer);
}

void CTalkFlow::SetAutoMode(bool on, int32_t speed, int32_t waitWithVoice, int32_t waitWithoutVoice)
{
    autoMode = on;
    autoWaitWithVoice = waitWithVoice;
    autoWaitWithoutVoice = waitWithoutVoice;
    // Switching off ignores the given speed and restores 100. The new waits apply from the next
    // EnterKeyWait; a page already waiting keeps the hold it began with.
    revealStep = std::max(on ? speed : 100, 1);
}
