/*
 * Plays the talk screen's overlay parts on animations that belong to someone else. Attach binds
 * the animation first; without one the frame, position and alpha helpers do nothing. Show and Hide
 * rebuild the frame list, and UpdateFade then steps the fade and writes it into the animation's
 * colour. The stage board also uses that call to follow whether the battle stage is in use, while
 * the cinema scope uses it to drive a state machine of its own.
 */
#include "code/talk/talkparts.h"
#include "code/talk/talkhosthooks.h"

#include "code/panimanager/pani_frame.h"

namespace {

constexpr int32_t kScopePriority = 480;
constexpr float kScopeFrameSeconds = 0.125f;
constexpr int32_t kScopeEndingMode = 2;

}  // namespace

// ---- base ---------------------------------------------------------------------------------------------

void CTalkPAniObjectBase::Reset()
{
    // Lets go of the animation with its frames untouched; Stop does the opposite, clearing the
    // frames and keeping the binding.
    fade_.Reset();
    anime_ = nullptr;
}

void CTalkPAniObjectBase::Stop()
{
    fade_.Reset();
    ClearFrames();
}

void CTalkPAniObjectBase::FadeIn(bool skip) { fade_.StartIn(skip); }

void CTalkPAniObjectBase::FadeOut(bool skip) { fade_.StartOut(skip); }

void CTalkPAniObjectBase::UpdateFade()
{
    fade_.Step();
    WriteAlpha();
}

void CTalkPAniObjectBase::SetHidden(bool hidden)
{
    // Does nothing on an empty list, so a hide asked for before the frames exist is not kept here.
    if (HasFrames()) anime_->SetView(hidden ? 0 : 1);
}

bool CTalkPAniObjectBase::IsPlaying() const
{
    return HasFrames() && fade_.mode == CTalkAlphaFade::kNone && anime_->stopped == 0;
}

void CTalkPAniObjectBase::Attach(CPaniData_Anime* anime, int32_t priority)
{
    anime_ = anime;
    priority_ = priority;
}

void CTalkPAniObjectBase::SetPosition(int32_t x, int32_t y)
{
    if (anime_ != nullptr) anime_->SetPosition(x, y);
}

void CTalkPAniObjectBase::AddFrames(const char* name, int32_t first, int32_t count, int32_t step, float seconds)
{
    if (anime_ == nullptr) return;
    // Numbers running down are added one by one: the animation's numbered frames count upwards.
    for (int32_t i = 0, number = first; i < count; ++i, number += step) anime_->AddNumberedFrames(name, number, 1, 1, 0, seconds);
}

void CTalkPAniObjectBase::ClearFrames()
{
    if (anime_ != nullptr) anime_->ClearFrame();
}

void CTalkPAniObjectBase::FinishFrames()
{
    if (anime_ == nullptr) return;
    anime_->AddEnd(true);
    anime_->SetPrio(priority_);
}

void CTalkPAniObjectBase::WriteAlpha()
{
    // Replaces only the top byte: alpha 128 on colour 0xFFFFFFFF gives 0x80FFFFFF.
    if (anime_ != nullptr) anime_->colour = (anime_->colour & 0x00FFFFFFu) | (uint32_t(fade_.alpha) << 24);
}

bool CTalkPAniObjectBase::HasFrames() const { return anime_ != nullptr && !anime_->tags.empty(); }

// ---- simple parts ------------------------------------------------------------------------------------

void CTalkPAniObjectSimple::Show()
{
    fade_.Reset();
    ClearFrames();
    BuildShowFrames();
    FinishFrames();
}

void CTalkPAniObjectSimple::Hide()
{
    fade_.Reset();
    ClearFrames();
    BuildHideFrames();
    // Builders that add no hide frames leave the list empty, and it then gets no end tag.
    if (HasFrames()) FinishFrames();
}

void CTalkMessageKeyWaitMark::SetHidden(bool hidden)
{
    // Kept even without frames, since BuildShowFrames applies it again once the list is filled.
    hidden_ = hidden;
    if (HasFrames()) anime_->SetView(!suppressed_ && !hidden_ ? 1 : 0);
}

void CTalkMessageKeyWaitMark::SetSuppressed(bool suppressed)
{
    suppressed_ = suppressed;
    SetHidden(hidden_);
}

void CTalkMessageKeyWaitMark::BuildShowFrames()
{
    AddFrames("icon", 0, 4, 1, 1.0f / 6.0f);
    // The label is not in the list: the jump goes back to the first frame, so the icons loop.
    if (anime_ != nullptr) anime_->AddTagJump("icon000");
    SetHidden(hidden_);
}

void CTalkMessageKeyWaitMark::BuildHideFrames() { SetHidden(hidden_); }

void CTalkMessageKeyWaitMarkAuto::BuildShowFrames()
{
    AddFrames("icon", 100, 4, 1, 1.0f / 6.0f);
    if (anime_ != nullptr) anime_->AddTagJump("icon100");
}

void CTalkTitle::BuildShowFrames() { AddFrames("title_st", 0, 7, 1, 1.0f / 7.0f); }

// Counts from 6 down to 0 at a seventh of a second each, the show run backwards in one second.
void CTalkTitle::BuildHideFrames() { AddFrames("title_st", 6, 7, -1, 1.0f / 7.0f); }

void CTalkStageBgBoard::BuildShowFrames()
{
    shown_ = false;
    AddFrames("mes_bgkakushi_", 0, 1, 1, 1.0f / 60.0f);
}

void CTalkStageBgBoard::UpdateFade()
{
    CTalkPAniObjectBase::UpdateFade();
    const auto inUse = GetTalkHostHooks().stageInUse;
    const bool hidden = inUse == nullptr || !inUse();
    if (!shown_ && !hidden) {
        // Show runs BuildShowFrames, which clears shown_, so the flag must be set after it; the
        // other way round the frames would be rebuilt on every update.
        Show();
        shown_ = true;
    }
    SetHidden(hidden);
}

// ---- cinema scope ------------------------------------------------------------------------------------

void CTalkCinemaScape::Reset()
{
    CTalkPAniObjectBase::Reset();
    state_ = Idle;
    mode_ = 0;
}

void CTalkCinemaScape::Stop()
{
    state_ = Idle;
    CTalkPAniObjectBase::Stop();
}

void CTalkCinemaScape::FadeIn(bool skip)
{
    if (mode_ == kScopeEndingMode) return;
    state_ = FadingIn;
    fade_.StartIn(skip);
}

void CTalkCinemaScape::FadeOut(bool skip)
{
    if (mode_ == kScopeEndingMode) return;
    state_ = FadingOut;
    fade_.StartOut(skip);
}

void CTalkCinemaScape::BuildFrames(int32_t first, int32_t count)
{
    ClearFrames();
    AddFrames("mes_cinesco", first, count, 1, kScopeFrameSeconds);
    FinishFrames();
}

void CTalkCinemaScape::Show()
{
    if (mode_ == kScopeEndingMode) return;
    state_ = Opening;
    fade_.Reset();
    // Six frames of 0.125 seconds, 0.75 in all; UpdateFade then swaps in the held frame 100.
    BuildFrames(0, 6);
}

void CTalkCinemaScape::Hide()
{
    if (mode_ == kScopeEndingMode) return;
    state_ = Closing;
    fade_.Reset();
    BuildFrames(200, 6);
}

void CTalkCinemaScape::Close()
{
    if (mode_ == kScopeEndingMode) return;
    state_ = ClosingAtEnd;
    BuildFrames(200, 6);
}

void CTalkCinemaScape::Hold()
{
    if (mode_ == kScopeEndingMode) return;
    state_ = Holding;
    BuildFrames(100, 1);
}

// Fades count as playing here, unlike in the base; only Idle and Settled count as rest.
bool CTalkCinemaScape::IsPlaying() const { return anime_ != nullptr && state_ != Idle && state_ != Settled; }

// Hides the base's non-virtual Attach, whose second argument is a priority: called through a base
// pointer, the window mode would land in priority_ and mode_ would stay as it was.
void CTalkCinemaScape::Attach(CPaniData_Anime* anime, int32_t windowMode)
{
    CTalkPAniObjectBase::Attach(anime, kScopePriority);
    mode_ = windowMode;
}

void CTalkCinemaScape::UpdateFade()
{
    // While the animation is hidden the state stands still, so a fade or closing goes on only once
    // it is visible again.
    if (anime_ == nullptr || anime_->GetView() == 0) return;
    const bool atEnd = anime_->stopped != 0;
    switch (state_) {
    case Opening:
        if (!atEnd) return;
        // The bars stay drawn on their held frame.
        if (mode_ != kScopeEndingMode) BuildFrames(100, 1);
        state_ = Settled;
        return;
    case Holding:
    case Closing:
    case ClosingAtEnd:
        if (atEnd) state_ = Settled;
        return;
    case FadingIn:
    case FadingOut:
        fade_.Step();
        WriteAlpha();
        if (fade_.mode == CTalkAlphaFade::kNone) state_ = Settled;
        return;
    default: return;
    }
}
