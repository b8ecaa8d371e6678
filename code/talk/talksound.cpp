/*
 * Finds, opens and plays streamed talk sounds and works out how loud they are. A player looks up
 * the file for a path without extension, opens it in its stream, takes the category volume from
 * its own source and starts it. The stream combines its extra, category and fade levels and passes
 * the result to its buffer. Opening has to come before starting, because it resets the fade and
 * Start is what applies the levels. A fade moves one frame for each call of UpdateFade.
 */
#include "code/talk/talksound.h"

#include <algorithm>

#include "code/savedata/savedata.h"
#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/system/memallocator.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr int32_t kFullVolume = 10000;
constexpr int32_t kSilence = -10000;

}  // namespace

// A virtual call from a destructor runs this class's own Close, not an override.
CSoundStreamPlay::~CSoundStreamPlay() { Close(); }

void CSoundStreamPlay::ResetVolumes()
{
    categoryVolume = kFullVolume;
    ApplyVolume();
    extraVolume = kFullVolume;
    ApplyVolume();
}

void CSoundStreamPlay::Close()
{
    buffer_.reset();
    playing = false;
    paused = false;
}

int32_t CSoundStreamPlay::ChainVolume() const
{
    // Dividing after each product keeps the values within 32 bits: 10000 x 10000 fits, a third
    // factor would not. Extra 10000, category 4000 and fade 5000 give 4000, then 2000.
    const int32_t v = extraVolume * categoryVolume / kFullVolume;
    return v * fadeVolume / kFullVolume;
}

void CSoundStreamPlay::ApplyVolume()
{
    if (buffer_ != nullptr) buffer_->SetVolume(ChainVolume());
}

// The flag alone is not enough: it stays set when the buffer runs out by itself.
bool CSoundStreamPlay::IsPlaying() const { return buffer_ != nullptr && playing && buffer_->IsPlaying() != 0; }

void CSoundStreamPlay::Stop()
{
    // Cleared even when nothing plays, so a paused sound that is stopped can no longer be resumed.
    // The buffer stays open for another Start.
    fadeState = 0;
    paused = false;
    if (buffer_ == nullptr || !playing) return;
    buffer_->Stop();
    playing = false;
    ApplyVolume();
}

void CSoundStreamPlay::Pause()
{
    if (buffer_ == nullptr || !playing) return;
    buffer_->Stop();
    playing = false;
    paused = true;
}

void CSoundStreamPlay::Resume()
{
    if (buffer_ == nullptr || !paused) return;
    paused = false;
    playing = true;
    // Levels changed during the pause reach the buffer before it sounds again.
    ApplyVolume();
    buffer_->Resume();
}

bool CSoundStreamPlay::Open(const std::string& file, int32_t soundKind, bool loop, double loopPosition,
                            float bufferLength)
{
    Stop();
    Close();
    fadeState = 0;
    fadeVolume = kFullVolume;
    extraVolume = kFullVolume;
    CDSoundDevice* device = GetSoundDevice();
    if (device == nullptr) return false;
    buffer_ = device->OpenSound(file.c_str(), soundKind, bufferLength);
    if (buffer_ == nullptr) return false;
    // Set after the open has succeeded; a failed one keeps the earlier kind. The category volume
    // is not touched here and is left to the caller.
    kind = soundKind;
    buffer_->SetLoopStart(loopPosition);
    buffer_->sourceLoop = loop ? 1 : 0;
    buffer_->SetLoop(loop ? 1 : 0);
    return true;
}

bool CSoundStreamPlay::Start(int32_t percent)
{
    stopAtFadeEnd = false;
    fadeState = 0;
    fadeVolume = fadeStart = percent * 100;
    fadeEnd = fadeFrame = fadeCount = 0;
    ApplyVolume();
    // Without an open buffer the levels are still set and the result is true.
    if (buffer_ == nullptr) return true;
    // Silent while it starts, then at its real level.
    buffer_->SetAttenuation(kSilence);
    buffer_->Start(0.0);
    buffer_->PlayFrom(0);
    playing = true;
    ApplyVolume();
    return true;
}

void CSoundStreamPlay::StartFade(int32_t fromPercent, int32_t toPercent, int32_t frames, bool stopAtEnd)
{
    // A negative start takes the level the last fade reached, so a new fade can take over from a
    // running one without a jump.
    fadeStart = fromPercent < 0 ? fadeVolume : fromPercent * 100;
    fadeEnd = toPercent * 100;
    fadeState = 1;
    fadeVolume = fadeStart;
    fadeFrame = 0;
    fadeCount = frames;
    stopAtFadeEnd = stopAtEnd;
    ApplyVolume();
}

void CSoundStreamPlay::UpdateFade()
{
    if (fadeState != 1) return;
    // A fade without frames would divide by zero: it ends at once.
    if (++fadeFrame >= fadeCount) {
        // On the last frame the counter equals the count, so the division below lands exactly on
        // fadeEnd.
        fadeFrame = std::max(fadeCount, 1);
        fadeState = 0;
    }
    // From 8000 to 0 over 60 frames, frame 1 gives 8000 - 133 = 7867, frame 30 gives 4000 and
    // frame 60 gives 0.
    fadeVolume = fadeCount <= 0 ? fadeEnd : fadeStart + (fadeEnd - fadeStart) * fadeFrame / fadeCount;
    ApplyVolume();
    if (fadeState == 0 && stopAtFadeEnd) Stop();
}

bool FindTalkSoundFile(const std::string& path, std::string& file, int32_t& kind)
{
    static constexpr std::pair<const char*, int32_t> kExtensions[] = {{".wav", 1}, {".ogg", 2}};
    for (const auto& [extension, soundKind] : kExtensions) {
        // The extension is added before the mapping, and the mapped name is what the caller gets.
        // Without a match both outputs stay unchanged.
        const std::string candidate = MapMusicPath(path + extension);
        if (CFileAllocMemoyData::FileExists(candidate.c_str())) {
            file = candidate;
            kind = soundKind;
            return true;
        }
    }
    return false;
}

void CTalkSoundPlayer::ApplyVolume()
{
    // Puts the extra level back to full but leaves the fade level alone, so a running fade goes on
    // from where it is.
    stream.ResetVolumes();
    stream.categoryVolume = GetCategoryVolume();
    stream.ApplyVolume();
}

bool CTalkSoundPlayer::Play(const std::string& path, double loopPosition, bool loop, float bufferLength,
                            int32_t percent)
{
    return OpenFile(path, loopPosition, loop, bufferLength) && Start(percent);
}

bool CTalkSoundPlayer::OpenFile(const std::string& path, double loopPosition, bool loop, float bufferLength)
{
    // Closed before the search, so a missing file leaves the channel silent instead of playing the
    // previous sound on.
    stream.Stop();
    stream.Close();
    stream.fadeState = 0;
    stream.fadeVolume = kFullVolume;
    stream.extraVolume = kFullVolume;
    std::string file;
    int32_t kind = 0;
    if (!FindTalkSoundFile(path, file, kind)) return false;
    if (!stream.Open(file, kind, loop, loopPosition, bufferLength)) return false;
    // Set without applying it; Start sends the whole chain to the buffer.
    stream.categoryVolume = GetCategoryVolume();
    return true;
}

bool CTalkSoundPlayer::Start(int32_t percent) { return stream.Start(percent); }

bool CTalkSoundPlayer::PlaySe(const std::string& name, bool loop, int32_t percent)
{
    return Play("se/" + name, 0.0, loop, 1.0f, percent);
}

bool CTalkSoundPlayer::PlayVoice(const std::string& name, int32_t percent)
{
    return Play("se/talk/" + name, 0.0, false, 1.0f, percent);
}

bool CTalkSoundPlayer::PlayBgm(int32_t number, int32_t percent)
{
    return OpenBgm(number) && Start(percent);
}

bool CTalkSoundPlayer::OpenBgm(int32_t number)
{
    double loopPosition = 0.0;
    uint8_t loop = 0;
    const std::string path = GetBgmFilePath(number, &loopPosition, &loop);
    // Returns before OpenFile, so the stream keeps what it had open.
    if (path.empty()) return false;
    return OpenFile(path, loopPosition, loop != 0, 2.0f);
}

void CTalkSoundPlayer::SetCategoryVolume(int32_t volume)
{
    // Lasts until ApplyVolume or the next opened file takes the level from GetCategoryVolume
    // again.
    stream.categoryVolume = volume;
    stream.ApplyVolume();
}

int32_t CTalkSoundSE::GetCategoryVolume() const { return CSoundEffect_Manager::GetCategoryVolume(0); }

int32_t CTalkSoundVoice::GetCategoryVolume() const { return CSoundEffect_Manager::GetCategoryVolume(1); }

int32_t CTalkSoundBGM::GetCategoryVolume() const
{
    if (GetSoundEffectManagerState().mute != 0) return 0;
    // The setting is a percentage: 40 gives 4000, while 120 gives 12000 and is limited to 10000.
    return std::clamp(int32_t(GetSaveDataSet().soundSetting.record.bgmVolume) * 100, 0, kFullVolume);
}
