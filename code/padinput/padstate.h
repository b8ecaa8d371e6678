// Pad snapshots: screens read input through a CPadState taken from one pad, from a player's pad
// or from all pads merged, and ask it about button masks, confirm and cancel (with the swap and
// the mouse buttons), start and select. A stack of input lock levels lets a modal dialog take the
// input: snapshots taken for a lower level are empty. Also the player-to-pad table, the pad
// connection check and the quit request.
#pragma once

#include "code/padinput/padinput.h"

#include <cstdint>

class CPadState {
public:
    CPadState() { Clear(); }

    void Clear();
    void Reset() { Clear(); }

    // Merges pads 0-3 of the main pad input with repeat directions (current level 0 or below).
    void ReadAll();
    // The same with raw directions.
    void ReadAllRaw();
    void ReadPadRaw(int pad);
    // One pad of the main pad input with repeat directions, when the current level is at most level.
    void ReadPad(int pad, int level);
    void ReadPlayer(int player, int level);
    // The player's pad of the secondary pad input (fixed key map) with raw directions.
    void ReadPlayerSecondary(int player);

    // Kind: 0 raw direction word, 1 repeat word, any other leaves the direction alone. A merged pad
    // makes the pad input the snapshot's source.
    bool MergePad(CPadInput* padInput, int pad, int kind);
    void MergeAllPads(CPadInput* padInput, int kind);
    void MergeOnePad(CPadInput* padInput, int pad, int kind);

    // Kind: 0 held, 1 pressed, 2 released; any other kind is false.
    [[nodiscard]] bool Test(std::uint32_t mask, int kind) const;
    [[nodiscard]] bool IsConfirm(int kind) const;
    [[nodiscard]] bool IsCancelPressed() const;
    [[nodiscard]] bool TestStart(int kind) const;
    [[nodiscard]] bool IsSelectPressed() const;
    [[nodiscard]] bool IsAnyButtonExceptCancelPressed() const;
    [[nodiscard]] bool IsConfirmButton(int button) const;
    [[nodiscard]] bool IsCancelButton(int button) const;
    // The first pad of the source with a pressed button, or -1.
    [[nodiscard]] int FindPadWithAnyPress() const;

    [[nodiscard]] bool IsEmpty() const { return source_ == nullptr; }
    [[nodiscard]] CPadInput* Source() const { return source_; }
    [[nodiscard]] std::uint32_t Direction() const { return direction_; }
    [[nodiscard]] std::uint32_t DeviceDirection() const { return deviceDirection_; }
    [[nodiscard]] std::uint8_t Button(int button) const { return button >= 0 && button < 32 ? buttons_[button] : 0; }
    [[nodiscard]] const std::int32_t* Analog1() const { return analog1_; }
    [[nodiscard]] const std::int32_t* Analog2() const { return analog2_; }

private:
    // The confirm (or cancel) mask and mouse button under the current swap flag.
    [[nodiscard]] std::uint32_t ConfirmMask() const;
    [[nodiscard]] std::uint32_t CancelMask() const;
    void ReadMain(int pad, int kind, int level);

    CPadInput* source_ = nullptr;
    std::uint32_t direction_ = kNeutralDirectionWord;
    std::uint8_t buttons_[32] = {};
    std::int32_t analog1_[2] = {};
    std::int32_t analog2_[2] = {};
    std::uint32_t deviceDirection_ = kNeutralDirectionWord;
};

// Merges a direction word into a snapshot's: the first merged pad that shows a direction decides.
void MergeDirectionWord(std::uint32_t& target, std::uint32_t source);

// Confirm/cancel swap: 1 (set at start-up) makes button byte 3 and the left click confirm.
void SetConfirmCancelSwap(int swap);
int GetConfirmCancelSwap();

// Input lock levels: positive levels pushed by modal dialogs; 0 is ordinary screens.
constexpr int kInputLockCapacity = 64;
int PushInputLockLevel(int level);
int PopInputLockLevel(int level);
void RecalcInputLockLevel();
bool IsInputLevelActive(int level);
int GetInputLockLevel();
// Empties the stack (program start, tests).
void ClearInputLockLevels();

// Player-to-pad table (pad 0-3 or -1) and the per-player exemption from the connection check.
int GetPlayerPad(int player);
int GetPlayerPadExemption(int player);
void SetPlayerPadExemption(int player, int value);
// What the pad-assigning menus do: the player's pad, its exemption cleared, the check's mode.
void AssignPlayerPad(int player, int pad, int assignmentMode);

bool IsStartPressedOnPad(int pad);
bool IsConfirmPressedOnPad(int pad);
bool IsAnyPlayerButtonPressed();
bool IsAnyAssignedPadButtonPressed();
bool IsActivePlayerConfirmPressed();
bool IsActivePlayerStartPressed();
void GetPlayersPressedButtons(std::uint32_t* out);
// Each output is optional (null): the direction entered this frame, the pressed and held masks.
void GetInputSummary(int* newDirection, std::uint32_t* pressedMask, std::uint32_t* heldMask);

// Pad connection check: asks for a pad when the players' pads are missing.
struct PadConnectionCheck {
    int32_t assignmentMode = 0;  // 0 any pad, 1 the players' pads, other values always ask
    int32_t requestFlag = 0;     // read by the battle's pause control
    int32_t noticeSuppress = 1;
    int32_t requestedPlayer = 0;
    int32_t requestedPad = 0;
    int32_t holdWord = 0;        // 1 while the join message is open; cleared by the pad settings screen
};
PadConnectionCheck& GetPadConnectionCheck();
void CheckPadConnection(bool step);

// Alt+F4 anywhere; in the title also select on a pad, Escape or Backspace.
bool IsQuitRequested();
