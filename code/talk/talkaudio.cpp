// The talk player's sound channels.
#include "code/talk/talkaudio.h"

#include <algorithm>

#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/talk/talkhosthooks.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

// Bits of waitFlags, set just by starts on channel 0; a voice and a sound effect together make 3.
constexpr int32_t kVoicePlayingBit = 1, kSePlayingBit = 2;

bool IsSoundChannel(int32_t channel)
{
    if (channel >= 0 && channel < CTalkSoundChannels::kChannels) return true;
    LogDataError(__func__, __LINE__, "talk: sound channel %d is out of range; the command does nothing", channel);
    return false;
}

}  // namespace

std::array<CTalkSoundPlayer*, 9> CTalkSoundChannels::AllPlayers()
{
    // The pointers lead into this object's own arrays, so they hold as long as the object stays
    // where it is.
    return {&bgm[0], &bgm[1], &bgm[2], &voices[0], &voices[1], &voices[2], &effects[0], &effects[1], &effects[2]};
}

bool CTalkSoundChannels::PlaySe(int32_t channel, const std::string& name, bool loop, int32_t percent)
{
    if (!IsSoundChannel(channel)) return false;
    // The file is recorded before the start is tried, so one that fails to play is recorded too.
    RecordTalkFile(TalkFiles_SoundEffect, ("se/" + name).c_str());
    const bool played = effects[size_t(channel)].PlaySe(name, loop, percent);
    // A failed start clears the bit, since the bit of an earlier effect would otherwise stay:
    // flags 3 become 1, and the voice's bit is kept.
    if (channel == 0) waitFlags = played ? waitFlags | kSePlayingBit : waitFlags & ~kSePlayingBit;
    return played;
}

void CTalkSoundChannels::StopSe(int32_t channel)
{
    if (channel < 0 || channel >= kChannels) return;
    effects[size_t(channel)].Stop();
    effects[size_t(channel)].Close();
    if (channel == 0) waitFlags &= ~kSePlayingBit;
}

bool CTalkSoundChannels::PlayVoice(int32_t channel, const std::string& name, int32_t percent, bool logged)
{
    if (!IsSoundChannel(channel)) return false;
    RecordTalkFile(TalkFiles_Voice, ("se/talk/" + name).c_str());
    const bool played = voices[size_t(channel)].PlayVoice(name, percent);
    if (channel == 0) waitFlags = played ? waitFlags | kVoicePlayingBit : waitFlags & ~kVoicePlayingBit;
    // The page keeps the voice its script named even when the file did not play now: the back-log
    // offers it again (and stays silent if it still cannot play).
    if (logged) {
        // Voices of channels 0 to 2 are kept here, although just channel 0 touches waitFlags; a
        // later logged voice replaces this one.
        lastVoice.flag = 1;
        lastVoice.channel = channel;
        lastVoice.file = name;
        lastVoice.volume = percent;
    }
    return played;
}

void CTalkSoundChannels::StopVoice(int32_t channel)
{
    if (channel < 0 || channel >= kChannels) return;
    voices[size_t(channel)].Stop();
    voices[size_t(channel)].Close();
    if (channel == 0) waitFlags &= ~kVoicePlayingBit;
}

bool CTalkSoundChannels::PlayBgm(int32_t channel, int32_t number, int32_t percent)
{
    // Tested before the range check, which would refuse 99; true here means stored, not playing.
    if (channel == kEndingMusicChannel) {
        endingMusic = number;
        return true;
    }
    if (!IsSoundChannel(channel)) return false;
    RecordTalkSound(GetBgmFilePath(number, nullptr, nullptr).c_str());
    return bgm[size_t(channel)].PlayBgm(number, percent);
}

void CTalkSoundChannels::StopBgm(int32_t channel)
{
    if (IsSoundChannel(channel)) bgm[size_t(channel)].Stop();
}

void CTalkSoundChannels::FadeBgm(int32_t channel, int32_t fromPercent, int32_t toPercent, int32_t frames, bool stopAtEnd)
{
    if (!IsSoundChannel(channel)) return;
    // At 60 frames a second -2 becomes 120; other counts, further negatives included, go through
    // unchanged.
    const int32_t count = frames == -1 ? 60 : frames == -2 ? 120 : frames == -3 ? 180 : frames;
    bgm[size_t(channel)].StartFade(fromPercent, toPercent, count, stopAtEnd);
}

void CTalkSoundChannels::StopAll(bool withEndingMusic)
{
    for (int32_t channel = 0; channel < kChannels; ++channel) {
        // Without withEndingMusic, channel 2 plays on. waitFlags keeps its bits until
        // ClearPageSound or a later start or stop on channel 0 changes them.
        if (channel < 2 || withEndingMusic) bgm[size_t(channel)].Stop();
        voices[size_t(channel)].Stop();
        effects[size_t(channel)].Stop();
    }
}

void CTalkSoundChannels::ApplySoundSettings()
{
    const CSystemSettingData& options = GetSystemSettingData();
    // The three locals are percentages capped at 100. This one hides the member array bgm, so the
    // players are reached through SetCategoryVolumes below.
    const int32_t bgm = std::min<int32_t>(options.GetBgmVolume(), 100);
    const int32_t se = std::min<int32_t>(options.GetSeVolume(), 100);
    const int32_t voice = std::min<int32_t>(options.GetVoiceVolume(), 100);
    SoundSettingBlock& block = GetSaveDataSet().soundSetting.record;
    // Filled in before the hook runs, so that a hook reading the record finds the new volumes.
    block.bgmVolume = uint32_t(bgm);
    block.channelVolumes[0] = uint32_t(se);
    block.channelVolumes[1] = uint32_t(voice);
    if (const auto reapply = GetTalkHostHooks().reapplyGameBgmVolume) reapply();
    // Categories take percent times 100, so 80 is passed as 8000; category 0 gets the effects
    // volume and 1 the voice volume.
    CSoundEffect_Manager::SetCategoryVolume(se * 100, 0);
    CSoundEffect_Manager::SetCategoryVolume(voice * 100, 1);
    SetCategoryVolumes(bgm * 100, voice * 100, se * 100);
}

void CTalkSoundChannels::PauseVoices()
{
    for (CTalkSoundVoice& voice : voices) voice.stream.Pause();
}

void CTalkSoundChannels::ResumeVoices()
{
    for (CTalkSoundVoice& voice : voices) voice.stream.Resume();
}

void CTalkSoundChannels::SetCategoryVolumes(int32_t bgmVolume, int32_t voiceVolume, int32_t seVolume)
{
    for (CTalkSoundBGM& player : bgm) player.SetCategoryVolume(bgmVolume);
    for (CTalkSoundVoice& player : voices) player.SetCategoryVolume(voiceVolume);
    for (CTalkSoundSE& player : effects) player.SetCategoryVolume(seVolume);
}

bool CTalkSoundChannels::IsWaitedSoundPlaying(bool voice) const
{
    // The cast gives both branches a common base type, so the reference binds to the player itself
    // and not to a copy.
    const CTalkSoundPlayer& player = voice ? static_cast<const CTalkSoundPlayer&>(voices[0]) : effects[0];
    const int32_t bit = voice ? kVoicePlayingBit : kSePlayingBit;
    // The bit outlasts the sound, so the stream is asked as well; the bit alone would keep a page
    // waiting after the end.
    return (waitFlags & bit) != 0 && player.stream.IsPlaying();
}

