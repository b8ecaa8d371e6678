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
constexpr int32_t kEndingMusicPlayer = 2;
constexpr int32_t kEndFadeFrames = 40, kEndFadePriority = 850;
constexpr int32_t kFollowUpTalk = 95;

bool IsSpecialSet(int32_t set) { return set == 6 || set == 7; }

}  // namespace

bool CTalkManager::IsEndingTalk() const
{
    return talkFlags == 0x4 || talkFlags == 0x8 || talkFlags == 0x10004 || talkFlags == 0x10008;
}

void CTalkManager::SelectEnding(int32_t set, int32_t variant, int32_t chara)
{
    const TalkRouteContext route = CurrentTalkRoute();
    int32_t value = 0;
    if (set == 0) value = route.subFolder == 1 ? 3 : 0;
    else if (IsSpecialSet(set)) value = variant == 1 ? 1 : 2;
    // A character the table does not show has no name: its roll has no character picture.
    const char* name = chara >= 0 ? GetCharaShortName(uint32_t(chara)) : nullptr;
    const std::string key = name != nullptr ? name : "";
    staffRoll.SetCharacter(value, chara, key);
    TalkEndingChoice choice;
    FindTalkEndingInfo(set, key, route.subFolder, choice);
    sound.endingMusic = choice.music;
    endingLengthFactor = choice.lengthFactor;
    endingSet = choice.setIndex;
    CurrentEndingCgSetIndex() = choice.setIndex;
}

void CTalkManager::SelectEndRoute()
{
    if (!IsEndingTalk() || followUpPlayed != 0) {
        endKind = TalkEndKind::None;
        return;
    }
    endKind = CurrentTalkRoute().endingRoute != 0 ? TalkEndKind::StaffRollThenFollowUp : TalkEndKind::StaffRoll;
}

void CTalkManager::SetEndKind(TalkEndKind kind)
{
    endKind = kind;
    if (kind == TalkEndKind::FollowUpTalk && skippedByPlayer == 0) return;
    screenFade.Start(0x000000u, 255, 0, kEndFadeFrames, kEndFadePriority);
}

void CTalkManager::OnTalkEnd()
{
    switch (endKind) {
    case TalkEndKind::StaffRoll: GotoStaffRoll(false); break;
    case TalkEndKind::LastPictures: StartLastPictures(); break;
    case TalkEndKind::FollowUpTalk: StartFollowUpTalk(); break;
    case TalkEndKind::StaffRollThenFollowUp: GotoStaffRoll(true); break;
    default: state = kEnded; break;
    }
    // The next end of the ending runs its own step again.
    if (state != kEnded) ending = 0;
}

void CTalkManager::GotoStaffRoll(bool withLastPictures)
{
    lastPicturesAfterRoll = withLastPictures;
    if (companion_ != nullptr) companion_->CallNamed("GotoStaffRoll");
    if (const auto release = GetTalkHostHooks().stageRelease) release();
    stageDrawing = 0;
    EnterLoading(TalkLoadTask::Ending);
}

TalkLoadStatus CTalkManager::LoadEndingResources()
{
    // A roll or a last picture that cannot be read fails the talk: its host ends it.
    const int32_t roll = staffRoll.Load(endingLengthFactor, loader.IsCancelled());
    if (roll == 1 || loader.IsCancelled()) return TalkLoadStatus::Cancelled;
    if (roll != 0) return TalkLoadStatus::Failed;
    if (lastPictures.Load(false) != 0) return TalkLoadStatus::Failed;
    if (loader.IsCancelled()) return TalkLoadStatus::Cancelled;
    CTalkSoundBGM& music = sound.bgm[kEndingMusicPlayer];
    music.Stop();
    music.Close();
    music.stream.fadeVolume = 10000;
    if (sound.endingMusic >= 0) music.OpenBgm(sound.endingMusic);
    return loader.UnlessCancelled(TalkLoadStatus::Done);
}

void CTalkManager::StartStaffRoll()
{
    D3DTEX_ST* cover = nullptr;
    if (lastPicturesAfterRoll) {
        // The event picture the talk ended on stays as the roll's first picture.
        for (CTalkEventCG* picture : {&screen.eventCgs[0], &screen.eventCgs[1]}) {
            if (picture->picture.texture == nullptr) continue;
            cover = picture->picture.texture;
            picture->picture.texture = nullptr;
            picture->Reset();
            break;
        }
    }
    ResetForEnding();
    int32_t extraWait = 0;
    if (endKind == TalkEndKind::StaffRollThenFollowUp) {
        SetEndKind(TalkEndKind::FollowUpTalk);
    } else if (lastPicturesAfterRoll) {
        endKind = TalkEndKind::LastPictures;
        screenFade.Start(0x000000u, 0, 0, kEndFadeFrames, kEndFadePriority);
    } else {
        SetEndKind(TalkEndKind::LastPictures);
        extraWait = kEndFadeFrames;
    }
    staffRoll.Start(cover, extraWait);
    state = StaffRoll;
    if (staffRoll.credits.empty()) {
        staffRoll.Stop();
        OnTalkEnd();
    }
}

void CTalkManager::ResetForEnding()
{
    for (int32_t channel = 0; channel < CTalkSoundChannels::kChannels; ++channel) {
        if (channel != kEndingMusicPlayer) sound.bgm[size_t(channel)].Stop();
        sound.voices[size_t(channel)].Stop();
        sound.effects[size_t(channel)].Stop();
    }
    screenFade = TalkScreenFade{};
    screen.ClearForEnding();
    lastPictures.Stop();
    revealed = 0;
    message.BeginMessage();
    page.speakerName.clear();
    page.namePlate.Reset();
    page.messageTexture.ClearLines();
    easyMessage.Reset();
}

void CTalkManager::StartEndingMusic(bool onRequest)
{
    if (onRequest ? staffRoll.musicRequest != EndingMusicRequest::Requested
                  : staffRoll.musicRequest == EndingMusicRequest::Started) {
        return;
    }
    staffRoll.musicRequest = EndingMusicRequest::Started;
    CSoundStreamPlay& stream = sound.bgm[kEndingMusicPlayer].stream;
    stream.fadeState = 0;
    stream.fadeVolume = 10000;
    stream.stopAtFadeEnd = false;
    // From its beginning at the channel's full volume.
    if (stream.IsOpen()) stream.Start(100);
}

int32_t CTalkManager::StepStaffRoll()
{
    StartEndingMusic(true);
    if (!staffRoll.Update(input.IsSet(CTalkInput::ConfirmHeld), skipOn, true)) return 0;
    EnterEnd();
    return 1;
}

void CTalkManager::StartLastPictures()
{
    if (companion_ != nullptr) companion_->CallNamed("GotoEndingLastCG");
    StopAllSounds(1);
    staffRoll.Stop();
    endKind = TalkEndKind::LastPicturesShown;
    screenFade.Start(0x000000u, 255, 0, kEndFadeFrames, kEndFadePriority);
    state = LastPictures;
    lastPictures.Start();
    if (!lastPictures.IsComplete()) OnTalkEnd();
}

int32_t CTalkManager::StepLastPictures()
{
    StartEndingMusic(false);
    lastPictures.CheckSkip(input);
    lastPictures.Update();
    if (lastPictures.state != CTalkEndingLastCG::Idle && lastPictures.state != CTalkEndingLastCG::Finished) return 0;
    EnterEnd();
    return 1;
}

void CTalkManager::StartFollowUpTalk()
{
    if (const auto release = GetTalkHostHooks().stageRelease) release();
    StopAllSounds(1);
    staffRoll.Stop();
    followUpPlayed = 1;
    screen.stageBoard.Reset();
    const TalkRouteContext route = CurrentTalkRoute();
    const int32_t kind = IsSpecialSet(route.scriptSet) ? 7 : 5;
    std::string path;
    if (!BuildTalkScriptPath(route.scriptSet, route.chara, kFollowUpTalk, route.subFolder, path) ||
        SetScriptPath(path.c_str()) == 0) {
        state = kEnded;
        return;
    }
    SetTalkKind(path.c_str(), kind);
    endKind = TalkEndKind::None;
    // The window pattern is read again with the talk: nothing may draw from it meanwhile.
    screen.Unbind();
    UnloadCompanionScript();
    EnterLoading(TalkLoadTask::Talk);
}
