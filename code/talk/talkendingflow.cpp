// How an arcade ending talk ends: the staff roll with the ending music, then the ending's last
// pictures or the follow-up talk, as the character's ending route says.
#include <algorithm>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/talk/talkcompanion.h"
#include "code/talk/talkplayer.h"
#include "code/talk/talkscriptfile.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

// The music player the ending music plays on (not the store-only channel 99 of the commands).
constexpr int32_t kEndingMusicPlayer = CTalkEndingShows::kMusicPlayer;
// The fade length doubles as the roll's extra wait on the way to the last pictures, so the roll's
// own wait begins only after the fade from black has had its 40 frames.
constexpr int32_t kEndFadeFrames = 40, kEndFadePriority = 850;
constexpr int32_t kFollowUpTalk = 95;

}  // namespace

// Compares the whole flag value, not single bits: a talk whose flags hold anything beyond one of
// these four kinds is not an ending.
bool CTalkManager::IsEndingTalk() const
{
    for (const TalkKind kind : {TalkKind::Ending80, TalkKind::Ending90, TalkKind::SpecialEnding80, TalkKind::SpecialEnding90}) {
        if (talkFlags == TalkKindFlags(kind)) return true;
    }
    return false;
}

void CTalkManager::SelectEndRoute()
{
    // The follow-up talk is itself loaded with an ending kind. Without the followUpPlayed test it
    // would choose a staff roll again and the ending would never finish.
    if (!IsEndingTalk() || followUpPlayed != 0) {
        endKind = TalkEndKind::None;
        return;
    }
    endKind = CurrentTalkRoute().endingRoute != 0 ? TalkEndKind::StaffRollThenFollowUp : TalkEndKind::StaffRoll;
}

void CTalkManager::SetEndKind(TalkEndKind kind)
{
    endKind = kind;
    // A follow-up reached by reading to the end gets no fade, so the picture kept as the roll's
    // cover is not hidden by black. After a skip, or for another kind, the screen comes up from
    // black.
    if (kind == TalkEndKind::FollowUpTalk && skippedByPlayer == 0) return;
    screenFade.Start(0x000000u, 255, 0, kEndFadeFrames, kEndFadePriority);
}

// Runs the step that endKind names. Each step sets endKind to its successor before it can call
// back here, so a show with nothing to display passes straight on without repeating itself. None
// and LastPicturesShown fall to the default and end the talk.
void CTalkManager::OnTalkEnd()
{
    switch (endKind) {
    case TalkEndKind::StaffRoll: GotoStaffRoll(false); break;
    case TalkEndKind::LastPictures: StartLastPictures(); break;
    case TalkEndKind::FollowUpTalk: StartFollowUpTalk(); break;
    case TalkEndKind::StaffRollThenFollowUp: GotoStaffRoll(true); break;
    default: flow.state = kEnded; break;
    }
    // The next end of the ending runs its own step again.
    if (flow.state != kEnded) flow.ending = 0;
}

// Only prepares the roll and enters loading; StartStaffRoll does the rest. The flag is true on the
// route to the follow-up talk, where it makes StartStaffRoll keep the talk's event picture as
// cover.
void CTalkManager::GotoStaffRoll(bool withLastPictures)
{
    endingShows.lastPicturesAfterRoll = withLastPictures;
    if (companion_ != nullptr) companion_->CallNamed("GotoStaffRoll");
    if (const auto release = GetTalkHostHooks().stageRelease) release();
    stageDrawing = 0;
    EnterLoading(TalkLoadTask::Ending);
}

void CTalkManager::StartStaffRoll()
{
    D3DTEX_ST* cover = nullptr;
    if (endingShows.lastPicturesAfterRoll) {
        // The event picture the talk ended on stays as the roll's first picture.
        for (CTalkEventCG* picture : {&screen.eventCgs[0], &screen.eventCgs[1]}) {
            if (picture->picture.texture == nullptr) continue;
            cover = picture->picture.texture;
            // The roll takes the texture over, so the pointer is cleared before Reset to leave it
            // a single owner. This has to happen before ResetForEnding clears the screen.
            picture->picture.texture = nullptr;
            picture->Reset();
            break;
        }
    }
    // Must come before the fades below, because it replaces screenFade with an empty one.
    ResetForEnding();
    int32_t extraWait = 0;
    if (endKind == TalkEndKind::StaffRollThenFollowUp) {
        SetEndKind(TalkEndKind::FollowUpTalk);
    } else if (endingShows.lastPicturesAfterRoll) {
        endKind = TalkEndKind::LastPictures;
        screenFade.Start(0x000000u, 0, 0, kEndFadeFrames, kEndFadePriority);
    } else {
        SetEndKind(TalkEndKind::LastPictures);
        extraWait = kEndFadeFrames;
    }
    endingShows.staffRoll.Start(cover, extraWait);
    flow.state = StaffRoll;
    // Without credits there is nothing to roll. endKind already names the next step, so OnTalkEnd
    // goes on to that and not back to the roll.
    if (endingShows.staffRoll.credits.empty()) {
        endingShows.staffRoll.Stop();
        OnTalkEnd();
    }
}

void CTalkManager::ResetForEnding()
{
    for (int32_t channel = 0; channel < CTalkSoundChannels::kChannels; ++channel) {
        // Only the music on the ending's own player is spared; voices and effects on that channel
        // stop like the others.
        if (channel != kEndingMusicPlayer) sound.bgm[size_t(channel)].Stop();
        sound.voices[size_t(channel)].Stop();
        sound.effects[size_t(channel)].Stop();
    }
    screenFade = TalkScreenFade{};
    screen.ClearForEnding();
    endingShows.lastPictures.Stop();
    flow.revealed = 0;
    message.BeginMessage();
    page.speakerName.clear();
    page.namePlate.Reset();
    page.messageTexture.ClearLines();
    easyMessage.Reset();
}

int32_t CTalkManager::StepStaffRoll()
{
    // Asked every frame, because the roll raises its music request only when it gets to scrolling.
    endingShows.StartMusic(true, sound);
    if (!endingShows.staffRoll.Update(input.IsSet(CTalkInput::ConfirmHeld), flow.skipOn, true)) return 0;
    flow.EnterEnd();
    return 1;
}

void CTalkManager::StartLastPictures()
{
    if (companion_ != nullptr) companion_->CallNamed("GotoEndingLastCG");
    StopAllSounds(1);
    endingShows.staffRoll.Stop();
    // Set before the completeness check, so that a missing picture makes OnTalkEnd end the talk
    // instead of starting this show again.
    endKind = TalkEndKind::LastPicturesShown;
    screenFade.Start(0x000000u, 255, 0, kEndFadeFrames, kEndFadePriority);
    flow.state = LastPictures;
    endingShows.lastPictures.Start();
    if (!endingShows.lastPictures.IsComplete()) OnTalkEnd();
}

int32_t CTalkManager::StepLastPictures()
{
    endingShows.StartMusic(false, sound);
    endingShows.lastPictures.CheckSkip(input);
    endingShows.lastPictures.Update();
    // Idle counts as over too, so a show that was stopped cannot hold the talk in this state.
    if (endingShows.lastPictures.state != CTalkEndingLastCG::Idle && endingShows.lastPictures.state != CTalkEndingLastCG::Finished) return 0;
    flow.EnterEnd();
    return 1;
}

void CTalkManager::StartFollowUpTalk()
{
    if (const auto release = GetTalkHostHooks().stageRelease) release();
    StopAllSounds(1);
    endingShows.staffRoll.Stop();
    // Marks the follow-up as used before it loads, which is what makes SelectEndRoute give it no
    // further shows.
    followUpPlayed = 1;
    screen.stageBoard.Reset();
    const TalkRouteContext route = CurrentTalkRoute();
    const TalkKind kind = IsSpecialEndingSet(route.scriptSet) ? TalkKind::SpecialEnding90 : TalkKind::Ending90;
    std::string path;
    // If no path can be built or the script is not accepted, the talk simply ends after the roll.
    if (!BuildTalkScriptPath(route.scriptSet, route.chara, kFollowUpTalk, route.subFolder, path) ||
        SetScriptPath(path.c_str()) == 0) {
        flow.state = kEnded;
        return;
    }
    SetTalkKind(path.c_str(), kind);
    endKind = TalkEndKind::None;
    // The window pattern is read again with the talk: nothing may draw from it meanwhile.
    screen.Unbind();
    UnloadCompanionScript();
    EnterLoading(TalkLoadTask::Talk);
}
