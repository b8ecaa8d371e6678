/*
 * Turns the pad inputs' per-frame blocks into snapshots and answers the screens' questions from
 * them. A read clears the snapshot, compares the input lock level with the caller's, and merges
 * one or more pads; a blocked read stays without a source, which the confirm and cancel queries
 * treat as no input. The swap flag, lock stack, player-to-pad table and connection check are
 * file-wide state shared by all callers. The player queries look up the pad in that table, take a
 * snapshot and combine it with the pad's button configuration.
 */
#include "code/padinput/padstate.h"

#include "code/savedata/savedata.h"
#include "code/padinput/inputdevicekind.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/padinput/padscreenwords.h"
#include "code/padinput/padsetting.h"
#include "host/input_keys.h"
#include "platform/devices/input.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPlayTypeVersusPlayer = 1;
constexpr int32_t kTitleSceneId = 3;
constexpr int kKindRawDirection = 0;
constexpr int kKindRepeatDirection = 1;

int g_confirmCancelSwap = 0;

// Only the first count entries are in use and their order means nothing. The highest of them is
// cached in current, so every change to the entries must be followed by a recalculation.
struct InputLockStack {
    int count = 0;
    int current = 0;
    int levels[kInputLockCapacity] = {};
} g_locks;

// Player 0 starts on pad 0 and player 1 on pad 1; -1 stands for no pad.
int g_playerPad[2] = {0, 1};
int g_playerPadExemption[2] = {};
PadConnectionCheck g_padCheck;

bool PadStateIsPlayer(int player)
{
    return player == 0 || player == 1;
}

// False when there is no mouse device.
bool MouseClicked(int button)
{
    const plx::MouseDevice* mouse = plx::GetInputDeviceManager().GetMouse();
    return mouse && mouse->ButtonState(static_cast<std::uint32_t>(button)) == plx::kMouseClicked;
}

// The sides whose players count: both in a versus-player match and in types above 3, else only
// the player side.
bool SideCounts(int side, bool byPlayType)
{
    if (!byPlayType) return true;
    const int32_t battleMode = PadScreenBattleMode();
    if (battleMode == kPlayTypeVersusPlayer || battleMode > 3) return true;
    return side == PadScreenLocalSide();
}

// One side is enough for true. With the side rules off, both sides are looked at and the character
// select word is ignored.
bool IsAnyButtonOfSidesPressed(bool bySideRules)
{
    for (int side = 0; side < 2; ++side) {
        if (!SideCounts(side, bySideRules)) continue;
        if (bySideRules && CharaSelectSideWord(side) == 1) continue;
        const int pad = GetPlayerPad(side);
        if (pad < 0) continue;
        CPadState s;
        s.ReadPlayerSecondary(side);
        const CPadConfigSys* configuration = GetPadConfig(pad);
        const int listed = IsAnyListedButtonPressed(configuration, s, 0);
        // The low four bits are the battle buttons A to D. The keyboard's buttons for the same pad
        // are added before the test, so either source will do.
        if ((listed | GetKeyboardButtons(pad)) & 0x0F) return true;
        // With none of the first four slots assigned, the player may have no button that the
        // listed test could find, so confirm is accepted instead. A missing configuration does not
        // count as unassigned.
        const bool unassigned = configuration && std::all_of(configuration->slots.begin(), configuration->slots.begin() + 4,
                                                             [](int32_t e) { return e < 0; });
        if (unassigned && s.IsConfirm(1)) return true;
        if (!s.IsEmpty() && s.TestStart(1)) return true;
        // The secondary input uses a fixed key map, so confirm is also looked for on the main
        // input.
        CPadState main;
        main.ReadPad(pad, 0);
        if (main.IsConfirm(1)) return true;
    }
    return false;
}

// Players that the active-player queries look at: both in a versus-player match, else the
// player side.
template <typename Query>
bool AnyActivePlayer(Query query)
{
    const int32_t battleMode = PadScreenBattleMode();
    const int32_t localSide = PadScreenLocalSide();
    for (int player = 0; player < 2; ++player) {
        if (battleMode != kPlayTypeVersusPlayer && player != localSide) continue;
        CPadState s;
        s.ReadPlayerSecondary(player);
        if (query(s)) return true;
    }
    return false;
}

}  // namespace

// ---- snapshots ---------------------------------------------------------------------------------

void CPadState::Clear()
{
    source_ = nullptr;
    direction_ = kNeutralDirectionWord;
    std::memset(buttons_, 0, sizeof buttons_);
    analog1_[0] = analog1_[1] = 0;
    analog2_[0] = analog2_[1] = 0;
    deviceDirection_ = kNeutralDirectionWord;
}

// Byte 0 of a word is the direction held, 0 for none, and byte 1 the direction entered this frame.
// A target without an edge takes the whole source word only while it holds no direction. A target
// with an edge takes just the source's held direction, rebuilt as a new word, and stays as it is
// when the source has none.
void MergeDirectionWord(std::uint32_t& target, std::uint32_t source)
{
    if (DirectionByte(target, 1) == kNoDirectionEdge) {
        if (DirectionByte(target, 0) == 0) target = source;
        return;
    }
    if (DirectionByte(source, 0) != 0) target = DirectionWordOf(DirectionByte(source, 0));
}

// A null input, a pad outside 0-3 or an unconnected pad returns false and leaves the snapshot
// untouched.
bool CPadState::MergePad(CPadInput* padInput, int pad, int kind)
{
    if (!padInput || pad < 0 || pad >= 4 || !padInput->IsPadConnected(pad)) return false;
    const PadBlock& block = padInput->Block(pad);
    // Once a merged pad holds a direction, later pads cannot change it.
    if (DirectionByte(direction_, 0) == 0 && (kind == kKindRawDirection || kind == kKindRepeatDirection))
        MergeDirectionWord(direction_, kind == kKindRawDirection ? block.direction : block.repeatDirection);
    for (int b = 0; b < 32; ++b) {
        std::uint8_t& s = buttons_[b];
        const std::uint8_t t = block.buttons[b];
        if (s & kPadButtonPressed) {
            // A press merged with any other pad holding the same button becomes a plain hold,
            // also when that pad pressed it in the same frame: only a press on one pad alone
            // counts as pressed.
            if (t & kPadButtonHeld) s = kPadButtonHeld;
        } else if (!(s & kPadButtonHeld)) {
            // Nothing held so far, so this pad's byte is taken whole, edge bits included. A plain
            // hold already in the snapshot is kept, even against a press on this pad.
            s = t;
        }
    }
    MergeDirectionWord(deviceDirection_, block.deviceDirection);
    // The analog values are overwritten and not combined, so the last connected pad merged
    // supplies them.
    analog1_[0] = block.analog1[0];
    analog1_[1] = block.analog1[1];
    analog2_[0] = block.analog2[0];
    analog2_[1] = block.analog2[1];
    // A snapshot with a merged pad is not empty: the confirm and cancel queries read it.
    source_ = padInput;
    return true;
}

void CPadState::MergeAllPads(CPadInput* padInput, int kind)
{
    for (int pad = 0; pad < 4; ++pad) MergePad(padInput, pad, kind);
    // The source is set even when no pad was connected. The snapshot then counts as read, and a
    // mouse click can still confirm or cancel.
    source_ = padInput;
}

void CPadState::MergeOnePad(CPadInput* padInput, int pad, int kind)
{
    MergePad(padInput, pad, kind);
    source_ = padInput;
}

void CPadState::ReadAll()
{
    Clear();
    if (GetInputLockLevel() <= 0) MergeAllPads(&GetMainPadInput(), kKindRepeatDirection);
}

void CPadState::ReadAllRaw()
{
    Clear();
    if (GetInputLockLevel() <= 0) MergeAllPads(&GetMainPadInput(), kKindRawDirection);
}

// Clearing comes first, so a reused snapshot that is now locked out keeps nothing from its last
// read. With a current level of 2, a caller at level 1 gets an empty snapshot and one at level 2
// gets input.
void CPadState::ReadMain(int pad, int kind, int level)
{
    Clear();
    if (GetInputLockLevel() <= level) MergeOnePad(&GetMainPadInput(), pad, kind);
}

void CPadState::ReadPadRaw(int pad)
{
    ReadMain(pad, kKindRawDirection, 0);
}

void CPadState::ReadPad(int pad, int level)
{
    ReadMain(pad, kKindRepeatDirection, level);
}

void CPadState::ReadPlayer(int player, int level)
{
    const int pad = GetPlayerPad(player);
    // Passing -1 on would merge nothing but still set the source, and mouse clicks would then
    // confirm for a player who has no pad.
    if (pad < 0) {
        Clear();
        return;
    }
    ReadPad(pad, level);
}

void CPadState::ReadPlayerSecondary(int player)
{
    Clear();
    const int pad = GetPlayerPad(player);
    if (pad >= 0 && GetInputLockLevel() <= 0) MergeOnePad(&GetSecondaryPadInput(), pad, kKindRawDirection);
}

// Bit i of the mask selects button byte i, and one match is enough. Mask 0x0C with kind 1 looks
// for bit 1 << 1 = 2 in bytes 2 and 3.
bool CPadState::Test(std::uint32_t mask, int kind) const
{
    if (kind < 0 || kind > 2) return false;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << kind);
    for (int i = 0; i < 32; ++i)
        if ((mask >> i & 1u) && (buttons_[i] & bit)) return true;
    return false;
}

// Reads through source_ without a test, so callers must rule out an empty snapshot first. The swap
// is applied here and not when the pads are read, so changing it affects snapshots already taken.
std::uint32_t CPadState::ConfirmMask() const
{
    return g_confirmCancelSwap ? source_->GetCancelButtonMask() : source_->GetConfirmButtonMask();
}

std::uint32_t CPadState::CancelMask() const
{
    return g_confirmCancelSwap ? source_->GetConfirmButtonMask() : source_->GetCancelButtonMask();
}

bool CPadState::IsConfirm(int kind) const
{
    if (IsEmpty()) return false;
    // The mouse counts only as a click, whatever kind is asked for; left confirms under the swap,
    // right without it.
    return Test(ConfirmMask(), kind) || MouseClicked(g_confirmCancelSwap ? plx::kMouseLeft : plx::kMouseRight);
}

bool CPadState::IsCancelPressed() const
{
    if (IsEmpty()) return false;
    return Test(CancelMask(), 1) || MouseClicked(g_confirmCancelSwap ? plx::kMouseRight : plx::kMouseLeft);
}

bool CPadState::TestStart(int kind) const
{
    return Test(kPadMaskStart, kind);
}

bool CPadState::IsSelectPressed() const
{
    return Test(kPadMaskSelect, 1);
}

bool CPadState::IsAnyButtonExceptCancelPressed() const
{
    if (IsEmpty()) return false;
    return Test(kPadMaskMainButtons & ~CancelMask(), 1);
}

bool CPadState::IsConfirmButton(int button) const
{
    // The order matters: the empty test guards the source pointer, and the range test keeps the
    // shift below 32 bits.
    return !IsEmpty() && button >= 0 && button < 32 && (ConfirmMask() >> button & 1u);
}

bool CPadState::IsCancelButton(int button) const
{
    return !IsEmpty() && button >= 0 && button < 32 && (CancelMask() >> button & 1u);
}

// Looks at the source's blocks as they are now, not at the merged bytes, because merging loses
// which pad a press came from.
int CPadState::FindPadWithAnyPress() const
{
    if (IsEmpty()) return -1;
    for (int pad = 0; pad < 4; ++pad) {
        const PadBlock& block = source_->Block(pad);
        if (std::any_of(std::begin(block.buttons), std::end(block.buttons), [](std::uint8_t b) { return b & kPadButtonPressed; }))
            return pad;
    }
    return -1;
}

// ---- swap and locks ----------------------------------------------------------------------------

void SetConfirmCancelSwap(int swap)
{
    g_confirmCancelSwap = swap;
}

int GetConfirmCancelSwap()
{
    return g_confirmCancelSwap;
}

// Returns 1 even when nothing is stored, which happens for a level of 0 or below and when the
// stack is full.
int PushInputLockLevel(int level)
{
    if (level > 0 && g_locks.count < kInputLockCapacity) {
        g_locks.levels[g_locks.count++] = level;
        RecalcInputLockLevel();
    }
    return 1;
}

// Removes one entry of that level, wherever it lies, by moving the last entry into its place. From
// 2, 5, 3, popping 5 leaves 2, 3 and a current level of 3. A level that was not pushed removes
// nothing.
int PopInputLockLevel(int level)
{
    int* const end = g_locks.levels + g_locks.count;
    int* const found = std::find(g_locks.levels, end, level);
    if (found != end) {
        *found = g_locks.levels[g_locks.count - 1];
        --g_locks.count;
    }
    RecalcInputLockLevel();
    return 1;
}

void RecalcInputLockLevel()
{
    // max_element needs at least one entry, so an empty stack is handled apart and gives 0, the
    // level of ordinary screens.
    g_locks.current = g_locks.count > 0 ? *std::max_element(g_locks.levels, g_locks.levels + g_locks.count) : 0;
}

bool IsInputLevelActive(int level)
{
    return level >= g_locks.current;
}

int GetInputLockLevel()
{
    return g_locks.current;
}

void ClearInputLockLevels()
{
    g_locks = InputLockStack{};
}

// ---- players -----------------------------------------------------------------------------------

int GetPlayerPad(int player)
{
    return PadStateIsPlayer(player) ? g_playerPad[player] : -1;
}

int GetPlayerPadExemption(int player)
{
    return GetPlayerPad(player) < 0 ? 0 : g_playerPadExemption[player];
}

void SetPlayerPadExemption(int player, int value)
{
    if (PadStateIsPlayer(player)) g_playerPadExemption[player] = value;
}

// A pad outside 0-3 is stored as -1. The mode is shared by both players, so the latest assignment
// decides it; an invalid player changes nothing at all.
void AssignPlayerPad(int player, int pad, int assignmentMode)
{
    if (!PadStateIsPlayer(player)) return;
    g_playerPad[player] = pad >= 0 && pad < 4 ? pad : -1;
    g_playerPadExemption[player] = 0;
    g_padCheck.assignmentMode = assignmentMode;
}

bool IsStartPressedOnPad(int pad)
{
    CPadState s;
    s.ReadPad(pad, 0);
    return s.TestStart(1);
}

bool IsConfirmPressedOnPad(int pad)
{
    CPadState s;
    s.ReadPad(pad, 0);
    return s.IsConfirm(1);
}

bool IsAnyPlayerButtonPressed()
{
    return IsAnyButtonOfSidesPressed(true);
}

bool IsAnyAssignedPadButtonPressed()
{
    return IsAnyButtonOfSidesPressed(false);
}

bool IsActivePlayerConfirmPressed()
{
    std::uint8_t keys[kPadKeyMapSize];
    GetPadKeyMap(0, keys, false);
    // An entry of 0 means that no key is mapped, so it is not looked up. The key is tested once,
    // apart from the players' snapshots.
    const bool keyPressed = keys[5] != 0 && plx::IsKeyboardKeyPressed(keys[5]);
    return AnyActivePlayer([](const CPadState& s) { return s.IsConfirm(1); }) || keyPressed;
}

bool IsActivePlayerStartPressed()
{
    return AnyActivePlayer([](const CPadState& s) { return s.TestStart(1); });
}

// Joins both players into one mask: 2 from one and 8 from the other give 10. Confirm counts as bit
// 0, the A button, whatever the configuration says.
void GetPlayersPressedButtons(std::uint32_t* out)
{
    std::uint32_t result = 0;
    for (int player = 0; player < 2; ++player) {
        const int pad = GetPlayerPad(player);
        if (pad < 0) continue;
        CPadState s;
        s.ReadPad(pad, 0);
        result |= static_cast<std::uint32_t>(IsAnyListedButtonPressed(GetPadConfig(pad), s, 0)) & 0x0Fu;
        if (s.IsConfirm(1)) result |= 1;
    }
    if (out) *out = result;
}

// Bit b of each mask stands for button byte b, so button 3 gives 8. While a lock level is active,
// both masks are 0 and the direction is neutral.
void GetInputSummary(int* newDirection, std::uint32_t* pressedMask, std::uint32_t* heldMask)
{
    CPadState s;
    s.ReadAll();
    if (newDirection) *newDirection = DirectionByte(s.Direction(), 1);
    std::uint32_t pressed = 0, held = 0;
    for (int b = 0; b < 32; ++b) {
        if (s.Button(b) & kPadButtonPressed) pressed |= 1u << b;
        if (s.Button(b) & kPadButtonHeld) held |= 1u << b;
    }
    if (pressedMask) *pressedMask = pressed;
    if (heldMask) *heldMask = held;
}

// ---- pad connection check and quit -------------------------------------------------------------

PadConnectionCheck& GetPadConnectionCheck()
{
    return g_padCheck;
}

// Devices are polled on every call, but the raw records and the device kind are renewed only when
// step is set. The request flag is cleared and worked out anew each time, so it never carries over
// from an earlier call.
void CheckPadConnection(bool step)
{
    plx::PollInputDevices();
    if (step) {
        BuildAllRawPadRecords();
        UpdateInputDeviceKind();
    }
    PadConnectionCheck& check = g_padCheck;
    check.requestFlag = 0;
    plx::GetInputDeviceManager().RescanXInput();

    const CPadInput_Windows& main = GetMainPadInput();
    bool ask = false;
    // In mode 0 a single connected pad, whoever uses it, is enough to avoid the request.
    if (check.assignmentMode == 0) {
        int connected = 0;
        for (int pad = 0; pad < 4; ++pad) connected += main.IsPadConnected(pad) ? 1 : 0;
        if (connected == 0) {
            check.requestedPad = 0;
            ask = true;
        }
    } else if (check.assignmentMode == 1 && check.holdWord == 0) {
        int counted = 0;
        for (int player = 0; player < 2 && !ask; ++player) {
            const int playerPad = GetPlayerPad(player);
            if (playerPad >= 0 && GetPlayerPadExemption(player) != 0) continue;
            // While this word is set, pad 0 is checked in place of each player's own pad.
            const int pad = OnlineMenuPadZeroWord() != 0 ? 0 : playerPad;
            if (pad < 0) continue;
            if (main.IsPadConnected(pad)) {
                ++counted;
            } else {
                // The first player whose pad is missing is recorded and ends the loop, so player 0
                // goes before player 1.
                check.requestedPlayer = player;
                check.requestedPad = pad;
                ask = true;
            }
        }
        // No connected pad was counted, for instance because neither player has one assigned, so
        // the request is made as well.
        if (counted == 0) ask = true;
    } else {
        ask = true;
    }
    // The suppress word starts at 1, so no request is raised until it is set to 0.
    if (ask && check.noticeSuppress == 0) check.requestFlag = 1;
}

bool IsQuitRequested()
{
    if (PadScreenSceneId() == kTitleSceneId) {
        // All four pads are tried, assigned to a player or not. They are read at level 0, so an
        // open dialog's lock blocks select here.
        for (int pad = 0; pad < 4; ++pad) {
            CPadState s;
            s.ReadPad(pad, 0);
            if (s.IsSelectPressed()) return true;
        }
        if (plx::IsKeyboardKeyPressed(host::kVkEscape) || plx::IsKeyboardKeyPressed(host::kVkBack)) return true;
    }
    // Alt may have been down for some time, but F4 must be a new press.
    return plx::IsKeyboardKeyHeld(host::kVkMenu) && plx::IsKeyboardKeyPressed(host::kVkF4);
}
