// The pause menu over a running talk: the items a talk offers, the menu's open and close as the
// talk drives them, what each item does, the hidden-window view and the sound and message option
// pages opened from it.
#include "code/talk/talkpause.h"

#include <algorithm>

#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talkinput.h"
#include "code/talk/talkplayer.h"
#include "code/talk/talktexts.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kPauseOpenSound = 156;
// The option pages the menu opens and the layer they are drawn from.
constexpr int32_t kSoundOptionPage = 1, kMessageOptionPage = 15, kOptionPageLayer = 798;
constexpr int32_t kHiddenGuideY = 656, kHiddenGuideLayer = 785, kHiddenBlinkFrames = 120;
constexpr int32_t kModeCodeArcade = 0, kModeCodeStory = 5;

}  // namespace

// ---- the pause menu as the talk uses it ----------------------------------------------------------

void CTalkPauseFlow::AddItem(const CTalkTexts& texts, TalkPauseAction action, int32_t label, int32_t question,
                             bool closesWithFade)
{
    const auto text = [&texts](int32_t n) { return texts.BackLogText(n); };
    // A negative question number means no confirmation, so the choice acts without asking; text 1
    // serves as the title of every item.
    menu.AddItem(int32_t(action), text(label), question >= 0, text(question), text(1), closesWithFade);
}

void CTalkPauseFlow::AddItems(const CTalkTexts& texts)
{
    // Cleared before the play type is checked: other plays end with an empty list, which
    // IsPauseMenuAllowed takes as no pause menu.
    menu.ClearItems();
    const TalkRouteContext route = CurrentTalkRoute();
    if (route.playType != 0) return;
    const bool story = route.modeCode == kModeCodeStory;
    if (route.modeCode == kModeCodeArcade) AddItem(texts, TalkPauseAction::Skip, 13, 14, true);
    AddItem(texts, TalkPauseAction::BackLog, 11, -1, true);
    AddItem(texts, TalkPauseAction::HideWindow, 8, -1, true);
    if (story) AddItem(texts, TalkPauseAction::EndTalk, 15, 16, true);
    // The option pages close the menu without a fade, because it comes back at once when the page
    // is left.
    AddItem(texts, TalkPauseAction::SoundOptions, 9, -1, false);
    AddItem(texts, TalkPauseAction::MessageOptions, 10, -1, false);
    AddItem(texts, TalkPauseAction::ToTitle, 17, story ? 19 : 18, true);
    AddItem(texts, TalkPauseAction::ToTitleMenu, 20, story ? 22 : 21, true);
    AddItem(texts, TalkPauseAction::Resume, 7, -1, true);
}

void CTalkPauseFlow::Open(const CTalkTexts& texts, bool reopen)
{
    menu.SetConfirmDialog(GetTalkHostHooks().confirmDialog);
    menu.SetDrawers(GetTalkHostHooks().menuDrawers);
    menu.titleText = texts.backLog[1];
    // Reset must come before Open, which does nothing unless the state is kClosed, and a finished
    // menu stays in kFinished. The cursor survives both, so the menu comes up on the row last
    // used.
    if (reopen) {
        menu.ShowAtOnce();
    } else {
        menu.Reset();
        menu.Open();
    }
}

bool CTalkPauseFlow::Update(CTalkInput& input)
{
    // Keys count only in the open state, and the chain lets at most one of them act per frame.
    if (menu.GetState() == CTalkModePauseMenu::kOpen) {
        if (input.Take(CTalkInput::Up)) {
            menu.CursorUp();
        } else if (input.Take(CTalkInput::Down)) {
            menu.CursorDown();
        } else if (input.Take(CTalkInput::Left)) {
            menu.PreviousValue(true);
        } else if (input.Take(CTalkInput::Right)) {
            menu.NextValue(true);
        } else if (input.Take(CTalkInput::Cancel) || input.Take(CTalkInput::Start)) {
            menu.Cancel();
        } else if (input.Take(CTalkInput::ConfirmAgain)) {
            menu.Confirm();
        }
    }
    // Runs after the keys, so a menu told to close with its fade takes the first closing step in
    // the same frame.
    menu.Update();
    return menu.IsFinished();
}

bool CTalkPauseFlow::IsSelected(TalkPauseAction action) const
{
    // Looks at the cursor alone, not at the result: a menu cancelled on this row also answers
    // true.
    const CTalkModePauseMenu::Item* item = menu.SelectedItem();
    return item != nullptr && TalkPauseAction(item->action) == action;
}

bool CTalkPauseFlow::StepHiddenView(CTalkInput& input)
{
    if (input.Take(CTalkInput::Cancel) || input.Take(CTalkInput::Start) || input.Take(CTalkInput::ConfirmAgain)) {
        return true;
    }
    hiddenBlink = (hiddenBlink + 1) % kHiddenBlinkFrames;
    return false;
}

void CTalkPauseFlow::DrawHiddenView(const CTalkTexts& texts) const
{
    // The hint fades in over a second and out over the next.
    const std::string& hint = texts.backLog[5];
    // 30600 is 120 times 255: frame 30 gives 127, frame 60 gives 255, frame 90 gives 127 again and
    // frame 119 gives 4.
    const int32_t alpha = hiddenBlink < 60 ? hiddenBlink * 255 / 60 : (30600 - hiddenBlink * 255) / 60;
    if (const auto bar = GetTalkHostHooks().menuDrawers.keyGuideBar; bar != nullptr && !hint.empty()) {
        bar(kHiddenGuideY, hint.c_str(), uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFFu, kHiddenGuideLayer);
        return;
    }
    DrawTalkMenuText((1280 - GetSysFontTextWidth(hint.c_str())) / 2, kHiddenGuideY, hint, alpha, kHiddenGuideLayer);
}

bool CTalkPauseFlow::OpenOptionPage(TalkOptionPage page)
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    // Choosing the page has already finished the menu, so it must be put back into its open state
    // here.
    if (hooks.optionsOpen == nullptr) {
        // Without the options screen the menu simply stays open.
        menu.ShowAtOnce();
        return false;
    }
    hooks.optionsOpen(page == TalkOptionPage::Sound ? kSoundOptionPage : kMessageOptionPage, kOptionPageLayer);
    return true;
}

bool CTalkPauseFlow::StepOptionPage()
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    // Without a step hook the page counts as closed, so the talk does not get stuck in an option
    // state.
    return hooks.optionsStep == nullptr || hooks.optionsStep();
}

// ---- the talk's states around the menu ----------------------------------------------------------------

bool CTalkManager::IsPauseMenuAllowed() const { return flow.IsPageWaiting() && !pause.menu.Items().empty(); }

void CTalkManager::OpenPauseMenu(bool saveState, bool reopen)
{
    // Not saved on the way back from the hidden view: savedState still holds the talk's own state,
    // and saving now would make the menu return to HiddenView.
    if (saveState) {
        flow.savedState = flow.state;
        sound.PauseVoices();
    }
    pause.Open(texts, reopen);
    flow.state = PauseMenu;
}

int32_t CTalkManager::UpdatePauseMenu()
{
    if (!pause.Update(input)) return 0;
    // Restored before anything else, as the key-wait check below reads it and the chosen action
    // may replace it with a state of its own.
    flow.state = flow.savedState;
    const CTalkModePauseMenu::Item* item = pause.menu.SelectedItem();
    // The message options may have hidden or shown the window meanwhile.
    SyncWindowShown();
    if (windowHidden != 0) {
        screen.keyWaitMark.Hide();
        ShowHiddenMark();
    } else {
        screen.keyWaitMarkAuto.Hide();
        // Back to the talk: the mark shows again with the key wait's next step.
        if (pause.IsSelected(TalkPauseAction::Resume)) screen.keyWaitMark.SetSuppressed(true);
        if (flow.state == KeyWait && !screen.keyWaitMark.IsPlaying()) ShowKeyWaitMark();
    }
    if (pause.menu.GetResult() != CTalkModePauseMenu::Chosen || item == nullptr) {
        sound.ResumeVoices();
        return 1;
    }
    RunPauseAction(TalkPauseAction(item->action));
    return 1;
}

// Runs the chosen item on the restored talk state. Resume and unknown actions wake the voices;
// hiding the window and the option pages do not do so here, since the menu returns after them.
void CTalkManager::RunPauseAction(TalkPauseAction action)
{
    switch (action) {
    case TalkPauseAction::Resume: sound.ResumeVoices(); return;
    case TalkPauseAction::HideWindow:
        flow.state = HiddenView;
        screen.ShowOverlays(false);
        pause.EnterHiddenView();
        return;
    case TalkPauseAction::BackLog: OpenBackLog(false); return;
    // The host applies the talk's exit request once the end fade is over.
    case TalkPauseAction::EndTalk: endKind = TalkEndKind::LeaveTalk; break;
    case TalkPauseAction::ToTitle: endKind = TalkEndKind::ToTitle; break;
    case TalkPauseAction::ToTitleMenu: endKind = TalkEndKind::ToTitleMenu; break;
    case TalkPauseAction::Skip:
        skippedByPlayer = 1;
        SkipToEnd();
        return;
    case TalkPauseAction::SoundOptions: OpenOptionPage(SoundOptions); return;
    case TalkPauseAction::MessageOptions: OpenOptionPage(MessageOptions); return;
    default: sound.ResumeVoices(); return;
    }
    // Reached only by the three exits that set endKind; the other cases have returned.
    StopAllSounds(0);
    flow.EnterEnd();
}

int32_t CTalkManager::StepHiddenView()
{
    if (!pause.StepHiddenView(input)) return 0;
    screen.ShowOverlays(true);
    screen.stageBoard.SetHidden(false);
    // Leads back to the pause menu, not straight to the talk, with the saved state kept.
    OpenPauseMenu(false, false);
    return 1;
}

void CTalkManager::OpenOptionPage(TalkFlowState optionState)
{
    const bool opened = pause.OpenOptionPage(optionState == SoundOptions ? TalkOptionPage::Sound : TalkOptionPage::Message);
    // UpdatePauseMenu has already put the talk's state back, so PauseMenu must be set again when
    // no page opened.
    flow.state = opened ? optionState : PauseMenu;
}

int32_t CTalkManager::StepOptionPage()
{
    const bool closed = CTalkPauseFlow::StepOptionPage();
    // Comes before the check for closing, so the sound settings are applied on the page's last
    // frame too.
    if (flow.state == SoundOptions) sound.ApplySoundSettings();
    if (!closed) return 0;
    pause.menu.ShowAtOnce();
    flow.state = PauseMenu;
    return 1;
}

void CTalkManager::TakeStartKey()
{
    // The key is asked for last, so that a press during the menu or the hidden view is left for
    // their own handling.
    if (pause.menu.IsShown() || flow.state == HiddenView || !input.Take(CTalkInput::Start)) return;
    if (CurrentTalkRoute().playType != 0 || flow.state == StaffRoll || flow.state == LastPictures) {
        // No skip while the screen fades, something loads or an ending is under way.
        if (!screenFade.IsRunning() && !loader.IsLoading() && flow.ending == 0) SkipToEnd();
        return;
    }
    if (!IsPauseMenuAllowed()) return;
    flow.skipOn = false;
    OpenPauseMenu(true, false);
    CSoundEffect_Manager::Play("normal_se", kPauseOpenSound);
}
