// The records of the input distribution (btlinputdist.h): the sides' delay lines, the input
// sources beside the pad, and the battle's input state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytestream.h"
#include "code/btlfunc/objects/btlobject.h"

constexpr int kSideInputSlots = 9;
constexpr int kMaxInputDelay = 8;
constexpr int kKeyboardHoldFrames = 18;

// The bytes the battle reads of one side's pad snapshot: the numpad direction (0 none) and the
// twelve button bytes (bit 0 held).
struct SIDE_INPUT_SLOT {
    uint8_t direction = 0;
    std::array<uint8_t, 12> buttons{};

    [[nodiscard]] uint32_t ButtonBits() const;
    void SetButtonBits(uint32_t bits);
    bool operator==(const SIDE_INPUT_SLOT&) const = default;
};

// One side's delay line: slot 0 is what the fighters read; new input enters slot d.
struct SIDE_INPUT_BLOCK {
    std::array<SIDE_INPUT_SLOT, kSideInputSlots> slots{};
};

// Input sources beside the pad: the replay, the training dummy and recorder, lessons and the
// network. Every operation has its least form here (nothing recorded,
// played or decided); the subsystems that provide one override it.
struct TRAINING_MOVE {
    int32_t direction = -1;
    int32_t skillNumber = 0;
    int32_t commandRef = 0;
};

class IBattleInputSources {
public:
    virtual ~IBattleInputSources() = default;

    // Pad layer: the side's pad snapshot (direction 0-9, button bits 0-11).
    virtual void ReadPadSnapshot(int side, SIDE_INPUT_SLOT& out);
    // The device of a side: -1 the system configuration, 0 and up a configured device; false
    // when the side has none.
    virtual bool SideDevice(int side, int& device);
    virtual bool SideHasKeyboard(int side);
    virtual int KeyboardDirection(int side);
    virtual uint32_t KeyboardButtons(int device);
    // Logical buttons (bits 0-11) of a snapshot under the device's key configuration.
    virtual uint32_t PadButtonMask(int device, const SIDE_INPUT_SLOT& slot);

    // Network: whether this frame's inputs came from the rollback session, and a side's input.
    virtual bool HasNetworkInput() { return false; }
    virtual void NetworkInput(int, int& direction, uint32_t& buttons) { direction = 0; buttons = 0; }

    // The training input pair (the dummy input recorder): its state (0 off, 1 recording,
    // 2 playing) and its recording step (this frame's pair written into the slot).
    virtual int InputPairState();
    virtual void StepInputPairStream();

    // Training: the record-key state (100 is the standby in which the player's pad drives the
    // dummy, so the fighters' input sides swap), the side the dummy setting gives to a player's
    // pad (-1 none), and whether a second pad plays the dummy.
    virtual int TrainingPlaybackMode();
    virtual int DummyPlayerControlledSide();
    virtual bool DummyControlledByPlayer2();
    // The dummy's playback for the skill check: a skill code, or fromRecording when it plays a
    // recorded input this frame.
    virtual int32_t DummyPlayback(CHARA_DATA&, int& fromRecording);
    virtual bool FindTrainingMove(int32_t, TRAINING_MOVE&);
};

// The battle's input state: the two sides' delay lines, the keyboard holds, the replay input
// pairs and the computer's skill choices.
struct BATTLE_INPUT_STATE {
    std::array<SIDE_INPUT_BLOCK, 2> sides{};
    int32_t delay = 0;
    std::array<int32_t, 4> keyboardButtonHold{};  // per device 0-3
    std::array<int32_t, 2> keyboardDirectionHold{};
    std::array<uint16_t, 2> replayPair{};         // buttons low byte, direction high byte
    std::array<int32_t, 12> comChosenSkill{};     // the computer's chosen skill number per slot
    std::array<int32_t, 12> comPendingSkill{};    // the computer's pending skill index per slot
    std::array<int32_t, 12> trainingCommandRef{}; // the training move's command for the skill check

    BATTLE_INPUT_STATE() { Reset(); }
    void Reset();
    [[nodiscard]] int32_t ComputerChosenSkill(int slot) const
    {
        return slot >= 0 && slot < 12 ? comChosenSkill[size_t(slot)] : -1;
    }
    void SetSources(IBattleInputSources* sources);
    [[nodiscard]] IBattleInputSources& Sources() const { return *sources_; }

    void Save(bytes::ByteWriter& out) const;
    // 0 for a short image; the state is then unchanged.
    size_t Load(bytes::ByteReader& in);

private:
    IBattleInputSources* sources_ = nullptr;
};

// The running battle's input state.
BATTLE_INPUT_STATE& BattleInput();
