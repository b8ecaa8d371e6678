// The talk's sound channels: music, voices and sound effects on channels 0-2 each, the ending
// music the script chose, which of channel 0's sounds the page waits for, and the voice that goes
// into the back-log with its page.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/talk/talkbacklog.h"
#include "code/talk/talksound.h"

class CTalkSoundChannels {
public:
    static constexpr int32_t kChannels = 3;
    // Music on this channel only stores the ending music; nothing plays.
    static constexpr int32_t kEndingMusicChannel = 99;

    // Channels outside 0-2 are logged and do nothing.
    bool PlaySe(int32_t channel, const std::string& name, bool loop, int32_t percent);
    void StopSe(int32_t channel);
    // `logged`: the voice goes into the back-log with the page (not while the back-log shows).
    bool PlayVoice(int32_t channel, const std::string& name, int32_t percent, bool logged);
    void StopVoice(int32_t channel);
    bool PlayBgm(int32_t channel, int32_t number, int32_t percent);
    void StopBgm(int32_t channel);
    // Frames -1, -2 and -3 stand for one, two and three seconds.
    void FadeBgm(int32_t channel, int32_t fromPercent, int32_t toPercent, int32_t frames, bool stopAtEnd);
    // Music channels 0 and 1 (2, the ending music's, only with `withEndingMusic`), the voices and
    // the sound effects.
    void StopAll(bool withEndingMusic);
    // The options' volumes to the sound settings, the game's music and sound categories and the
    // nine players, at once.
    void ApplySoundSettings();
    void PauseVoices();
    void ResumeVoices();
    // The category volumes (percent times 100) of every player.
    void SetCategoryVolumes(int32_t bgm, int32_t voice, int32_t se);
    // The nine players: music, voices, sound effects.
    std::array<CTalkSoundPlayer*, 9> AllPlayers();
    // Channel 0's voice (or sound effect) was started for the page and still plays.
    [[nodiscard]] bool IsWaitedSoundPlaying(bool voice) const;
    // A voice or a sound effect was started on channel 0 for the page.
    [[nodiscard]] bool HasPageSound() const { return waitFlags != 0; }
    void ClearPageSound() { waitFlags = 0; }

    std::array<CTalkSoundBGM, kChannels> bgm;
    std::array<CTalkSoundVoice, kChannels> voices;
    std::array<CTalkSoundSE, kChannels> effects;
    int32_t endingMusic = -1;
    // Bit 0: a voice plays for the page; bit 1: a sound effect.
    int32_t waitFlags = 0;
    // The voice last started for a page.
    TalkVoiceRecord lastVoice;
};
