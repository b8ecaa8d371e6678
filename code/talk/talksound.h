// The talk's own sound players: each is one streamed sound file with its own volume fade, whose
// volume follows one category of the user's sound settings (music, voice, sound effect). The
// talk player owns three of each kind, one per channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "librariesandsdks/dxtools/sound/directsoundapp.h"

// One streamed sound with its fade and the volume chain extra x category x fade (each 0-10000).
class CSoundStreamPlay {
public:
    CSoundStreamPlay() = default;
    virtual ~CSoundStreamPlay();
    CSoundStreamPlay(const CSoundStreamPlay&) = delete;
    CSoundStreamPlay& operator=(const CSoundStreamPlay&) = delete;

    virtual void ResetVolumes();
    virtual void Close();

    // The chain's level now; it reaches the buffer in hundredths of a decibel.
    [[nodiscard]] int32_t ChainVolume() const;
    void ApplyVolume();
    void Stop();
    // Stops where it is (a view over the talk); Resume plays on from there at the chain's level.
    void Pause();
    void Resume();
    // Opens the file of that kind (1 WAV, 2 Ogg); false (closed) when the device cannot.
    bool Open(const std::string& file, int32_t kind, bool loop, double loopPosition, float bufferLength);
    // Plays from the start at the volume percent.
    bool Start(int32_t percent);
    // From `fromPercent` (negative: the current fade level) to `toPercent` over the frames; a
    // count of 0 or less ends at once.
    void StartFade(int32_t fromPercent, int32_t toPercent, int32_t frames, bool stopAtEnd);
    void UpdateFade();
    [[nodiscard]] bool IsOpen() const { return buffer_ != nullptr; }
    [[nodiscard]] bool IsPlaying() const;
    [[nodiscard]] bool IsFading() const { return fadeState != 0; }
    [[nodiscard]] CDSoundStreamBuffer* Buffer() const { return buffer_.get(); }

    int32_t kind = -1;
    int32_t fadeState = 0;
    int32_t fadeVolume = 10000;
    int32_t fadeStart = 0, fadeEnd = 0;
    int32_t fadeFrame = 0, fadeCount = 0;
    int32_t categoryVolume = 10000;
    int32_t extraVolume = 10000;
    bool stopAtFadeEnd = false;
    bool playing = false;
    bool paused = false;

private:
    std::unique_ptr<CDSoundStreamBuffer> buffer_;
};

// The sound file of a path without extension: ".wav" before ".ogg"; false when neither exists.
bool FindTalkSoundFile(const std::string& path, std::string& file, int32_t& kind);

class CTalkSoundPlayer {
public:
    CTalkSoundPlayer() = default;
    virtual ~CTalkSoundPlayer() { stream.Close(); }
    CTalkSoundPlayer(const CTalkSoundPlayer&) = delete;
    CTalkSoundPlayer& operator=(const CTalkSoundPlayer&) = delete;

    // The category volume taken again from the settings (after the sound options change).
    virtual void ApplyVolume();
    virtual void Close() { stream.Close(); }
    [[nodiscard]] virtual int32_t GetCategoryVolume() const = 0;
    virtual bool Play(const std::string& path, double loopPosition, bool loop, float bufferLength, int32_t percent);
    virtual bool OpenFile(const std::string& path, double loopPosition, bool loop, float bufferLength);
    virtual bool Start(int32_t percent);

    // "se/" + name.
    bool PlaySe(const std::string& name, bool loop, int32_t percent);
    // "se/talk/" + name, once.
    bool PlayVoice(const std::string& name, int32_t percent);
    // The music table's entry, looping as the table says.
    bool PlayBgm(int32_t number, int32_t percent);
    // The music table's entry opened at full volume without playing (the ending music waits for
    // its cue).
    bool OpenBgm(int32_t number);
    void StartFade(int32_t fromPercent, int32_t toPercent, int32_t frames, bool stopAtEnd)
    {
        stream.StartFade(fromPercent, toPercent, frames, stopAtEnd);
    }
    void SetCategoryVolume(int32_t volume);
    void Stop() { stream.Stop(); }

    CSoundStreamPlay stream;
};

// Sound effects: category 0 of the sound-effect volumes.
class CTalkSoundSE : public CTalkSoundPlayer {
public:
    [[nodiscard]] int32_t GetCategoryVolume() const override;
};
// Voices: category 1.
class CTalkSoundVoice : public CTalkSoundPlayer {
public:
    [[nodiscard]] int32_t GetCategoryVolume() const override;
};
// Music: the music volume of the sound settings.
class CTalkSoundBGM : public CTalkSoundPlayer {
public:
    [[nodiscard]] int32_t GetCategoryVolume() const override;
};
