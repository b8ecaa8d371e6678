// The views the player opens over a running talk: the back-log of the pages read so far.
#include "code/talk/talkplayer.h"

bool CTalkManager::IsPageWaiting() const
{
    const int32_t breakCode = message.GetBreakCode();
    if (breakCode == TalkBreak_KeyWait) return state == KeyWait || state == ShowMessage;
    return breakCode == TalkBreak_Choice && state == Choice;
}

void CTalkManager::OpenBackLog(bool fromKey)
{
    backLogFromKey = fromKey;
    window.Hide(true);
    keyWaitMark.SetHidden(true);
    if (fromKey) {
        savedState = state;
        sound.PauseVoices();
    }
    backLog.Open();
    state = BackLogView;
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
    window.Hide(false);
    keyWaitMark.SetHidden(false);
    if (!backLogFromKey) {
        // Opened from the pause menu: the menu opens anew over the talk.
        OpenPauseMenu(false, false);
        return 1;
    }
    state = savedState;
    sound.ResumeVoices();
    return 1;
}
