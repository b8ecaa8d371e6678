// Game pads: up to four physical pads (controllers or joysticks of the input layer) and the
// keyboard become four uniform game pads, each with a numpad direction, 32 button bytes with
// held, pressed and released flags, two analog pairs and a direction repeat for menus. Pads 0 and
// 1 also take keys from a keyboard key map, so a keyboard player is a game pad.
#pragma once

#include <cstdint>

namespace host {
struct Window;
}

// Bits of a game button byte.
constexpr std::uint8_t kPadButtonHeld = 1;
constexpr std::uint8_t kPadButtonPressed = 2;
constexpr std::uint8_t kPadButtonReleased = 4;

// Named button masks (bit n is button byte n).
constexpr std::uint32_t kPadMaskConfirm = 4;  // before the confirm/cancel swap
constexpr std::uint32_t kPadMaskCancel = 8;
constexpr std::uint32_t kPadMaskStart = 256;
constexpr std::uint32_t kPadMaskSelect = 512;
constexpr std::uint32_t kPadMaskMainButtons = 255;

// Direction word: byte 0 the numpad direction (0 neutral), byte 1 the direction entered this frame
// (0xFF: no change), byte 2 the direction it replaced (0xFF: no change), byte 3 zero.
constexpr std::uint32_t kNeutralDirectionWord = 0x00FFFF00u;
constexpr std::uint8_t kNoDirectionEdge = 0xFF;
[[nodiscard]] constexpr std::uint8_t DirectionByte(std::uint32_t word, int byte)
{
    return static_cast<std::uint8_t>(word >> (8 * byte));
}
[[nodiscard]] constexpr std::uint32_t DirectionWordOf(std::uint8_t direction)
{
    return kNeutralDirectionWord | direction;
}

// Raw pad record of one pad number, rebuilt from its device every stepping frame.
struct RawPadRecord {
    std::int32_t direction = 0;      // numpad direction from the d-pad and the left stick
    std::int32_t analogX = 0;        // always 0
    std::int32_t analogY = 0;        // always 0
    std::int32_t secondStickX = 0;   // -1 left, +1 right
    std::int32_t secondStickY = 0;   // -1 up, +1 down
    std::int32_t deviceButtons = 0;  // device button bits 0-11
};

// The input a pad block takes in its next repeat step.
struct PadRawInput {
    std::uint32_t direction = kNeutralDirectionWord;
    std::uint8_t held[32] = {};
    std::int32_t analog[4] = {};  // analog X, analog Y, second stick X, second stick Y
    std::uint32_t deviceDirection = kNeutralDirectionWord;
};

struct PadBlock {
    std::int32_t pad = 0;
    std::uint32_t direction = kNeutralDirectionWord;  // raw edges, no repeat
    std::uint8_t buttons[32] = {};
    std::uint32_t repeatDirection = kNeutralDirectionWord;  // byte 1 also set at every repeat
    std::int32_t heldFrames = 0;
    std::int32_t framesSinceRepeat = 0;
    std::int32_t repeatStage = 0;
    std::int32_t repeatDelay[3] = {20, 20, 20};
    std::int32_t repeatInterval[3] = {4, 4, 4};
    std::int32_t analog1[2] = {};
    std::int32_t analog2[2] = {};
    std::uint32_t deviceDirection = kNeutralDirectionWord;  // the device's own direction edges
    PadRawInput raw;
};

// A pad input: four pad blocks.
class CPadInput {
public:
    CPadInput();
    virtual ~CPadInput() = default;
    virtual bool IsPadConnected(int pad) const { return true; }
    virtual void Reserved() {}
    virtual void Update() {}
    virtual std::uint32_t GetCancelButtonMask() const { return kPadMaskCancel; }
    virtual std::uint32_t GetConfirmButtonMask() const { return kPadMaskConfirm; }
    virtual std::uint32_t GetStartButtonMask() const { return kPadMaskStart; }
    virtual std::uint32_t GetSelectButtonMask() const { return kPadMaskSelect; }
    virtual std::uint32_t GetMainButtonsMask() const { return 8; }
    virtual std::uint32_t Reserved9() const { return 0; }
    virtual std::uint32_t Reserved10() const { return 0; }
    virtual std::uint32_t Reserved11() const { return 0; }
    virtual void SetPadRaw(int pad, const PadRawInput& input) {}

    // Restarts the direction repeat of one pad (pad < 0: all four).
    void ResetRepeat(int pad);

    // Pad 0-3; other numbers are clamped into range by the caller's checks.
    PadBlock& Block(int pad) { return blocks_[pad & 3]; }
    const PadBlock& Block(int pad) const { return blocks_[pad & 3]; }

private:
    PadBlock blocks_[4];
};

// The pad input over the input devices and the keyboard key maps.
class CPadInput_Windows : public CPadInput {
public:
    explicit CPadInput_Windows(bool fixedKeyMap) : fixedKeyMap_(fixedKeyMap) {}
    bool IsPadConnected(int pad) const override;
    // Reads pads 0-3 from the raw pad records and the keyboard, then steps edges and repeats.
    void Update() override;
    std::uint32_t GetMainButtonsMask() const override { return kPadMaskMainButtons; }
    void SetPadRaw(int pad, const PadRawInput& input) override;
    bool UsesFixedKeyMap() const { return fixedKeyMap_; }

private:
    bool fixedKeyMap_;
};

// The main pad input (key maps of the game settings) and the secondary one (fixed key map).
CPadInput_Windows& GetMainPadInput();
CPadInput_Windows& GetSecondaryPadInput();

// Start-up: the input devices with the window; on success the raw pad records are cleared.
bool InitializeInputDevices(host::Window* window);
// Shut-down: releases every input device.
void ReleaseInputDevices();

void BuildRawPadRecord(int pad);
void BuildAllRawPadRecords();
// Pads 0-3; null for another number.
const RawPadRecord* GetRawPadRecord(int pad);
void ClearRawPadRecords();

// Query numbers: 0-3 up, down, left, right; 4-15 device buttons 0-11 (START, BACK, A, B, X, Y,
// left and right shoulder, left and right trigger, left and right thumb); 20-23 second stick up,
// down, left, right. False for a pad without a device.
bool QueryDeviceInput(int pad, int query);
bool QueryDeviceInputByIndex(unsigned deviceIndex, int query);

void ReadDevicePad(int pad, PadRawInput& raw, bool fixedKeys);
void RepeatStep(PadBlock& block);
void RepeatStep(CPadInput& padInput);

// Numpad direction of an analog pair: |value| of 64 or more leaves the dead zone; y grows down.
[[nodiscard]] int AnalogToNumpadDirection(std::int32_t x, std::int32_t y);
// Numpad direction of four direction flags; opposite flags must already be resolved.
[[nodiscard]] int NumpadDirection(bool up, bool right, bool down, bool left);
void GetAnalogPair(const PadBlock& block, int n, std::int32_t& x, std::int32_t& y);
// The device number as a 1-based index, 0 when no device has it.
constexpr std::uint32_t kAllPadsMask = 15;
// Pads 0 and 1 can be keyboard-backed.
[[nodiscard]] constexpr bool IsKeyboardCapablePad(int pad) { return pad == 0 || pad == 1; }

void ResetKeyRepeatDefaults();
void SetKeyRepeat(int stage, int delay, int interval);
void ResetPadRepeatState(int pad);
void SetSecondKeyboardPad(int flag);
[[nodiscard]] bool IsPadKeyboardBacked(int pad);

// Key-map entries: 0 up, 1 right, 2 down, 3 left, 4-15 the buttons (see PadButtonOfKeyEntry).
constexpr int kPadKeyMapSize = 16;
// The button byte a key-map entry 4-15 sets; -1 for the direction entries.
[[nodiscard]] int PadButtonOfKeyEntry(int entry);
// Copies the fixed map or the settings map of pad 0 or 1 (the settings map of pad 1 reads as all
// 0 while the second keyboard player is off); false for another pad.
bool GetPadKeyMap(int pad, std::uint8_t out[kPadKeyMapSize], bool fixed);
