// Volume fade processes: one for the music and one each for the sound-effect and voice volume
// types. A process moves its level (percent) from where it stands to a target over a number of
// frames, one step per frame; the volumes it serves are scaled by the level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CSoundProc_Fade {
public:
    static constexpr size_t kSavedBytes = 20;

    virtual ~CSoundProc_Fade() = default;
    // {0, 0, 100, 100, 100}.
    virtual void Reset();
    // Target clamped to 0..100, start := current, total := left := frames (negative: 0).
    virtual void SetFade(int32_t frames, int32_t target);
    // 1 when the level was updated this frame. A fade over N frames shows its start level first
    // and reaches the target in step N + 1.
    virtual int32_t Step();
    // The five values big-endian; bytes written (0 when the span is too small).
    virtual size_t Save(std::span<uint8_t> out) const;
    // Bytes read (0 when the span is too short).
    virtual size_t Load(std::span<const uint8_t> in);
    // Reads the five values: 20, or 0 when the span is too short. *changed tells whether any moved.
    virtual size_t LoadValues(std::span<const uint8_t> in, bool* changed);

    int32_t framesLeft = 0;
    int32_t totalFrames = 0;
    int32_t targetLevel = 100;
    int32_t startLevel = 100;
    int32_t currentLevel = 100;
};

// The fade of one sound-effect volume type; its saved form begins with that type.
class CSoundProc_Fade_SE : public CSoundProc_Fade {
public:
    static constexpr size_t kSavedBytes = 24;
    explicit CSoundProc_Fade_SE(int32_t type) : volumeType(type) {}

    size_t Save(std::span<uint8_t> out) const override;
    size_t Load(std::span<const uint8_t> in) override;
    // As Load, reporting whether any of the five values changed.
    size_t Load(std::span<const uint8_t> in, bool* changed);

    int32_t volumeType;
};

// The fade of volume type 0 (sound effects) or 1 (voices); null for other types.
CSoundProc_Fade_SE* GetSeFade(int32_t type);
// SetFade on the type's fade; nothing for a type without one.
void SetSeFade(int32_t type, int32_t frames, int32_t target);
// Steps both; 1 when either changed.
int32_t SeFadesStep();
void SeFadesReset();
// Both fades in table order: bytes written or read (0 when the span is too small).
size_t SeFadesSave(std::span<uint8_t> out);
size_t SeFadesLoad(std::span<const uint8_t> in);
