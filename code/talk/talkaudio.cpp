// The talk player's sound channels and the waits on them and on the screen objects.
#include "code/talk/talkplayer.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

constexpr int32_t kVoicePlayingBit = 1, kSePlayingBit = 2;

bool IsSoundChannel(int32_t channel)
{
    if (channel >= 0 && channel < CTalkManager::kSoundChannels) return true;
    LogDataError(__func__, __LINE__, "talk: sound channel %d is out of range; the command does nothing", channel);
    return false;
}

}  // namespace

std::array<CTalkSoundPlayer*, 9> CTalkManager::AllSoundPlayers()
{
    return {&bgmPlayers[0], &bgmPlayers[1], &bgmPlayers[2],   &voicePlayers[0], &voicePlayers[1],
            &voicePlayers[2], &sePlayers[0], &sePlayers[1], &sePlayers[2]};
}

bool CTalkManager::PlaySe(int32_t channel, const std::string& name, bool loop, int32_t percent)
{
    if (!IsSoundChannel(channel)) return false;
    RecordTalkFile(TalkFiles_SoundEffect, ("se/" + name).c_str());
    const bool played = sePlayers[size_t(channel)].PlaySe(name, loop, percent);
    if (channel == 0) soundWaitFlags = played ? soundWaitFlags | kSePlayingBit : soundWaitFlags & ~kSePlayingBit;
    return played;
}

void CTalkManager::StopSe(int32_t channel)
{
    if (channel < 0 || channel >= kSoundChannels) return;
    sePlayers[size_t(channel)].Stop();
    sePlayers[size_t(channel)].Close();
    if (channel == 0) soundWaitFlags &= ~kSePlayingBit;
}

bool CTalkManager::PlayVoice(int32_t channel, const std::string& name, int32_t percent)
{
    if (!IsSoundChannel(channel)) return false;
    RecordTalkFile(TalkFiles_Voice, ("se/talk/" + name).c_str());
    const bool played = voicePlayers[size_t(channel)].PlayVoice(name, percent);
    if (channel == 0) soundWaitFlags = played ? soundWaitFlags | kVoicePlayingBit : soundWaitFlags & ~kVoicePlayingBit;
    if (played && state != BackLogView) {
        lastVoice.flag = 1;
        lastVoice.channel = channel;
        lastVoice.file = name;
        lastVoice.volume = percent;
    }
    return played;
}

void CTalkManager::StopVoice(int32_t channel)
{
    if (channel < 0 || channel >= kSoundChannels) return;
    voicePlayers[size_t(channel)].Stop();
    voicePlayers[size_t(channel)].Close();
    if (channel == 0) soundWaitFlags &= ~kVoicePlayingBit;
}

bool CTalkManager::PlayBgm(int32_t channel, int32_t number, int32_t percent)
{
    if (channel == kEndingMusicChannel) {
        endingMusic = number;
        return true;
    }
    if (!IsSoundChannel(channel)) return false;
    return bgmPlayers[size_t(channel)].PlayBgm(number, percent);
}

void CTalkManager::StopBgm(int32_t channel)
{
    if (IsSoundChannel(channel)) bgmPlayers[size_t(channel)].Stop();
}

void CTalkManager::FadeBgm(int32_t channel, int32_t fromPercent, int32_t toPercent, int32_t frames, bool stopAtEnd)
{
    if (!IsSoundChannel(channel)) return;
    // -1, -2 and -3 stand for one, two and three seconds.
    const int32_t count = frames == -1 ? 60 : frames == -2 ? 120 : frames == -3 ? 180 : frames;
    bgmPlayers[size_t(channel)].StartFade(fromPercent, toPercent, count, stopAtEnd);
}

void CTalkManager::StopAllSounds(int32_t all)
{
    for (int32_t channel = 0; channel < kSoundChannels; ++channel) {
        if (channel < 2 || all != 0) bgmPlayers[size_t(channel)].Stop();
        voicePlayers[size_t(channel)].Stop();
        sePlayers[size_t(channel)].Stop();
    }
}

int32_t CTalkManager::StepSoundWait()
{
    const size_t channel = size_t(waitArgument >= 0 && waitArgument < kSoundChannels ? waitArgument : 0);
    bool waiting = false;
    if (state == BgmWait) {
        waiting = bgmPlayers[channel].stream.IsFading();
    } else {
        // Only channel 0 marks its sound to be waited for.
        waiting = channel == 0 && IsWaitedSoundPlaying(state == VoiceWait);
    }
    if (waiting) return 0;
    state = RunText;
    return 1;
}

bool CTalkManager::IsWaitedSoundPlaying(bool voice) const
{
    const CTalkSoundPlayer& player = voice ? static_cast<const CTalkSoundPlayer&>(voicePlayers[0]) : sePlayers[0];
    const int32_t bit = voice ? kVoicePlayingBit : kSePlayingBit;
    return (soundWaitFlags & bit) != 0 && player.stream.IsPlaying();
}

bool CTalkManager::IsPatternWaitOver()
{
    if (!patternWait.active || TalkRecorderExists()) return true;
    const auto pattern = GetTalkHostHooks().battleCharas.pattern;
    // A slot without a battle character has no pattern to reach: the wait is over.
    const int32_t current = pattern != nullptr ? pattern(patternWait.slot) : -1;
    if (current >= 0 && current != patternWait.pattern) return false;
    ClearPatternWait();
    return true;
}

int32_t CTalkManager::StepObjectWait()
{
    bool busy = false;
    if (waitArgument == 0) {
        busy = window.IsBusy() || title.IsPlaying() || cinemaScope.IsPlaying() || speakerCg.IsActive() ||
               background.IsActive();
        for (const CTalkChara& chara : charas) busy = busy || chara.IsActive();
        for (const CTalkEventCG& picture : eventCgs) busy = busy || picture.IsActive();
        for (const TalkScreenFade& layer : colourLayers) busy = busy || (layer.active && !layer.AtLastFrame());
        busy = busy || !IsPatternWaitOver();
    } else if (waitArgument == 1) {
        busy = shake.type >= 3 && shake.type <= 7;
    }
    if (busy) return 0;
    state = RunText;
    return 1;
}
