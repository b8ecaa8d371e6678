// The views the player opens over a running talk: the back-log of the pages read so far, and the
// message window the player hides and shows again.
#include "code/talk/talkplayer.h"

namespace {

// Without the options screen the window is shown and text is revealed gradually.
int32_t MessageSetting(int32_t word)
{
    const auto setting = GetTalkHostHooks().messageSetting;
    return setting != nullptr ? setting(word) : (word == 0 ? 1 : 0);
}

// Where the hidden mark blinks, from the screen centre.
constexpr int32_t kHiddenMarkX = 580, kHiddenMarkY = 280;

}  // namespace

void CTalkManager::SetWindowShown(bool shown)
{
    if (const auto setting = GetTalkHostHooks().messageSetting) setting(0) = shown ? 1 : 0;
    windowHidden = shown ? 0 : 1;
}

void CTalkManager::SyncWindowShown() { windowHidden = MessageSetting(0) == 0 ? 1 : 0; }

bool CTalkManager::IsInstantText() const { return MessageSetting(1) == 1; }

void CTalkManager::RevealHiddenWindow()
{
    SetWindowShown(true);
    screen.keyWaitMarkAuto.Hide();
    screen.keyWaitMark.SetSuppressed(false);
}

void CTalkManager::ShowHiddenMark()
{
    if (screen.keyWaitMarkAuto.Anime() == nullptr || screen.keyWaitMarkAuto.IsPlaying()) return;
    screen.keyWaitMarkAuto.Show();
    screen.keyWaitMarkAuto.SetPosition(kHiddenMarkX, kHiddenMarkY);
}

void CTalkManager::OpenBackLog(bool fromKey)
{
    screen.window.Hide(true);
    screen.keyWaitMark.SetHidden(true);
    if (fromKey) {
        flow.savedState = flow.state;
        sound.PauseVoices();
    }
    backLog.Open(fromKey);
    flow.state = BackLogView;
}

int32_t CTalkManager::StepBackLog()
{
    TalkBackLogInput view;
    view.upHeld = input.IsSet(CTalkInput::HeldUp);
    view.downHeld = input.IsSet(CTalkInput::HeldDown);
    view.fast = input.IsSet(CTalkInput::Button0Held);
    // Only the open view acts on a press; while it fades the presses stay unread.
    if (backLog.GetState() == CTalkBackLog::Shown) {
        view.confirm = input.Take(CTalkInput::Confirm);
        view.cancel = input.Take(CTalkInput::Cancel);
    }
    if (backLog.Update(view)) return 0;
    screen.window.Hide(false);
    screen.keyWaitMark.SetHidden(false);
    if (!backLog.IsOpenedFromKey()) {
        // Opened from the pause menu: the menu opens anew over the talk.
        OpenPauseMenu(false, false);
        return 1;
    }
    flow.state = flow.savedState;
    sound.ResumeVoices();
    return 1;
}

void CTalkManager::SetSpeakerName(const char* name, int32_t value1, int32_t value2)
{
    // The narration layout shows no speaker: the name plate and the back-log's next entry keep
    // what they had.
    if (page.alternateLayout) return;
    page.SetSpeakerName(name);
    backLog.SetPendingSpeaker(value1, value2);
    backLog.SetPendingName(page.speakerName);
}

void CTalkManager::ShowKeyWaitMark() { page.ShowKeyWaitMark(message.GetLines(), screen.keyWaitMark); }
