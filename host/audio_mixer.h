// The sound output of the program: a software mixer of sound buffers shaped the way the sound code
// expects them (static buffers, duplicates sharing their samples, looping ring buffers with play
// notifications, attenuation in hundredths of a decibel, pan, frequency). The mixer renders 44,100 Hz
// stereo; AudioOutput feeds it to the sound card, and tests render it offline without a device.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace host {

constexpr uint32_t kMixRate = 44100;
constexpr int32_t kAttenuationMin = -10000;  // silence
constexpr int32_t kAttenuationMax = 0;       // full level
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;

// Buffer status bits.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusBufferLost = 0x2;
constexpr uint32_t kStatusLooping = 0x4;

// A notification offset that fires when the buffer stops.
constexpr uint32_t kNotifyOnStop = 0xFFFFFFFFu;

// Integer PCM as a buffer holds it: 8-bit samples are unsigned, wider ones signed little-endian.
struct PcmFormat {
    uint16_t channels = 2;
    uint32_t rate = kMixRate;
    uint16_t bits = 16;

    [[nodiscard]] uint32_t BlockAlign() const { return uint32_t(channels) * bits / 8; }
    [[nodiscard]] uint32_t BytesPerSecond() const { return rate * BlockAlign(); }
};

// Channels 1..8, 8/16/24/32 bits, a rate of 1,000..384,000 Hz.
[[nodiscard]] bool IsPlayablePcm(const PcmFormat& format);

// Linear amplitude of an attenuation in hundredths of a decibel: 10^(att / 2000), 0 at the minimum.
[[nodiscard]] float AttenuationToGain(int32_t attenuation);
// Left and right gains of a pan (hundredths of a decibel taken off the far side).
void PanToGains(int32_t pan, float* left, float* right);

// A set of auto-reset events a thread can wait on together (the lowest signalled one wins).
class EventSet {
public:
    void Set(int index);
    // The index of a signalled event (cleared), or -1 after the time-out.
    int WaitAny(uint32_t timeoutMs);
    // Waits until no event is signalled and the waiter is back waiting: every signal so far has
    // been handled. False after the time-out.
    bool WaitIdle(uint32_t timeoutMs);
    void Clear();

private:
    std::mutex lock_;
    std::condition_variable changed_;
    uint32_t signalled_ = 0;
    bool handling_ = false;
};

class AudioMixer;
struct MixerVoice;

// One sound buffer: its bytes, its format and its playing state. Made by AudioMixer; a buffer
// outlives nothing it needs (it keeps the mixer's core alive).
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    [[nodiscard]] uint32_t Size() const;
    [[nodiscard]] PcmFormat Format() const;

    // Copies bytes in at an offset; a write past the end wraps to the start (ring buffers).
    void Write(uint32_t offset, std::span<const uint8_t> bytes);

    void Play(bool looping);
    void Stop();
    [[nodiscard]] uint32_t GetStatus() const;
    // The play cursor in bytes (whole sample frames).
    [[nodiscard]] uint32_t GetCurrentPosition() const;
    // Moves the play cursor, rounded down to whole frames; false (nothing moves) for a position
    // past the buffer.
    bool SetCurrentPosition(uint32_t position);
    void SetAttenuation(int32_t attenuation);
    void SetPan(int32_t pan);
    // Playback rate in Hz; 0 returns to the buffer's own rate.
    [[nodiscard]] int32_t GetAttenuation() const;
    [[nodiscard]] int32_t GetPan() const;

    // Offsets at which the events fire as the play cursor passes them (kNotifyOnStop: when the
    // buffer stops). Replaces earlier notifications; the events must outlive the buffer's play.
    struct Notification {
        uint32_t offset;
        int event;
    };
    bool SetNotifications(std::span<const Notification> positions, EventSet* events);

    // A new buffer sharing this one's samples, stopped at position 0 with the same volume and pan.
    [[nodiscard]] std::unique_ptr<SoundBuffer> Duplicate() const;

private:
    friend class AudioMixer;
    explicit SoundBuffer(std::shared_ptr<MixerVoice> voice) : voice_(std::move(voice)) {}
    std::shared_ptr<MixerVoice> voice_;
};

struct MixerCore;

class AudioMixer {
public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A silent, stopped buffer of that many bytes (rounded down to whole frames); null for an
    // unplayable format or no bytes.
    [[nodiscard]] std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, uint32_t bytes);

    // Mixes the next frames of every playing buffer into interleaved stereo: floats (-1..1, not
    // clipped) or 16-bit samples (clipped). Advances the buffers and fires their notifications.
    void RenderFloat(std::span<float> stereo);
    void Render(std::span<int16_t> stereo);

    // Buffers that exist (playing or not), for tests and reports.
    [[nodiscard]] size_t BufferCount() const;

private:
    std::shared_ptr<MixerCore> core_;
};

// Mixed floats to clipped 16-bit samples.
void FloatToPcm16(std::span<const float> in, std::span<int16_t> out);

// Chooses the audio driver for the next AudioOutput::Open ("dummy", "disk", ...), over what the
// environment names.
void UseAudioDriver(const char* name);

// The sound card behind a mixer: SDL's audio callback pulls 44,100 Hz stereo 16-bit frames from
// it. Opening uses the configured driver; when no driver was chosen and the default one fails,
// the dummy driver is used so the program runs on with silent but working sound.
class AudioOutput {
public:
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Null when no driver opens (the reason is logged to standard error).
    static std::unique_ptr<AudioOutput> Open(AudioMixer& mixer);
    [[nodiscard]] const char* DriverName() const;

private:
    AudioOutput() = default;
    uint32_t device_ = 0;
    AudioMixer* mixer_ = nullptr;
    std::vector<float> scratch_;
    static void Callback(void* self, uint8_t* stream, int length);
};

}  // namespace host
