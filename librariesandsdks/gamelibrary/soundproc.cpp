/*
 * Moves sound levels linearly from where they stand to a target percentage, one Step call at a
 * time, and stores that progress as big-endian bytes. SetFade arms a fade and Step advances it
 * until the target is reached. The free functions work on two file-local fades, indexed by type 0
 * or 1, and step, reset, save and load them as a pair.
 */
#include "librariesandsdks/gamelibrary/soundproc.h"

#include <algorithm>

#include "base/bytestream.h"

namespace {

CSoundProc_Fade_SE g_seFades[2] = {CSoundProc_Fade_SE(0), CSoundProc_Fade_SE(1)};

}  // namespace

void CSoundProc_Fade::Reset()
{
    framesLeft = 0;
    totalFrames = 0;
    targetLevel = 100;
    startLevel = 100;
    currentLevel = 100;
}

// Starting from currentLevel lets a fade set in the middle of another go on without a jump.
void CSoundProc_Fade::SetFade(int32_t frames, int32_t target)
{
    targetLevel = std::clamp(target, 0, 100);
    startLevel = currentLevel;
    totalFrames = framesLeft = std::max(frames, 0);
}

// After SetFade(4, 0) at level 100, five calls give 100, 75, 50, 25 and 0, each returning 1; the
// sixth returns 0.
int32_t CSoundProc_Fade::Step()
{
    if (targetLevel == currentLevel) return 0;
    if (framesLeft > totalFrames) framesLeft = 0;
    if (framesLeft > 0) {
        currentLevel = totalFrames == 0
                           ? startLevel
                           : startLevel + (targetLevel - startLevel) * (totalFrames - framesLeft) / totalFrames;
        framesLeft -= 1;
    } else {
        currentLevel = targetLevel;
        SetFade(0, targetLevel);
    }
    return 1;
}

size_t CSoundProc_Fade::Save(std::span<uint8_t> out) const
{
    if (out.size() < kSavedBytes) return 0;
    const int32_t values[] = {framesLeft, totalFrames, targetLevel, startLevel, currentLevel};
    for (size_t i = 0; i < 5; ++i) bytes::StoreU32BE(out.data() + 4 * i, uint32_t(values[i]));
    return kSavedBytes;
}

// A short span returns before *changed is written, so the caller's flag keeps its old value.
size_t CSoundProc_Fade::LoadValues(std::span<const uint8_t> in, bool* changed)
{
    if (in.size() < kSavedBytes) return 0;
    int32_t* fields[] = {&framesLeft, &totalFrames, &targetLevel, &startLevel, &currentLevel};
    bool moved = false;
    for (size_t i = 0; i < 5; ++i) {
        const int32_t value = int32_t(bytes::LoadU32BE(in.data() + 4 * i));
        moved = moved || *fields[i] != value;
        *fields[i] = value;
    }
    if (changed != nullptr) *changed = moved;
    return kSavedBytes;
}

size_t CSoundProc_Fade::Load(std::span<const uint8_t> in)
{
    return LoadValues(in, nullptr);
}

size_t CSoundProc_Fade_SE::Save(std::span<uint8_t> out) const
{
    if (out.size() < kSavedBytes) return 0;
    bytes::StoreU32BE(out.data(), uint32_t(volumeType));
    return 4 + CSoundProc_Fade::Save(out.subspan(4));
}

size_t CSoundProc_Fade_SE::Load(std::span<const uint8_t> in)
{
    return Load(in, nullptr);
}

size_t CSoundProc_Fade_SE::Load(std::span<const uint8_t> in, bool* changed)
{
    if (in.size() < kSavedBytes) return 0;
    volumeType = int32_t(bytes::LoadU32BE(in.data()));
    return 4 + LoadValues(in.subspan(4), changed);
}

CSoundProc_Fade_SE* GetSeFade(int32_t type)
{
    return type == 0 || type == 1 ? &g_seFades[type] : nullptr;
}

void SetSeFade(int32_t type, int32_t frames, int32_t target)
{
    if (CSoundProc_Fade_SE* fade = GetSeFade(type)) fade->SetFade(frames, target);
}

int32_t SeFadesStep()
{
    // Both steps run before the test, since || on the calls themselves would skip the second fade
    // whenever the first one moved.
    const int32_t first = g_seFades[0].Step();
    const int32_t second = g_seFades[1].Step();
    return first != 0 || second != 0 ? 1 : 0;
}

void SeFadesReset()
{
    for (auto& fade : g_seFades) fade.Reset();
}

size_t SeFadesSave(std::span<uint8_t> out)
{
    // Checking for all 48 bytes up front means a short span gets nothing written, not just one
    // fade.
    if (out.size() < 2 * CSoundProc_Fade_SE::kSavedBytes) return 0;
    const size_t first = g_seFades[0].Save(out);
    return first + g_seFades[1].Save(out.subspan(first));
}

size_t SeFadesLoad(std::span<const uint8_t> in)
{
    if (in.size() < 2 * CSoundProc_Fade_SE::kSavedBytes) return 0;
    const size_t first = g_seFades[0].Load(in);
    return first + g_seFades[1].Load(in.subspan(first));
}
