// The pause menu over a running talk: the items a talk offers, the menu's open and close as the
// talk drives them, what each item does, the hidden-window view and the sound and message option
// pages opened from it.
#include <algorithm>

#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kPauseOpenSound = 156;
// The option pages the menu opens and the layer they are drawn from.
constexpr int32_t kSoundOptionPage = 1, kMessageOptionPage = 15, kOptionPageLayer = 798;
constexpr int32_t kHiddenGuideY = 656, kHiddenGuideLayer = 785, kHiddenBlinkFrames = 120;
constexpr int32_t kModeCodeArcade = 0, kModeCodeStory = 5;

}  // namespace

int32_t CTalkManager::AddPauseMenuItem(int32_t action, int32_t label, int32_t question, bool closesWithFade)
{
    const auto text = [this](int32_t n) { return texts.BackLogText(n); };
    return pauseMenu.AddItem(action, text(label), question >= 0, text(question), text(1), closesWithFade);
}

void CTalkManager::AddPauseMenuItems()
{
    pauseMenu.ClearItems();
    const TalkRouteContext route = CurrentTalkRoute();
    if (route.playType != 0) return;
    const bool story = route.modeCode == kModeCodeStory;
    if (route.modeCode == kModeCodeArcade) AddPauseMenuItem(PauseSkip, 13, 14, true);
    AddPauseMenuItem(PauseBackLog, 11, -1, true);
    AddPauseMenuItem(PauseHideWindow, 8, -1, true);
    if (story) AddPauseMenuItem(PauseEndTalk, 15, 16, true);
    AddPauseMenuItem(PauseSoundOptions, 9, -1, false);
    AddPauseMenuItem(PauseMessageOptions, 10, -1, false);
    AddPauseMenuItem(PauseToTitle, 17, story ? 19 : 18, true);
    AddPauseMenuItem(PauseToTitleMenu, 20, story ? 22 : 21, true);
    AddPauseMenuItem(PauseResume, 7, -1, true);
}

bool CTalkManager::IsPauseMenuAllowed() const { return IsPageWaiting() && !pauseMenu.Items().empty(); }

void CTalkManager::OpenPauseMenu(bool saveState, bool reopen)
{
    if (saveState) {
        savedState = state;
        sound.PauseVoices();
    }
    pauseMenu.SetConfirmDialog(GetTalkHostHooks().confirmDialog);
    pauseMenu.SetDrawers(GetTalkHostHooks().menuDrawers);
    pauseMenu.titleText = texts.backLog[1];
    if (reopen) {
        pauseMenu.ShowAtOnce();
    } else {
        pauseMenu.Reset();
        pauseMenu.Open();
    }
    state = PauseMenu;
}

int32_t CTalkManager::UpdatePauseMenu()
{
    if (pauseMenu.GetState() == CTalkModePauseMenu::kOpen) {
        if (input.Take(CTalkInput::Up)) {
            pauseMenu.CursorUp();
        } else if (input.Take(CTalkInput::Down)) {
            pauseMenu.CursorDown();
        } else if (input.Take(CTalkInput::Left)) {
            pauseMenu.PreviousValue(true);
        } else if (input.Take(CTalkInput::Right)) {
            pauseMenu.NextValue(true);
        } else if (input.Take(CTalkInput::Cancel) || input.Take(CTalkInput::Start)) {
            pauseMenu.Cancel();
        } else if (input.Take(CTalkInput::ConfirmAgain)) {
            pauseMenu.Confirm();
        }
    }
    pauseMenu.Update();
    if (!pauseMenu.IsFinished()) return 0;
    state = savedState;
    const CTalkModePauseMenu::Item* item = pauseMenu.SelectedItem();
    // The message options may have hidden or shown the window meanwhile.
    SyncWindowShown();
    if (windowHidden != 0) {
        keyWaitMark.Hide();
        ShowHiddenMark();
    } else {
        keyWaitMarkAuto.Hide();
        // Back to the talk: the mark shows again with the key wait's next step.
        if (item != nullptr && item->action == PauseResume) keyWaitMark.SetSuppressed(true);
        if (state == KeyWait && !keyWaitMark.IsPlaying()) ShowKeyWaitMark();
    }
    if (pauseMenu.GetResult() != CTalkModePauseMenu::Chosen || item == nullptr) {
        sound.ResumeVoices();
        return 1;
    }
    switch (item->action) {
    case PauseResume: sound.ResumeVoices(); break;
    case PauseHideWindow: EnterHiddenView(); break;
    case PauseBackLog: OpenBackLog(false); break;
    case PauseEndTalk:
    case PauseToTitle:
    case PauseToTitleMenu:
        // End kinds 6-8: the host applies the talk's exit request once the end fade is over.
        endKind = item->action + 2;
        StopAllSounds(0);
        EnterEnd();
        break;
    case PauseSkip:
        skippedByPlayer = 1;
        SkipToEnd();
        break;
    case PauseSoundOptions: OpenOptionPage(SoundOptions); break;
    case PauseMessageOptions: OpenOptionPage(MessageOptions); break;
    default: sound.ResumeVoices(); break;
    }
    return 1;
}

void CTalkManager::ShowTalkOverlays(bool shown)
{
    window.Hide(!shown);
    keyWaitMark.SetHidden(!shown);
    keyWaitMarkAuto.SetHidden(!shown);
    title.SetHidden(!shown);
    cinemaScope.SetHidden(!shown);
}

void CTalkManager::EnterHiddenView()
{
    state = HiddenView;
    ShowTalkOverlays(false);
    hiddenBlink = 0;
}

int32_t CTalkManager::StepHiddenView()
{
    if (input.Take(CTalkInput::Cancel) || input.Take(CTalkInput::Start) || input.Take(CTalkInput::ConfirmAgain)) {
        ShowTalkOverlays(true);
        stageBoard.SetHidden(false);
        OpenPauseMenu(false, false);
        return 1;
    }
    hiddenBlink = (hiddenBlink + 1) % kHiddenBlinkFrames;
    return 0;
}

void CTalkManager::DrawHiddenView() const
{
    // The hint fades in over a second and out over the next.
    const std::string& hint = texts.backLog[5];
    const int32_t alpha = hiddenBlink < 60 ? hiddenBlink * 255 / 60 : (30600 - hiddenBlink * 255) / 60;
    if (const auto bar = GetTalkHostHooks().menuDrawers.keyGuideBar; bar != nullptr && !hint.empty()) {
        bar(kHiddenGuideY, hint.c_str(), uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFFu, kHiddenGuideLayer);
        return;
    }
    DrawTalkMenuText((1280 - GetSysFontTextWidth(hint.c_str())) / 2, kHiddenGuideY, hint, alpha, kHiddenGuideLayer);
}

void CTalkManager::OpenOptionPage(int32_t optionState)
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.optionsOpen == nullptr) {
        // Without the options screen the menu simply stays open.
        pauseMenu.ShowAtOnce();
        state = PauseMenu;
        return;
    }
    hooks.optionsOpen(optionState == SoundOptions ? kSoundOptionPage : kMessageOptionPage, kOptionPageLayer);
    state = optionState;
}

int32_t CTalkManager::StepOptionPage()
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    const bool closed = hooks.optionsStep == nullptr || hooks.optionsStep();
    if (state == SoundOptions) ApplyTalkSoundOptions();
    if (!closed) return 0;
    pauseMenu.ShowAtOnce();
    state = PauseMenu;
    return 1;
}

void CTalkManager::ApplyTalkSoundOptions()
{
    const CSystemSettingData& options = GetSystemSettingData();
    const int32_t bgm = std::min<int32_t>(options.GetBgmVolume(), 100);
    const int32_t se = std::min<int32_t>(options.GetSeVolume(), 100);
    const int32_t voice = std::min<int32_t>(options.GetVoiceVolume(), 100);
    SoundSettingBlock& block = GetSaveDataSet().soundSetting.record;
    block.bgmVolume = uint32_t(bgm);
    block.channelVolumes[0] = uint32_t(se);
    block.channelVolumes[1] = uint32_t(voice);
    if (const auto reapply = GetTalkHostHooks().reapplyGameBgmVolume) reapply();
    CSoundEffect_Manager::SetCategoryVolume(se * 100, 0);
    CSoundEffect_Manager::SetCategoryVolume(voice * 100, 1);
    sound.SetCategoryVolumes(bgm * 100, voice * 100, se * 100);
}

void CTalkManager::TakeStartKey()
{
    if (pauseMenu.IsShown() || state == HiddenView || !input.Take(CTalkInput::Start)) return;
    if (CurrentTalkRoute().playType != 0 || state == StaffRoll || state == LastPictures) {
        const bool fading = screenFade.active && !screenFade.AtLastFrame();
        if (!fading && loading == 0 && ending == 0) SkipToEnd();
        return;
    }
    if (!IsPauseMenuAllowed()) return;
    skipOn = false;
    OpenPauseMenu(true, false);
    CSoundEffect_Manager::Play("normal_se", kPauseOpenSound);
}
