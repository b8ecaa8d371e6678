/*
 * Loads and plays sounds through a software mixer. CDSoundDevice owns the mixer and its output and
 * makes two kinds of sound: whole sounds decoded into one buffer, and streams that play a looping
 * ring of three segments. A stream's thread waits for notifications from the playing buffer and
 * refills the segment after the one just entered, so the thread must be stopped before its decoder
 * is moved or freed. Short effects can also be played as duplicates, held in a fixed ring of slots
 * where a new one replaces the oldest.
 */
#include "librariesandsdks/dxtools/sound/directsoundapp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "host/file.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/sound/oggfiles.h"
#include "librariesandsdks/dxtools/sound/wavemap.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail of the PCM sub-format identifier that follows its 16-bit format code.
constexpr uint8_t kPcmSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// How long a waiting refill thread sleeps before it looks at its stop request again.
constexpr uint32_t kRefillWaitMs = 100;

}  // namespace

// Maps 0..10000 to hundredths of a decibel, where 0 is full level and -10000 silence. Halving the
// volume costs about 10 dB: 5000 gives -999 and 1000 gives -3320. A volume of 1 works out at
// -13280 and is held at -10000.
int32_t LinearToDirectSoundVolume(int32_t volume)
{
    if (volume <= 0) return -10000;
    if (volume >= 10000) return 0;
    const double level = std::log10(volume / 10000.0) * double(33.2f) * 100.0;
    return std::max(int32_t(level), -10000);
}

int AppendSoundExtension(int32_t kind, std::string& path)
{
    // Kept in the order of the kind numbers, as kind - 1 is the index: kind 2 appends ".ogg". A
    // kind outside the range leaves the path unchanged.
    static constexpr const char* kExtensions[] = {".wav", ".ogg", ".msf", ".at3", ".at9", ".vag"};
    if (kind < kSoundKindWav || kind > kSoundKindVag) return 0;
    path += kExtensions[kind - 1];
    return 1;
}

// Returns -1 for no data and 0 for an unknown format, so callers can reject both with one test for
// <= 0. A RIFF file counts as WAV only if "fmt" is its first chunk.
int32_t DetectSoundKind(std::span<const uint8_t> head)
{
    if (head.empty()) return -1;
    auto starts = [&](size_t at, const char* tag, size_t n) {
        return head.size() >= at + n && std::memcmp(head.data() + at, tag, n) == 0;
    };
    if (starts(0, "OggS", 4)) return kSoundKindOgg;
    if (starts(0, "RIFF", 4) && starts(8, "WAVE", 4) && starts(12, "fmt", 3)) return kSoundKindWav;
    return 0;
}

int32_t DetectSoundFileKind(const char* path)
{
    host::File file;
    if (path == nullptr || !file.OpenRead(path)) return -1;
    std::array<uint8_t, 64> head{};
    // The whole head must be read, so a file shorter than 64 bytes gives -1 whatever it holds.
    if (file.ReadAt(0, head.data(), head.size()) != int64_t(head.size())) return -1;
    return DetectSoundKind(head);
}

// Needs a view that has already been opened or parsed. The output format is written only on
// success.
bool ReadPlayableWaveFormat(const CWaveDataView& view, host::PcmFormat* format)
{
    const WaveFormat wave = view.GetFormat();
    bool pcm = wave.formatTag == kFormatPcm;
    if (wave.formatTag == kFormatExtensible) {
        // The extensible form carries its sub-format 24 bytes into a chunk of at least 40 bytes.
        const uint8_t* chunk = view.GetFormatData();
        // A RIFF chunk's size is stored in the four bytes just before its data.
        const uint32_t chunkSize = bytes::LoadU32LE(chunk - 4);
        const size_t available = size_t(view.GetSamples() - chunk);
        // Both size tests come first because the reads reach byte 40 of the chunk (26 + 14); the
        // && stops before them when the chunk is too short.
        pcm = chunkSize >= 40 && available >= 40 && bytes::LoadU16LE(chunk + 24) == kFormatPcm &&
              std::memcmp(chunk + 26, kPcmSubFormatTail, sizeof(kPcmSubFormatTail)) == 0;
    }
    const host::PcmFormat found{wave.channels, wave.samplesPerSec, wave.bitsPerSample};
    // The block size must match the one derived from channels and bits, for example 4 bytes for
    // 16-bit stereo, because buffer and segment sizes are computed from the derived one.
    if (!pcm || !host::IsPlayablePcm(found) || wave.blockAlign != found.BlockAlign()) {
        LogDataError(__func__, __LINE__, "unplayable WAV format: tag %04X, %u channels, %u bits, block %u",
                     unsigned(wave.formatTag), unsigned(wave.channels), unsigned(wave.bitsPerSample),
                     unsigned(wave.blockAlign));
        return false;
    }
    *format = found;
    return true;
}

// ---- CDSoundBuffer ------------------------------------------------------------------------------

CDSoundBuffer::CDSoundBuffer(std::unique_ptr<host::SoundBuffer> buffer) : buffer_(std::move(buffer))
{
    if (buffer_) {
        size_ = buffer_->Size();
        volume_ = 0;
        // A new buffer is silent until SetVolume or SetAttenuation is called.
        attenuation_ = -10000;
        buffer_->SetAttenuation(attenuation_);
    }
}

CDSoundBuffer::~CDSoundBuffer()
{
    Release();
}

SoundResult CDSoundBuffer::Play()
{
    if (!buffer_) return CO_E_NOTINITIALIZED;
    RestoreSoundBufferIfLost(*this);
    Stop();
    Resume();
    return kSoundOk;
}

SoundResult CDSoundBuffer::PlayFrom(uint32_t position)
{
    if (!buffer_) return CO_E_NOTINITIALIZED;
    RestoreSoundBufferIfLost(*this);
    Stop();
    // A position the buffer refuses falls back to the start, so the sound still plays.
    if (!buffer_->SetCurrentPosition(position)) buffer_->SetCurrentPosition(0);
    Resume();
    return kSoundOk;
}

// Applies the stored attenuation and pan again before playing. Only a loop_ of exactly 1 repeats
// the sound.
void CDSoundBuffer::Resume()
{
    if (!buffer_) return;
    buffer_->SetAttenuation(attenuation_);
    buffer_->SetPan(pan_);
    buffer_->Play(loop_ == 1);
}

SoundResult CDSoundBuffer::Stop()
{
    if (!buffer_) return CO_E_NOTINITIALIZED;
    buffer_->Stop();
    return kSoundOk;
}

int CDSoundBuffer::Rewind()
{
    if (buffer_) buffer_->SetCurrentPosition(0);
    return 1;
}

int CDSoundBuffer::SetVolume(int32_t volume)
{
    if (!buffer_) return 0;
    attenuation_ = LinearToDirectSoundVolume(volume);
    volume_ = volume;
    buffer_->SetAttenuation(attenuation_);
    return 1;
}

// Sets the level directly in hundredths of a decibel; volume_ keeps the last linear value given to
// SetVolume.
int CDSoundBuffer::SetAttenuation(int32_t attenuation)
{
    if (!buffer_) return 0;
    attenuation_ = attenuation;
    buffer_->SetAttenuation(attenuation);
    return 1;
}

int CDSoundBuffer::SetPan(int32_t pan)
{
    if (!buffer_) return 0;
    pan_ = pan;
    buffer_->SetPan(pan);
    return 1;
}

int CDSoundBuffer::IsPlaying() const
{
    return buffer_ && (buffer_->GetStatus() & host::kStatusPlaying) != 0 ? 1 : 0;
}

void CDSoundBuffer::Release()
{
    if (!buffer_) return;
    Stop();
    buffer_.reset();
}

// Only reads the status: 0 for a lost buffer, 1 otherwise, including when there is no buffer at
// all.
int RestoreSoundBufferIfLost(const CDSoundBuffer& buffer)
{
    const host::SoundBuffer* b = buffer.GetBuffer();
    return b == nullptr || (b->GetStatus() & host::kStatusBufferLost) == 0 ? 1 : 0;
}

// ---- CDSoundStreamBuffer ------------------------------------------------------------------------

CDSoundStreamBuffer::CDSoundStreamBuffer(std::unique_ptr<host::SoundBuffer> buffer,
                                         std::unique_ptr<CWaveDataView> wave, std::unique_ptr<COggFile> ogg,
                                         uint32_t segmentSize)
    : CDSoundBuffer(std::move(buffer)), wave_(std::move(wave)), ogg_(std::move(ogg)), segmentSize_(segmentSize)
{
    // The ring has to wrap around for as long as the stream lasts, so the buffer always loops;
    // whether the source itself repeats is decided by sourceLoop in Fill.
    loop_ = 1;
    kind_ = ogg_ ? kSoundKindOgg : kSoundKindWav;
    if (ogg_) decodeBuffer_.resize(segmentSize_);
}

CDSoundStreamBuffer::~CDSoundStreamBuffer()
{
    CDSoundBuffer::Stop();
    // The thread must be joined before the decoders and decodeBuffer_ go, since Fill uses them on
    // that thread.
    StopThread();
    decodeBuffer_.clear();
    ogg_.reset();
    wave_.reset();
}

// Prepares the stream without playing it. Only segment 0 is filled here; the thread fills the
// others once playback sends its events. The start time applies to Ogg sources, while WAV data
// starts at its beginning.
int CDSoundStreamBuffer::Start(double startSeconds)
{
    if (buffer_) {
        CDSoundBuffer::Stop();
        // Fill shares the decoder and decodeBuffer_ with the thread, so it must have ended before
        // the seek and the fill below.
        StopThread();
        if (ogg_) ogg_->SeekTime(startSeconds);
        if (wave_) wave_->SetReadPosition(0);
        endMark_ = -1;
        buffer_->SetCurrentPosition(0);
        Fill(0);
    }
    events_.Clear();
    RegisterNotifications(false, 0);
    if (!thread_.joinable()) {
        stopRequest_ = false;
        thread_ = std::thread([this] { ThreadMain(); });
    }
    return 1;
}

void CDSoundStreamBuffer::SetLoopStart(double seconds)
{
    if (ogg_) ogg_->SetLoopPosition(seconds);
}

int CDSoundStreamBuffer::SetEndNotification(uint32_t offset)
{
    if (!buffer_ || offset >= size_) return 0;
    RegisterNotifications(true, offset);
    return 1;
}

// The second number of each pair is the event that ThreadMain receives: 0 to 2 for entering a
// segment, 3 for a stop, 4 for the optional end position. The list is passed whole each time, so
// the segment events stay registered when an end is added.
void CDSoundStreamBuffer::RegisterNotifications(bool withEnd, uint32_t endOffset)
{
    if (!buffer_) return;
    std::vector<host::SoundBuffer::Notification> positions = {
        {0, 0}, {segmentSize_, 1}, {2 * segmentSize_, 2}, {host::kNotifyOnStop, 3}};
    if (withEnd) positions.push_back({endOffset, 4});
    notificationCount_ = int32_t(positions.size());
    buffer_->SetNotifications(positions, &events_);
}

// A stream without a running thread has no refills to wait for and counts as idle.
bool CDSoundStreamBuffer::WaitForRefills(uint32_t timeoutMs)
{
    return !thread_.joinable() || events_.WaitIdle(timeoutMs);
}

// Must not be called on the refill thread, which cannot join itself.
void CDSoundStreamBuffer::StopThread()
{
    if (!thread_.joinable()) return;
    // The flag is set before the event, so the woken thread sees it and leaves without taking
    // event 0 for a refill. The event also spares the caller the rest of the thread's 100 ms wait.
    stopRequest_ = true;
    events_.Set(0);
    thread_.join();
    events_.Clear();
}

void CDSoundStreamBuffer::ThreadMain()
{
    while (!stopRequest_) {
        const int event = events_.WaitAny(kRefillWaitMs);
        if (stopRequest_) break;
        if (event >= 0 && event <= 2) {
            // Entering segment 0 refills 1, entering 1 refills 2 and entering 2 refills 0, so the
            // write stays ahead of the play position.
            Fill((event + 1) % 3);
        } else if (event == 4) {
            CDSoundBuffer::Stop();
        }
    }
    // Without refills the looping buffer would go on repeating old segments.
    if (buffer_) buffer_->Stop();
}

void CDSoundStreamBuffer::Fill(int segment)
{
    if (!buffer_ || segmentSize_ == 0) return;
    const uint32_t offset = uint32_t(segment) * segmentSize_;
    bool delivered = false;
    if (ogg_) {
        delivered = ogg_->Decode(decodeBuffer_.data(), segmentSize_, sourceLoop != 0) != 0;
        buffer_->Write(offset, decodeBuffer_);
    } else if (wave_) {
        if (decodeBuffer_.size() != segmentSize_) decodeBuffer_.resize(segmentSize_);
        delivered = wave_->Read(decodeBuffer_.data(), segmentSize_, sourceLoop != 0) != 0;
        buffer_->Write(offset, decodeBuffer_);
    }
    // The first segment without data only has its offset noted, as the segment before it is still
    // playing. If entering segment 0 finds nothing for 1, the stop comes when entering 1 finds
    // nothing for 2, by which time segment 0 has been heard in full.
    if (!delivered) {
        if (endMark_ == -1) {
            endMark_ = int32_t(offset);
        } else {
            buffer_->Stop();
        }
    }
}

// ---- CDSoundDevice ------------------------------------------------------------------------------

CDSoundDevice::CDSoundDevice() = default;

CDSoundDevice::~CDSoundDevice()
{
    Shutdown();
}

// The mixer stays local until the output opens, so a failure returns -1 without replacing mixer_.
// On a repeated call the old output goes before the old mixer.
int CDSoundDevice::Init(void* window)
{
    auto mixer = std::make_unique<host::AudioMixer>();
    output_ = host::AudioOutput::Open(*mixer);
    if (!output_) return -1;
    mixer_ = std::move(mixer);
    window_ = window;
    return 1;
}

// Sets up a mixer with no output, so buffers can be made and filled without an audio device.
int CDSoundDevice::InitOffline()
{
    output_.reset();
    mixer_ = std::make_unique<host::AudioMixer>();
    return 1;
}

void CDSoundDevice::SetPrimaryFormat(int32_t channels, int32_t rate, int32_t bits)
{
    channels_ = channels;
    rate_ = rate;
    bits_ = bits;
}

int CDSoundDevice::ResetPrimaryBuffer()
{
    // The mixer always renders 44,100 Hz stereo; the requested format is only kept.
    return mixer_ ? 1 : 0;
}

std::unique_ptr<CDSoundStreamBuffer> CDSoundDevice::MakeStream(std::unique_ptr<CWaveDataView> wave,
                                                               std::unique_ptr<COggFile> ogg,
                                                               const host::PcmFormat& format, uint32_t bufferBytes)
{
    // Segments hold whole sample frames so each refill starts on a frame.
    const uint32_t align = format.BlockAlign();
    // With 4-byte frames, 100000 bytes give segments of 33332 and a buffer of 99996. Fewer than
    // three whole frames give a segment of 0 and no stream.
    const uint32_t segment = bufferBytes / 3 / align * align;
    if (!mixer_ || segment == 0) return nullptr;
    std::unique_ptr<host::SoundBuffer> buffer = mixer_->CreateBuffer(format, segment * 3);
    if (!buffer) return nullptr;
    auto stream = std::make_unique<CDSoundStreamBuffer>(std::move(buffer), std::move(wave), std::move(ogg), segment);
    stream->Start(0.0);
    return stream;
}

// The first of the four search roots that holds the file wins; if none does, the path is used as
// given. Kinds other than WAV and Ogg give null, also when detection finds nothing.
std::unique_ptr<CDSoundStreamBuffer> CDSoundDevice::OpenSound(const char* path, int32_t kind, float segmentSeconds)
{
    if (path == nullptr || !mixer_) return nullptr;
    std::string chosen = path;
    if (AreSearchRootsEnabled()) {
        for (int i = 0; i < 4; ++i) {
            if (!HasSearchRoot(i)) continue;
            const std::string candidate = MakeRootPath(i, path);
            if (host::GetPathKind(candidate) == host::PathKind::File) {
                chosen = candidate;
                break;
            }
        }
    }
    if (kind == kSoundKindDetect) {
        kind = DetectSoundFileKind(chosen.c_str());
        if (kind <= 0) return nullptr;
    }
    if (kind == kSoundKindWav) {
        auto wave = std::make_unique<CWaveDataView>();
        host::PcmFormat format;
        if (!wave->Open(chosen.c_str()) || !ReadPlayableWaveFormat(*wave, &format)) return nullptr;
        // Three segments of the wanted length: 44,100 Hz 16-bit stereo at 0.5 seconds gives 264600
        // bytes. The cap keeps the ring no larger than the sound itself.
        const uint32_t bytes = std::min(uint32_t(float(format.BytesPerSecond()) * segmentSeconds * 3.0f),
                                        wave->GetSampleBytes());
        return MakeStream(std::move(wave), nullptr, format, bytes);
    }
    if (kind == kSoundKindOgg) {
        auto ogg = std::make_unique<COggFile>();
        if (!ogg->OpenFile(chosen.c_str())) return nullptr;
        const host::PcmFormat format = ogg->GetFormat();
        const uint32_t bytes = uint32_t(float(format.BytesPerSecond()) * segmentSeconds * 3.0f);
        return MakeStream(nullptr, std::move(ogg), format, bytes);
    }
    return nullptr;
}

std::unique_ptr<CDSoundBuffer> CDSoundDevice::LoadWaveFromMemory(std::span<const uint8_t> image)
{
    if (!mixer_) return nullptr;
    CWaveDataView view;
    host::PcmFormat format;
    if (!view.ParseRiff(image.data(), image.size())) {
        LogDataError(__func__, __LINE__, "not a usable RIFF WAVE image (%zu bytes)", image.size());
        return nullptr;
    }
    if (!ReadPlayableWaveFormat(view, &format)) return nullptr;
    std::unique_ptr<host::SoundBuffer> buffer = mixer_->CreateBuffer(format, view.GetSampleBytes());
    if (!buffer) return nullptr;
    // The length comes from the buffer the mixer made and must not exceed the sample bytes in the
    // image.
    buffer->Write(0, std::span<const uint8_t>(view.GetSamples(), buffer->Size()));
    return std::make_unique<CDSoundBuffer>(std::move(buffer));
}

std::unique_ptr<CDSoundBuffer> CDSoundDevice::LoadOggFromMemory(std::span<const uint8_t> block)
{
    if (!mixer_) return nullptr;
    COggFile ogg;
    if (!ogg.OpenMemory(block)) return nullptr;
    std::vector<uint8_t> pcm(ogg.GetPcmBytes());
    // Decodes the whole sound in one pass with looping off, into a block sized from the stream's
    // own PCM length.
    ogg.Decode(pcm.data(), uint32_t(pcm.size()), false);
    std::unique_ptr<host::SoundBuffer> buffer = mixer_->CreateBuffer(ogg.GetFormat(), uint32_t(pcm.size()));
    if (!buffer) return nullptr;
    buffer->Write(0, std::span<const uint8_t>(pcm.data(), buffer->Size()));
    return std::make_unique<CDSoundBuffer>(std::move(buffer));
}

void CDSoundDevice::PlayDuplicate(const CDSoundBuffer& source)
{
    std::unique_ptr<CDSoundBuffer>& slot = duplicates_[ringIndex_];
    // The slot is emptied even if its sound is still playing, so with all slots busy the oldest
    // duplicate is cut off.
    slot.reset();
    if (source.GetBuffer() != nullptr) {
        auto duplicate = std::make_unique<CDSoundBuffer>(source.GetBuffer()->Duplicate());
        duplicate->SetLoop(source.GetLoop());
        duplicate->SetPan(source.GetPan());
        // Replaces the silence a new buffer starts with. Loop, pan and level are set before
        // PlayFrom, which starts the buffer with them.
        duplicate->SetAttenuation(source.GetAttenuation());
        duplicate->PlayFrom(0);
        slot = std::move(duplicate);
    }
    ringIndex_ = (ringIndex_ + 1) % kDuplicateCount;
}

// Frees finished duplicates early. ringIndex_ does not move, so the order of replacement stays the
// same.
void CDSoundDevice::SweepDuplicates()
{
    for (auto& slot : duplicates_) {
        if (slot && !slot->IsPlaying()) slot.reset();
    }
}

void CDSoundDevice::ReleaseDuplicates()
{
    for (auto& slot : duplicates_) slot.reset();
    ringIndex_ = 0;
}

// The output was opened on the mixer and goes before it; the duplicates, whose buffers came from
// the mixer, go first. A second call finds nothing left to free.
void CDSoundDevice::Shutdown()
{
    ReleaseDuplicates();
    output_.reset();
    mixer_.reset();
}
