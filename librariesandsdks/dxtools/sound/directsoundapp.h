// The lowest layer of the sound system: the sound device with its ring of duplicate buffers, the
// wrapper of one sound buffer, the streamed buffer refilled one segment ahead by its own thread, and
// the conversion of the game's linear volume (0..10,000) to attenuation in hundredths of a decibel.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/audio_mixer.h"

class CWaveDataView;
class COggFile;

using SoundResult = int32_t;
constexpr SoundResult kSoundOk = 0;
constexpr SoundResult CO_E_NOTINITIALIZED = int32_t(0x800401F0u);

// Sound file kinds: only WAV and Ogg decode; the others are known by name and never open.
enum SoundFileKind : int32_t {
    kSoundKindDetect = -1,
    kSoundKindWav = 1,
    kSoundKindOgg = 2,
    kSoundKindMsf = 3,
    kSoundKindAt3 = 4,
    kSoundKindAt9 = 5,
    kSoundKindVag = 6,
};

// 0 or less gives -10,000, 10,000 or more gives 0, else log10(v / 10000) x 33.2 x 100 truncated
// (5000 gives -999).
[[nodiscard]] int32_t LinearToDirectSoundVolume(int32_t volume);
// Appends the kind's extension; 0 (path unchanged) for a kind outside 1..6.
int AppendSoundExtension(int32_t kind, std::string& path);
// -1 for no data, 2 for "OggS", 1 for a RIFF WAVE whose first chunk is "fmt", else 0.
[[nodiscard]] int32_t DetectSoundKind(std::span<const uint8_t> head);
// Detects from the first 64 bytes of a file; -1 when it cannot be opened or is shorter.
[[nodiscard]] int32_t DetectSoundFileKind(const char* path);

class CDSoundBuffer {
public:
    // Without a buffer: volume 10,000 and every operation refused.
    CDSoundBuffer() = default;
    // Attached: pan 0, volume 0 (attenuation -10,000), loop 0.
    explicit CDSoundBuffer(std::unique_ptr<host::SoundBuffer> buffer);
    virtual ~CDSoundBuffer();
    CDSoundBuffer(const CDSoundBuffer&) = delete;
    CDSoundBuffer& operator=(const CDSoundBuffer&) = delete;

    // Stops, applies attenuation and pan, and plays from the current position.
    SoundResult Play();
    // As Play, from a byte position (rounded down to whole frames; past the end: from 0).
    SoundResult PlayFrom(uint32_t position);
    // Applies attenuation and pan and plays, without stopping first.
    void Resume();
    // Stops; the position is kept.
    virtual SoundResult Stop();
    int Rewind();
    int SetVolume(int32_t volume);
    int SetAttenuation(int32_t attenuation);
    int SetPan(int32_t pan);
    [[nodiscard]] int IsPlaying() const;
    void SetLoop(int flag) { loop_ = flag != 0 ? 1 : 0; }
    void Release();

    [[nodiscard]] host::SoundBuffer* GetBuffer() const { return buffer_.get(); }
    [[nodiscard]] uint32_t GetSize() const { return size_; }
    [[nodiscard]] int32_t GetPan() const { return pan_; }
    [[nodiscard]] int32_t GetVolume() const { return volume_; }
    [[nodiscard]] int32_t GetAttenuation() const { return attenuation_; }
    [[nodiscard]] int32_t GetLoop() const { return loop_; }

protected:
    std::unique_ptr<host::SoundBuffer> buffer_;
    uint32_t size_ = 0;
    int32_t pan_ = 0;
    int32_t volume_ = 10000;
    int32_t attenuation_ = 0;
    int32_t loop_ = 0;
};

// 1 when the buffer was not lost (ours never are: the mixer keeps its samples).
int RestoreSoundBufferIfLost(const CDSoundBuffer& buffer);

// A buffer of three segments played looping; its thread fills segment k + 1 when the play cursor
// enters segment k. A source that ends without looping leaves silence and stops the buffer when
// the cursor enters the first segment filled without data.
class CDSoundStreamBuffer : public CDSoundBuffer {
public:
    static constexpr int kEventCount = 5;

    // Takes one source (a WAV view or an Ogg source) and a buffer of three segments.
    CDSoundStreamBuffer(std::unique_ptr<host::SoundBuffer> buffer, std::unique_ptr<CWaveDataView> wave,
                        std::unique_ptr<COggFile> ogg, uint32_t segmentSize);
    ~CDSoundStreamBuffer() override;

    // Prepares playback from a time of the source (seconds, Ogg only): stopped, segment 0 filled,
    // notifications registered and the thread running. The owner then plays from 0. Returns 1.
    int Start(double startSeconds);
    void SetLoopStart(double seconds);
    // Re-registers the notifications with a fifth at the offset, which stops the buffer; 0 when the
    // offset is outside the buffer.
    int SetEndNotification(uint32_t offset);

    // 1 (default): the source wraps to its loop point at its end; 0: it ends.
    std::atomic<int32_t> sourceLoop{1};

    [[nodiscard]] int32_t GetKind() const { return kind_; }
    [[nodiscard]] uint32_t GetSegmentSize() const { return segmentSize_; }
    [[nodiscard]] int32_t GetEndMark() const { return endMark_; }
    [[nodiscard]] COggFile* GetOggSource() const { return ogg_.get(); }
    // Waits until the thread has handled every notification so far (tests and offline renders,
    // which produce notifications faster than real time).
    bool WaitForRefills(uint32_t timeoutMs);

private:
    void StopThread();
    void Fill(int segment);
    void RegisterNotifications(bool withEnd, uint32_t endOffset);
    void ThreadMain();

    std::unique_ptr<CWaveDataView> wave_;
    std::unique_ptr<COggFile> ogg_;
    std::atomic<bool> stopRequest_{false};
    uint32_t segmentSize_ = 0;
    int32_t kind_ = 0;
    std::atomic<int32_t> endMark_{-1};
    host::EventSet events_;
    int32_t notificationCount_ = 0;
    std::thread thread_;
    std::vector<uint8_t> decodeBuffer_;
};

// The sound device of the process: the mixer, the sound card behind it, and the ring of 32
// duplicate buffers through which one static sound can be heard several times at once.
class CDSoundDevice {
public:
    static constexpr int kDuplicateCount = 32;

    CDSoundDevice();
    ~CDSoundDevice();
    CDSoundDevice(const CDSoundDevice&) = delete;
    CDSoundDevice& operator=(const CDSoundDevice&) = delete;

    // Opens the sound card: 1 on success, -1 when no audio driver opens (no interface: every
    // buffer creation then fails).
    int Init(void* window);
    // A device that mixes without a sound card; RenderOffline pulls its output.
    int InitOffline();
    [[nodiscard]] bool HasInterface() const { return mixer_ != nullptr; }
    [[nodiscard]] host::AudioMixer* GetMixer() const { return mixer_.get(); }
    [[nodiscard]] bool HasOutput() const { return output_ != nullptr; }

    [[nodiscard]] std::unique_ptr<CDSoundStreamBuffer> OpenSound(const char* path, int32_t kind, float segmentSeconds);
    [[nodiscard]] std::unique_ptr<CDSoundBuffer> LoadWaveFromMemory(std::span<const uint8_t> image);
    [[nodiscard]] std::unique_ptr<CDSoundBuffer> LoadOggFromMemory(std::span<const uint8_t> block);

    void PlayDuplicate(const CDSoundBuffer& source);
    void SweepDuplicates();
    void ReleaseDuplicates();
    void Shutdown();
    void SetPrimaryFormat(int32_t channels, int32_t rate, int32_t bits);
    int ResetPrimaryBuffer();

    [[nodiscard]] int32_t GetRingIndex() const { return ringIndex_; }
    [[nodiscard]] const CDSoundBuffer* GetDuplicate(int slot) const { return duplicates_[slot].get(); }

private:
    std::unique_ptr<CDSoundStreamBuffer> MakeStream(std::unique_ptr<CWaveDataView> wave, std::unique_ptr<COggFile> ogg,
                                                    const host::PcmFormat& format, uint32_t bufferBytes);

    std::unique_ptr<CDSoundBuffer> duplicates_[kDuplicateCount];
    int32_t ringIndex_ = 0;
    std::unique_ptr<host::AudioMixer> mixer_;
    std::unique_ptr<host::AudioOutput> output_;
    void* window_ = nullptr;
    int32_t channels_ = 2;
    int32_t rate_ = 44100;
    int32_t bits_ = 16;
};

// The WAV format of a RIFF image when the sound layer can play it: integer PCM (plain or
// extensible with the PCM sub-format), a block align that matches, 1..8 channels. Unknown formats
// are refused with a log line.
[[nodiscard]] bool ReadPlayableWaveFormat(const CWaveDataView& view, host::PcmFormat* format);
