// The speech balloon of a fighter: a short text line shown for a number of frames (optionally
// after a delay) beside its owner, or at a fixed screen position, kept on screen horizontally and
// optionally drawn over a dark band. Its state travels with the battle state (164 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CHARA_DATA;

class CBtlTalk {
public:
    static constexpr size_t kTextBytes = 128;
    static constexpr size_t kStateSize = 164;
    static constexpr uint32_t kFlagBand = 1;       // dark band behind the text, no shadow
    static constexpr uint32_t kFlagAlwaysDraw = 2;  // drawn also when the caller does not force it

    CBtlTalk() { Reset(); }
    virtual ~CBtlTalk() = default;

    void Reset();
    int SetFlags(int32_t value);
    // An absent text gives an empty one; texts longer than 127 bytes are cut.
    int SetText(const char* text, int32_t frames);
    void SetOffset(int32_t x, int32_t y);
    // A balloon that is not relative keeps its screen position while its owner changes.
    void AttachTo(const CHARA_DATA* character);
    void SetScreenPosition(int32_t x, int32_t y);
    void GetScreenPosition(int32_t& x, int32_t& y) const;
    // Counts the delay down, then the shown frames; returns the frames still shown.
    int32_t FrameUpdate();
    void Draw(bool force) const;

    // Nine big-endian words (the owner as its object id), then the 128 text bytes; both answer
    // 164, or 0 (nothing done) for a shorter buffer. A loaded text is always ended inside the
    // buffer.
    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);

    [[nodiscard]] const char* Text() const { return text_; }

    int32_t flags = 0;
    uint32_t owner = 0;  // object id of the owner; 0 none
    int32_t relative = 0;
    int32_t offsetX = 0, offsetY = 0;
    int32_t showFramesTotal = 0;
    int32_t showFrames = 0;
    int32_t delayFrames = 0;
    int32_t frameCount = 0;
    int32_t fontSize = 0;

private:
    char text_[kTextBytes] = {};
};

// The horizontal start of a text of that width centred on x, kept within 48 .. 1232 - width.
int32_t ClampBalloonX(int32_t centreX, int32_t width);
