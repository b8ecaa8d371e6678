/*
 * Turns device and keyboard state into per-pad blocks with button edges, direction edges and
 * direction repeat. BuildAllRawPadRecords queries the devices into the shared g_rawPadRecords;
 * CPadInput_Windows::Update then fills the raw part of each block through ReadDevicePad, which
 * merges the keyboard, and RepeatStep compares that raw part with the block's last state. The
 * records must therefore be built before Update, and RepeatStep must run once per frame, since its
 * counters count calls. The main and secondary inputs share the records but keep their own blocks;
 * the repeat settings here change the main one.
 */
#include "code/padinput/padinput.h"

#include "code/savedata/savedata.h"
#include "code/padinput/padscreenwords.h"
#include "host/input_keys.h"
#include "platform/devices/input.h"
#include "platform/storefront/steam.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kSceneCharaSelect = 24;
constexpr int kPlayTypeTutorial = 4;
constexpr int kPlayTypeSkillTraining = 5;

RawPadRecord g_rawPadRecords[4];
// Pads 0 and 1: whether the keyboard backs them.
int32_t g_keyboardBacked[2] = {1, 0};

// Per query: the DirectInput codes (two alternatives for the directions) and the XInput bit.
struct QuerySource {
    int directInput[2];
    int xinput[2];
};
// Rows 0-3 are up, down, left, right, rows 4-15 feed device button bits 0-11 and rows 20-23 feed
// the second stick; -1 means no code, so rows 16-19 answer false.
constexpr QuerySource kQuerySources[24] = {
    {{132, 128}, {16, 0}}, {{133, 129}, {17, 1}}, {{134, 130}, {18, 2}}, {{135, 131}, {19, 3}},
    {{9, -1}, {4, -1}},    {{8, -1}, {5, -1}},    {{1, -1}, {12, -1}},   {{2, -1}, {13, -1}},
    {{0, -1}, {14, -1}},   {{3, -1}, {15, -1}},   {{4, -1}, {8, -1}},    {{5, -1}, {9, -1}},
    {{6, -1}, {10, -1}},   {{7, -1}, {11, -1}},   {{10, -1}, {6, -1}},   {{11, -1}, {7, -1}},
    {{-1, -1}, {-1, -1}},  {{-1, -1}, {-1, -1}},  {{-1, -1}, {-1, -1}},  {{-1, -1}, {-1, -1}},
    {{136, -1}, {20, -1}}, {{137, -1}, {21, -1}}, {{138, -1}, {22, -1}}, {{139, -1}, {23, -1}},
};

// Button byte n takes device button bit kDeviceBitOfButton[n].
constexpr int kDeviceBitOfButton[12] = {4, 5, 3, 2, 7, 6, 9, 8, 0, 1, 11, 10};
// Key-map entry 4 + n sets button byte kButtonOfKeyEntry[n].
constexpr int kButtonOfKeyEntry[12] = {2, 3, 0, 1, 4, 5, 8, 9, 6, 7, 10, 11};

constexpr std::uint8_t kFixedKeyMaps[2][kPadKeyMapSize] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, host::kVkReturn, host::kVkBack},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, host::kVkNumpad0, host::kVkSubtract},
};

void ResetBlockRepeat(PadBlock& block)
{
    // A direction still held after a reset has to wait out the first delay again; buttons and
    // repeat settings stay as they are.
    block.repeatDirection = block.direction;
    block.heldFrames = 0;
    block.framesSinceRepeat = 0;
    block.repeatStage = 0;
}

// Edge bytes of a direction word: byte 1 the new direction and byte 2 the old one when it changed.
std::uint32_t WithEdges(std::uint8_t now, std::uint8_t before)
{
    // An unchanged direction takes the plain word; 8 turning into 9 gives 0x080909.
    if (now == before) return DirectionWordOf(now);
    return static_cast<std::uint32_t>(now) | (static_cast<std::uint32_t>(now) << 8) |
           (static_cast<std::uint32_t>(before) << 16);
}

}  // namespace

// ---- pad inputs --------------------------------------------------------------------------------

CPadInput::CPadInput()
{
    for (int pad = 0; pad < 4; ++pad) blocks_[pad].pad = pad;
}

void CPadInput::ResetRepeat(int pad)
{
    if (pad >= 0) {
        if (pad < 4) ResetBlockRepeat(blocks_[pad]);
        return;
    }
    for (PadBlock& block : blocks_) ResetBlockRepeat(block);
}

bool CPadInput_Windows::IsPadConnected(int pad) const
{
    if (pad < 0 || pad >= 4) return false;
    // Devices are matched to pads by index, so the first DeviceCount pads have one; a
    // keyboard-backed pad counts as connected without any.
    if (static_cast<unsigned>(pad) < plx::GetInputDeviceManager().DeviceCount()) return true;
    return IsPadKeyboardBacked(pad);
}

void CPadInput_Windows::Update()
{
    for (int pad = 0; pad < 4; ++pad) ReadDevicePad(pad, Block(pad).raw, fixedKeyMap_);
    RepeatStep(*this);
}

void CPadInput_Windows::SetPadRaw(int pad, const PadRawInput& input)
{
    // Replaces the whole raw part without deriving anything: edges appear at the next RepeatStep,
    // and Update would write over the direction and held bytes first.
    if (pad >= 0 && pad < 4) Block(pad).raw = input;
}

CPadInput_Windows& GetMainPadInput()
{
    static CPadInput_Windows input(false);
    return input;
}

CPadInput_Windows& GetSecondaryPadInput()
{
    static CPadInput_Windows input(true);
    return input;
}

// ---- devices -----------------------------------------------------------------------------------

bool InitializeInputDevices(host::Window* window)
{
    const bool ok = plx::GetInputDeviceManager().Initialize(window);
    if (ok) ClearRawPadRecords();
    return ok;
}

void ReleaseInputDevices()
{
    plx::GetInputDeviceManager().Release();
}

bool QueryDeviceInputByIndex(unsigned deviceIndex, int query)
{
    if (query < 0 || query >= 24) return false;
    const plx::InputDevice* device = plx::GetInputDeviceManager().GetDevice(deviceIndex);
    if (!device) return false;
    const QuerySource& source = kQuerySources[query];
    const int* codes = nullptr;
    if (device->GetKind() == plx::kInputDeviceDirectInput) codes = source.directInput;
    else if (device->GetKind() == plx::kInputDeviceXInput) codes = source.xinput;
    else return false;
    // Either alternative is enough; the negative test must come first because -1 would turn into a
    // huge unsigned code.
    return std::any_of(codes, codes + 2, [&](int code) { return code >= 0 && device->IsHeld(static_cast<std::uint32_t>(code)); });
}

bool QueryDeviceInput(int pad, int query)
{
    if (pad < 0 || pad >= 4) return false;
    return QueryDeviceInputByIndex(static_cast<unsigned>(pad), query);
}

void BuildRawPadRecord(int pad)
{
    if (pad < 0 || pad >= 4) return;
    bool up = QueryDeviceInput(pad, 0);
    bool down = QueryDeviceInput(pad, 1);
    bool left = QueryDeviceInput(pad, 2);
    bool right = QueryDeviceInput(pad, 3);
    // Opposites cancel here, before NumpadDirection, which would let up and left win.
    if (up && down) up = down = false;
    if (left && right) left = right = false;
    RawPadRecord& record = g_rawPadRecords[pad];
    record.direction = NumpadDirection(up, right, down, left);
    record.deviceButtons = 0;
    // Query j + 4 gives bit j: query 8 sets bit 4, which ReadDevicePad turns into button byte 0.
    for (int j = 0; j < 12; ++j)
        if (QueryDeviceInput(pad, j + 4)) record.deviceButtons |= 1 << j;
    record.analogX = 0;
    record.analogY = 0;
    record.secondStickY = QueryDeviceInput(pad, 20) ? -1 : QueryDeviceInput(pad, 21) ? 1 : 0;
    record.secondStickX = QueryDeviceInput(pad, 22) ? -1 : QueryDeviceInput(pad, 23) ? 1 : 0;
}

void BuildAllRawPadRecords()
{
    for (int pad = 0; pad < 4; ++pad) BuildRawPadRecord(pad);
}

const RawPadRecord* GetRawPadRecord(int pad)
{
    return pad >= 0 && pad < 4 ? &g_rawPadRecords[pad] : nullptr;
}

void ClearRawPadRecords()
{
    for (RawPadRecord& record : g_rawPadRecords) record = RawPadRecord{};
}

// ---- reading a pad -----------------------------------------------------------------------------

int NumpadDirection(bool up, bool right, bool down, bool left)
{
    if (up) return left ? 7 : right ? 9 : 8;
    if (down) return left ? 1 : right ? 3 : 2;
    return left ? 4 : right ? 6 : 0;
}

int AnalogToNumpadDirection(std::int32_t x, std::int32_t y)
{
    constexpr std::int32_t kThreshold = 64;
    // Smaller y is up, and the threshold itself counts: (63, -64) gives 8 and (64, -64) gives 9.
    return NumpadDirection(y <= -kThreshold, x >= kThreshold, y >= kThreshold, x <= -kThreshold);
}

int PadButtonOfKeyEntry(int entry)
{
    // Entries 0-3 are directions and have no button byte, hence -1; entry 4 gives button byte 2.
    return entry >= 4 && entry < kPadKeyMapSize ? kButtonOfKeyEntry[entry - 4] : -1;
}

bool GetPadKeyMap(int pad, std::uint8_t out[kPadKeyMapSize], bool fixed)
{
    if (!IsKeyboardCapablePad(pad)) return false;
    if (fixed) {
        std::memcpy(out, kFixedKeyMaps[pad], kPadKeyMapSize);
    } else {
        uint8_t bindings[16];
        GetKeyboardBindings(bindings, pad);
        std::memcpy(out, bindings, kPadKeyMapSize);
    }
    return true;
}

void ReadDevicePad(int pad, PadRawInput& raw, bool fixedKeys)
{
    // Neutral values go in first, so the early returns below leave no direction or button held
    // from last frame.
    raw.direction = kNeutralDirectionWord;
    std::memset(raw.held, 0, sizeof raw.held);
    if (plx::Steam::IsOverlayActive()) return;
    const RawPadRecord* record = GetRawPadRecord(pad);
    if (!record) return;

    std::uint8_t direction = static_cast<std::uint8_t>(record->direction);
    // The analog pair counts when the device gives no digital direction; deviceDirection below
    // leaves it and the keyboard out.
    if (direction == 0) direction = static_cast<std::uint8_t>(AnalogToNumpadDirection(record->analogX, record->analogY));
    raw.direction = DirectionWordOf(direction);
    raw.deviceDirection = DirectionWordOf(static_cast<std::uint8_t>(record->direction));
    raw.analog[0] = record->analogX;
    raw.analog[1] = record->analogY;
    raw.analog[2] = record->secondStickX;
    raw.analog[3] = record->secondStickY;
    for (int b = 0; b < 12; ++b)
        if (record->deviceButtons & (1 << kDeviceBitOfButton[b])) raw.held[b] = 1;
    if (!IsKeyboardCapablePad(pad)) return;

    std::uint8_t keys[kPadKeyMapSize];
    GetPadKeyMap(pad, keys, fixedKeys);
    const auto held = [&keys](int entry) { return keys[entry] != 0 && plx::IsKeyboardKeyHeld(keys[entry]); };
    // These entries come before the character select test, so they work in that scene too; entries
    // 4-7 and the directions come after it.
    for (int entry = 8; entry < kPadKeyMapSize; ++entry)
        if (held(entry)) raw.held[PadButtonOfKeyEntry(entry)] = 1;

    // Character select reads the keyboard's face buttons and directions itself, except where the
    // pad drives a tutorial or training selection, a message dialog or a room's extra menu.
    const int playType = PadScreenBattleMode();
    if (PadScreenSceneId() == kSceneCharaSelect && playType != kPlayTypeTutorial &&
        playType != kPlayTypeSkillTraining && CharaSelectMessageDialog() == nullptr && RoomExtraMenuShown() == 0)
        return;

    for (int entry = 4; entry < 8; ++entry)
        if (held(entry)) raw.held[PadButtonOfKeyEntry(entry)] = 1;

    // Held direction keys replace the device's direction.
    const bool up = held(0), right = held(1), down = held(2), left = held(3);
    int keyDirection = 0;
    // Down is tested before up and left before right, so with both keys of a pair held, down and
    // left win.
    if (down) keyDirection = left ? 1 : right ? 3 : 2;
    else if (up) keyDirection = left ? 7 : right ? 9 : 8;
    else if (left) keyDirection = 4;
    else if (right) keyDirection = 6;
    if (keyDirection != 0) raw.direction = (raw.direction & ~0xFFu) | static_cast<std::uint32_t>(keyDirection);
}

// ---- edges and repeat --------------------------------------------------------------------------

void RepeatStep(PadBlock& block)
{
    // A copy is needed because the buttons and direction words are overwritten below while still
    // serving as last frame's state.
    const PadBlock old = block;
    const std::uint8_t direction = DirectionByte(block.raw.direction, 0);
    const std::uint8_t oldDirection = DirectionByte(old.direction, 0);

    for (int b = 0; b < 32; ++b) {
        const bool held = (block.raw.held[b] & 1) != 0;
        const bool wasHeld = (old.buttons[b] & kPadButtonHeld) != 0;
        // Held, released and pressed are separate bits: the first frame down has held and pressed,
        // the first frame up has released alone.
        block.buttons[b] = static_cast<std::uint8_t>((held ? kPadButtonHeld : 0) | (wasHeld && !held ? kPadButtonReleased : 0) |
                                                     (!wasHeld && held ? kPadButtonPressed : 0));
    }
    block.analog1[0] = block.raw.analog[0];
    block.analog1[1] = block.raw.analog[1];
    block.analog2[0] = block.raw.analog[2];
    block.analog2[1] = block.raw.analog[3];

    block.direction = WithEdges(direction, oldDirection);
    // Any change of direction, 8 to 9 included, starts the hold anew.
    if (direction != oldDirection) block.heldFrames = 0;
    block.repeatDirection = block.direction;

    if (direction != 0) {
        // The stage decided last frame picks the interval.
        if (block.repeatStage > 0 && block.framesSinceRepeat >= block.repeatInterval[block.repeatStage]) {
            block.framesSinceRepeat = 0;
            // Puts the direction in byte 1 again, the place of a fresh press, so a reader of
            // repeatDirection sees a new press while direction shows the plain hold.
            block.repeatDirection = (block.repeatDirection & ~0xFF00u) | (static_cast<std::uint32_t>(direction) << 8);
        }
    } else {
        block.heldFrames = 0;
    }
    // Counters saturate instead of wrapping after years of running.
    if (block.heldFrames < INT_MAX) ++block.heldFrames;
    if (block.framesSinceRepeat < INT_MAX) ++block.framesSinceRepeat;

    // Delays add up: with 20 and 20, stage 1 begins after 20 held frames and stage 2 after 40. A
    // delay of 0 ends the list, so a zero first delay turns repeat off.
    int stage = 0;
    std::int64_t threshold = 0;
    for (int k = 0; k < 2 && block.repeatDelay[k] > 0; ++k) {
        threshold += block.repeatDelay[k];
        if (block.heldFrames - threshold > 0) ++stage;
    }
    // Takes effect in the next call, so with delays of 20 and intervals of 4 a direction held from
    // frame 1 repeats in frames 22, 26, 30 and so on.
    block.repeatStage = stage;

    const std::uint8_t deviceDirection = DirectionByte(block.raw.deviceDirection, 0);
    // Device edges are kept apart and get no repeat.
    block.deviceDirection = WithEdges(deviceDirection, DirectionByte(old.deviceDirection, 0));
}

void RepeatStep(CPadInput& padInput)
{
    for (int pad = 0; pad < 4; ++pad) RepeatStep(padInput.Block(pad));
}

void GetAnalogPair(const PadBlock& block, int n, std::int32_t& x, std::int32_t& y)
{
    const std::int32_t* pair = n == 0 ? block.analog1 : block.analog2;
    x = pair[0];
    y = pair[1];
}

// ---- repeat settings and keyboard pads ---------------------------------------------------------

void ResetKeyRepeatDefaults()
{
    for (int pad = 0; pad < 4; ++pad) {
        PadBlock& block = GetMainPadInput().Block(pad);
        ResetBlockRepeat(block);
        std::fill(std::begin(block.repeatDelay), std::end(block.repeatDelay), 20);
        std::fill(std::begin(block.repeatInterval), std::end(block.repeatInterval), 4);
    }
}

void SetKeyRepeat(int stage, int delay, int interval)
{
    if (stage < 0 || stage > 2) return;
    for (int pad = 0; pad < 4; ++pad) {
        PadBlock& block = GetMainPadInput().Block(pad);
        // Delay n is the wait that leads into stage n + 1, while interval n is the pace within
        // stage n, so stage 1 takes delay 0 and interval 1.
        block.repeatDelay[stage] = delay;
        block.repeatInterval[stage] = std::max(interval, 1);
    }
}

void ResetPadRepeatState(int pad)
{
    GetMainPadInput().ResetRepeat(pad);
}

void SetSecondKeyboardPad(int flag)
{
    if (flag == 0 || flag == 1) {
        // Pad 0 stays keyboard-backed for either flag; other values change nothing.
        g_keyboardBacked[0] = 1;
        g_keyboardBacked[1] = flag;
    }
}

bool IsPadKeyboardBacked(int pad)
{
    // The capability test comes first because g_keyboardBacked has entries for pads 0 and 1 alone.
    return IsKeyboardCapablePad(pad) && g_keyboardBacked[pad] != 0;
}
