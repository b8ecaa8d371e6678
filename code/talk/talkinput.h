// The talk's button record, which the talk player and its views read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The talk's own button record: 16 pairs of a flag and a hold count, refreshed each frame. A
// reader that acts on a press consumes it, so that later readers in the same frame see none.
class CTalkInput {
public:
    enum Pair : int32_t {
        Confirm = 0,
        ConfirmHeld = 1,
        Start = 2,
        StartHeld = 3,
        ConfirmAgain = 4,
        Cancel = 5,
        Up = 6,
        Down = 7,
        Left = 8,
        Right = 9,
        Button0 = 10,
        CancelAgain = 11,
        HeldUp = 12,
        HeldDown = 13,
        Button0Held = 14,
        Button4 = 15,
        kPairs = 16,
    };
    // Bit n of `flags` is pair n's flag this frame.
    void Read(uint32_t flags);
    // True when the pair is pressed and not yet consumed; consumes it.
    bool Take(int32_t pair);
    [[nodiscard]] bool IsSet(int32_t pair) const { return pairs_[size_t(pair)].flag == 1; }
    [[nodiscard]] int32_t HoldCount(int32_t pair) const { return pairs_[size_t(pair)].hold; }

private:
    struct Entry {
        int32_t flag = 0;
        int32_t hold = 0;
    };
    std::array<Entry, kPairs> pairs_{};
};

// Bits of a talk's input for one frame: bit n is pair n of CTalkInput. A confirm press sets the
// pressed and held confirm pairs, a start press the start pairs.
constexpr uint32_t kTalkInputConfirm = (1u << CTalkInput::Confirm) | (1u << CTalkInput::ConfirmHeld) |
                                       (1u << CTalkInput::ConfirmAgain);
constexpr uint32_t kTalkInputStart = (1u << CTalkInput::Start) | (1u << CTalkInput::StartHeld);
