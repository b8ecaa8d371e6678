/*
 * Mixes sound buffers into interleaved stereo and signals events as their play cursors pass chosen
 * offsets. Each SoundBuffer owns a MixerVoice with its own cursor and levels, while the samples
 * behind it may be shared with duplicates. AudioMixer and its voices share one MixerCore, whose
 * lock covers the voice list, the playing state and the sample bytes. Rendering walks that list
 * under the lock, adds each playing voice to the output and advances its cursor. Events go out
 * through an EventSet, which has a lock of its own, taken inside the core's lock when a voice
 * fires.
 */
#include "host/audio_mixer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

namespace host {

// ---- levels -------------------------------------------------------------------------------------

bool IsPlayablePcm(const PcmFormat& format)
{
    const bool bitsOk = format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    return bitsOk && format.channels >= 1 && format.channels <= 8 && format.rate >= 1000 &&
           format.rate <= 384000;
}

float AttenuationToGain(int32_t attenuation)
{
    // The minimum is cut to true silence, where the formula would still give 0.00001. Between the
    // ends, -2000 gives 10^-1 = 0.1.
    if (attenuation <= kAttenuationMin) return 0.0f;
    if (attenuation >= kAttenuationMax) return 1.0f;
    return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}

void PanToGains(int32_t pan, float* left, float* right)
{
    // Clamping first also keeps the negation below within range. A pan of 2000 gives left 0.1 and
    // right 1.
    pan = std::clamp(pan, kPanLeft, kPanRight);
    // A pan to one side takes its value in hundredths of a decibel off the other side.
    *left = pan > 0 ? AttenuationToGain(-pan) : 1.0f;
    *right = pan < 0 ? AttenuationToGain(pan) : 1.0f;
}

// ---- events -------------------------------------------------------------------------------------

void EventSet::Set(int index)
{
    // Each event is one bit of a 32-bit word, and a shift by 32 or more would be undefined.
    if (index < 0 || index >= 32) return;
    {
        std::lock_guard guard(lock_);
        signalled_ |= 1u << index;
    }
    // WaitAny and WaitIdle sleep on the same condition, so waking a single thread could pick the
    // one that cannot use the signal.
    changed_.notify_all();
}

int EventSet::WaitAny(uint32_t timeoutMs)
{
    std::unique_lock lock(lock_);
    // Coming back here means that the event returned by the previous call has been dealt with. The
    // notification lets a blocked WaitIdle look again.
    handling_ = false;
    changed_.notify_all();
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_ != 0; })) {
        return -1;
    }
    // The lowest set bit wins: with events 1 and 3 pending (binary 1010) this returns 1 and leaves
    // 1000 for the next call.
    const int index = std::countr_zero(signalled_);
    signalled_ &= ~(1u << index);
    // Set under the same lock that cleared the bit, so WaitIdle cannot see a gap between taken and
    // handled.
    handling_ = true;
    return index;
}

bool EventSet::WaitIdle(uint32_t timeoutMs)
{
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return signalled_ == 0 && !handling_; });
}

// Drops pending signals but leaves handling_ alone, so an event already handed out still counts as
// being handled.
void EventSet::Clear()
{
    std::lock_guard guard(lock_);
    signalled_ = 0;
}

// ---- buffers ------------------------------------------------------------------------------------

struct SampleData {
    PcmFormat format;
    std::vector<uint8_t> bytes;
    // Whole frames in bytes; CreateBuffer sizes the bytes to exactly frames times the block size,
    // so a frame index below this can be read in full.
    uint32_t frames = 0;
};

// The voices are raw pointers: the SoundBuffer that owns a voice takes it off the list before the
// voice is freed. Voices hold the core by shared pointer, so it can outlive the AudioMixer.
struct MixerCore {
    mutable std::mutex lock;
    std::vector<MixerVoice*> voices;
};

struct MixerVoice {
    std::shared_ptr<MixerCore> core;
    std::shared_ptr<SampleData> data;
    bool playing = false;
    bool looping = false;
    // Fractional when the buffer's rate differs from the mix rate; kept below data->frames.
    double position = 0.0;  // in frames
    int32_t attenuation = 0;
    int32_t pan = 0;
    // 0 means the rate in the sample format.
    uint32_t frequency = 0;
    std::vector<SoundBuffer::Notification> notifications;
    // Not owned; it must stay valid for as long as this voice can fire.
    EventSet* events = nullptr;

    // Called with the core's lock held. Set takes the event lock inside it, and WaitAny releases
    // that lock before returning, so a handler may call buffer methods.
    void FireStop() const
    {
        if (events == nullptr) return;
        for (const auto& n : notifications) {
            if (n.offset == kNotifyOnStop) events->Set(n.event);
        }
    }
    // Fires every notification whose frame lies in [from, to), cyclically when `to` wrapped.
    void FirePassed(uint32_t from, uint32_t to) const
    {
        if (events == nullptr || from == to) return;
        const uint32_t align = data->format.BlockAlign();
        for (const auto& n : notifications) {
            if (n.offset == kNotifyOnStop) continue;
            const uint32_t frame = n.offset / align;
            // With 100 frames, a step from 98 to 3 wraps, so frames 98, 99, 0, 1 and 2 count as
            // passed.
            const bool passed = from < to ? (frame >= from && frame < to) : (frame >= from || frame < to);
            if (passed) events->Set(n.event);
        }
    }
};

namespace {

// Scales a sample to the range from -1 to about 1. An 8-bit 0xC0 is 192, and (192 - 128) / 128 =
// 0.5.
template <int Bits>
float ReadSample(const uint8_t* p)
{
    if constexpr (Bits == 8) {
        return (float(p[0]) - 128.0f) * (1.0f / 128.0f);
    } else if constexpr (Bits == 16) {
        return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) * (1.0f / 32768.0f);
    } else if constexpr (Bits == 24) {
        // The three bytes are placed at the top of the word so that the shift back down extends
        // the sign. Bytes 00 00 40 become 0x400000, which scales to 0.5.
        const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) * (1.0f / 8388608.0f);
    } else {
        const int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        return float(double(v) * (1.0 / 2147483648.0));
    }
}

// The frame's left and right values: mono goes to both sides, channels past the first two are
// spread over both sides at half level.
template <int Bits>
void ReadFrame(const uint8_t* frame, int channels, float* left, float* right)
{
    constexpr int kBytes = Bits / 8;
    if (channels == 1) {
        *left = *right = ReadSample<Bits>(frame);
        return;
    }
    float l = ReadSample<Bits>(frame);
    float r = ReadSample<Bits>(frame + kBytes);
    for (int c = 2; c < channels; ++c) {
        const float extra = 0.5f * ReadSample<Bits>(frame + c * kBytes);
        l += extra;
        r += extra;
    }
    *left = l;
    *right = r;
}

// Adds one voice to the output and moves its cursor. The caller holds the core's lock and has made
// sure that the voice has at least one frame.
template <int Bits>
void MixVoice(MixerVoice& voice, float* out, size_t frames)
{
    const SampleData& data = *voice.data;
    const uint32_t total = data.frames;
    const uint32_t align = data.format.BlockAlign();
    const int channels = data.format.channels;
    const uint8_t* bytes = data.bytes.data();
    float panLeft = 1.0f;
    float panRight = 1.0f;
    PanToGains(voice.pan, &panLeft, &panRight);
    const float gain = AttenuationToGain(voice.attenuation);
    const float gainLeft = gain * panLeft;
    const float gainRight = gain * panRight;
    const uint32_t rate = voice.frequency != 0 ? voice.frequency : data.format.rate;
    const double step = double(rate) / double(kMixRate);
    // At the mix rate the cursor moves by whole frames, so interpolation is skipped.
    const bool exact = rate == kMixRate;
    const bool notify = voice.events != nullptr && !voice.notifications.empty();
    double position = voice.position;

    for (size_t i = 0; i < frames; ++i) {
        const uint32_t at = uint32_t(position);
        float left = 0.0f;
        float right = 0.0f;
        ReadFrame<Bits>(bytes + size_t(at) * align, channels, &left, &right);
        if (!exact) {
            const float frac = float(position - double(at));
            if (frac > 0.0f) {
                // The neighbour of the last frame is frame 0 in a loop. A one-shot uses the last
                // frame again, so nothing past the samples is read.
                const uint32_t next = at + 1 < total ? at + 1 : (voice.looping ? 0 : at);
                float nextLeft = 0.0f;
                float nextRight = 0.0f;
                ReadFrame<Bits>(bytes + size_t(next) * align, channels, &nextLeft, &nextRight);
                left += (nextLeft - left) * frac;
                right += (nextRight - right) * frac;
            }
        }
        out[2 * i] += left * gainLeft;
        out[2 * i + 1] += right * gainRight;

        position += exact ? 1.0 : step;
        bool ended = false;
        if (position >= double(total)) {
            if (voice.looping) {
                // The remainder keeps the fraction across the seam: 100.5 in a 100-frame loop
                // continues at 0.5.
                position = std::fmod(position, double(total));
            } else {
                ended = true;
                position = 0.0;
            }
        }
        // An ended one-shot passes the total and not its reset cursor of 0, which would look like
        // a wrap and fire offsets near the start.
        if (notify) voice.FirePassed(at, ended ? total : uint32_t(position));
        if (ended) {
            voice.playing = false;
            voice.FireStop();
            // The rest of the output keeps what other voices have added.
            break;
        }
    }
    voice.position = position;
}

void MixAll(MixerCore& core, std::span<float> stereo)
{
    // Clearing comes first because voices add to the output; with none playing the result is
    // silence.
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    const size_t frames = stereo.size() / 2;
    std::lock_guard guard(core.lock);
    for (MixerVoice* voice : core.voices) {
        if (!voice->playing || voice->data->frames == 0) continue;
        switch (voice->data->format.bits) {
        case 8: MixVoice<8>(*voice, stereo.data(), frames); break;
        case 16: MixVoice<16>(*voice, stereo.data(), frames); break;
        case 24: MixVoice<24>(*voice, stereo.data(), frames); break;
        // Only 32 bits is left here, since CreateBuffer refuses widths other than the four
        // handled.
        default: MixVoice<32>(*voice, stereo.data(), frames); break;
        }
    }
}

}  // namespace

// Taking the lock keeps a render from using the voice while it is removed. The guard lets go
// before voice_ is destroyed, which may free the core and its mutex.
SoundBuffer::~SoundBuffer()
{
    std::lock_guard guard(voice_->core->lock);
    auto& voices = voice_->core->voices;
    voices.erase(std::remove(voices.begin(), voices.end(), voice_.get()), voices.end());
}

uint32_t SoundBuffer::Size() const
{
    return uint32_t(voice_->data->bytes.size());
}

PcmFormat SoundBuffer::Format() const
{
    return voice_->data->format;
}

void SoundBuffer::Write(uint32_t offset, std::span<const uint8_t> bytes)
{
    std::lock_guard guard(voice_->core->lock);
    std::vector<uint8_t>& target = voice_->data->bytes;
    if (target.empty()) return;
    // In a 10-byte buffer, 5 bytes written at offset 8 put 2 at the end and 3 at the start.
    // Duplicates share these bytes and hear the change.
    size_t at = offset % target.size();
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t n = std::min(bytes.size() - done, target.size() - at);
        std::memcpy(target.data() + at, bytes.data() + done, n);
        done += n;
        at = 0;
    }
}

// Starts from the current cursor; it does not rewind.
void SoundBuffer::Play(bool looping)
{
    std::lock_guard guard(voice_->core->lock);
    voice_->looping = looping;
    voice_->playing = voice_->data->frames != 0;
}

void SoundBuffer::Stop()
{
    std::lock_guard guard(voice_->core->lock);
    // A one-shot that ran out has already fired its stop event, so stopping it again signals
    // nothing.
    if (voice_->playing) {
        voice_->playing = false;
        voice_->FireStop();
    }
}

uint32_t SoundBuffer::GetStatus() const
{
    std::lock_guard guard(voice_->core->lock);
    if (!voice_->playing) return 0;
    return kStatusPlaying | (voice_->looping ? kStatusLooping : 0);
}

uint32_t SoundBuffer::GetCurrentPosition() const
{
    std::lock_guard guard(voice_->core->lock);
    return uint32_t(voice_->position) * voice_->data->format.BlockAlign();
}

// Moving the cursor fires no notifications for the offsets it jumps over.
bool SoundBuffer::SetCurrentPosition(uint32_t position)
{
    std::lock_guard guard(voice_->core->lock);
    const uint32_t frame = position / voice_->data->format.BlockAlign();
    if (position >= voice_->data->bytes.size()) return false;
    voice_->position = double(frame);
    return true;
}

void SoundBuffer::SetAttenuation(int32_t attenuation)
{
    std::lock_guard guard(voice_->core->lock);
    voice_->attenuation = std::clamp(attenuation, kAttenuationMin, kAttenuationMax);
}

void SoundBuffer::SetPan(int32_t pan)
{
    std::lock_guard guard(voice_->core->lock);
    voice_->pan = std::clamp(pan, kPanLeft, kPanRight);
}

int32_t SoundBuffer::GetAttenuation() const
{
    std::lock_guard guard(voice_->core->lock);
    return voice_->attenuation;
}

int32_t SoundBuffer::GetPan() const
{
    std::lock_guard guard(voice_->core->lock);
    return voice_->pan;
}

bool SoundBuffer::SetNotifications(std::span<const Notification> positions, EventSet* events)
{
    std::lock_guard guard(voice_->core->lock);
    // Every offset is checked before anything is stored, so a refused list leaves the earlier
    // notifications in force.
    for (const auto& n : positions) {
        if (n.offset != kNotifyOnStop && n.offset >= voice_->data->bytes.size()) return false;
    }
    voice_->notifications.assign(positions.begin(), positions.end());
    voice_->events = events;
    return true;
}

// Notifications, their events, the cursor and the looping flag are not carried over.
std::unique_ptr<SoundBuffer> SoundBuffer::Duplicate() const
{
    std::lock_guard guard(voice_->core->lock);
    auto voice = std::make_shared<MixerVoice>();
    voice->core = voice_->core;
    voice->data = voice_->data;
    voice->attenuation = voice_->attenuation;
    voice->pan = voice_->pan;
    voice->frequency = voice_->frequency;
    voice_->core->voices.push_back(voice.get());
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(std::move(voice)));
}

// ---- mixer --------------------------------------------------------------------------------------

AudioMixer::AudioMixer() : core_(std::make_shared<MixerCore>()) {}
AudioMixer::~AudioMixer() = default;

std::unique_ptr<SoundBuffer> AudioMixer::CreateBuffer(const PcmFormat& format, uint32_t bytes)
{
    if (!IsPlayablePcm(format)) return nullptr;
    const uint32_t frames = bytes / format.BlockAlign();
    if (frames == 0) return nullptr;
    auto data = std::make_shared<SampleData>();
    data->format = format;
    data->frames = frames;
    // Silence is the midpoint of unsigned 8-bit samples, 0x80, and zero for the signed widths.
    data->bytes.assign(size_t(frames) * format.BlockAlign(), format.bits == 8 ? 0x80 : 0x00);
    auto voice = std::make_shared<MixerVoice>();
    voice->core = core_;
    voice->data = std::move(data);
    std::lock_guard guard(core_->lock);
    core_->voices.push_back(voice.get());
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(std::move(voice)));
}

void AudioMixer::RenderFloat(std::span<float> stereo)
{
    MixAll(*core_, stereo);
}

void AudioMixer::Render(std::span<int16_t> stereo)
{
    // Voices are summed as floats and clipped once at the end, so loud parts that cancel each
    // other survive.
    std::vector<float> mixed(stereo.size());
    MixAll(*core_, mixed);
    FloatToPcm16(mixed, stereo);
}

void FloatToPcm16(std::span<const float> in, std::span<int16_t> out)
{
    for (size_t i = 0; i < out.size() && i < in.size(); ++i) {
        // 1.0 scales to 32768, one more than 16 bits can hold, and is clamped to 32767; -1.0 fits
        // exactly.
        out[i] = int16_t(std::lrint(std::clamp(in[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
}

size_t AudioMixer::BufferCount() const
{
    std::lock_guard guard(core_->lock);
    return core_->voices.size();
}

}  // namespace host
