/*
 * Picks the ending for a script set and character, loads its staff roll, last pictures and music,
 * and starts that music. Select comes before Load, because it leaves the roll length here and the
 * music number on the sound channels, where Load picks them up. Load just opens the stream;
 * StartMusic sets it going and records that in the roll's musicRequest.
 */
#include "code/talk/talkendingshows.h"

#include "code/loadcharaset/btlcharatbl.h"
#include "code/talk/talkaudio.h"
#include "code/talk/talkhosthooks.h"

bool IsSpecialEndingSet(int32_t scriptSet) { return scriptSet == 6 || scriptSet == 7; }

void CTalkEndingShows::Clear()
{
    lengthFactor = GetTalkEndingInfo().defaults.lengthFactor;
    set = 0;
    lastPicturesAfterRoll = false;
}

void CTalkEndingShows::Release()
{
    staffRoll.Reset();
    lastPictures.Init();
}

void CTalkEndingShows::Draw() const
{
    staffRoll.Draw();
    lastPictures.Draw();
}

void CTalkEndingShows::Select(int32_t endingSet, int32_t variant, int32_t chara, CTalkSoundChannels& sound)
{
    const TalkRouteContext route = CurrentTalkRoute();
    int32_t value = 0;
    if (endingSet == 0) value = route.subFolder == 1 ? 3 : 0;
    else if (IsSpecialEndingSet(endingSet)) value = variant == 1 ? 1 : 2;
    // A character the table does not show has no name: its roll has no character picture.
    const char* name = chara >= 0 ? GetCharaShortName(uint32_t(chara)) : nullptr;
    const std::string key = name != nullptr ? name : "";
    staffRoll.SetCharacter(value, chara, key);
    TalkEndingChoice choice;
    FindTalkEndingInfo(endingSet, key, route.subFolder, choice);
    sound.endingMusic = choice.music;
    lengthFactor = choice.lengthFactor;
    set = choice.setIndex;
    CurrentEndingCgSetIndex() = choice.setIndex;
}

TalkLoadStatus CTalkEndingShows::Load(const CTalkLoader& loader, CTalkSoundChannels& sound)
{
    // A roll or a last picture that cannot be read fails the talk: its host ends it.
    const int32_t roll = staffRoll.Load(lengthFactor, loader.IsCancelled());
    // Cancelling is tested before failure, so a roll cut short by it is not reported as
    // unreadable.
    if (roll == 1 || loader.IsCancelled()) return TalkLoadStatus::Cancelled;
    if (roll != 0) return TalkLoadStatus::Failed;
    if (lastPictures.Load(false) != 0) return TalkLoadStatus::Failed;
    if (loader.IsCancelled()) return TalkLoadStatus::Cancelled;
    CTalkSoundBGM& music = sound.bgm[kMusicPlayer];
    music.Stop();
    music.Close();
    music.stream.fadeVolume = 10000;
    // With a negative number the player stays closed; StartMusic then still marks the request
    // Started but plays nothing.
    if (sound.endingMusic >= 0) music.OpenBgm(sound.endingMusic);
    return loader.UnlessCancelled(TalkLoadStatus::Done);
}

void CTalkEndingShows::StartMusic(bool onRequest, CTalkSoundChannels& sound)
{
    // On request, only a pending request passes; otherwise any state but Started does, so the last
    // pictures do not restart music the roll began.
    if (onRequest ? staffRoll.musicRequest != EndingMusicRequest::Requested
                  : staffRoll.musicRequest == EndingMusicRequest::Started) {
        return;
    }
    staffRoll.musicRequest = EndingMusicRequest::Started;
    CSoundStreamPlay& stream = sound.bgm[kMusicPlayer].stream;
    // A fade left from earlier music must not carry over and lower or stop the new one.
    stream.fadeState = 0;
    stream.fadeVolume = 10000;
    stream.stopAtFadeEnd = false;
    // From its beginning at the channel's full volume.
    if (stream.IsOpen()) stream.Start(100);
}
