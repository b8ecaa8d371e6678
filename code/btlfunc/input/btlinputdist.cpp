/*
 * Turns device, network, computer and replay input into the input records of the fighters.
 * ReadAndDistributeInput stores the frame's input for both sides, then DistributeCharacterInput
 * has each fighter's word built from slot 0 of a side, or takes the computer's choice, and passes
 * it through the replay control before it is set. The skill check runs on the result and may
 * override it with a recorded or directly chosen move. The delay line, keyboard holds and recorded
 * pairs are shared through BattleInput(), and outside devices are reached through its replaceable
 * sources. Several steps count down or shift that state, so calling them twice in a frame changes
 * the outcome.
 */
#include "code/btlfunc/input/btlinputdist.h"

#include <algorithm>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/btlfunc/training/trainingcmdlist.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/padinput/padstate.h"
#include "code/replay/dummyrecorder.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/trainingsetting.h"
#include "code/btlfunc/world/btlfightstate.h"

// ---- pad snapshot slots ----

uint32_t SIDE_INPUT_SLOT::ButtonBits() const
{
    uint32_t bits = 0;
    for (size_t j = 0; j < buttons.size(); ++j) {
        if (buttons[j] & 1) bits |= 1u << j;
    }
    return bits;
}

void SIDE_INPUT_SLOT::SetButtonBits(uint32_t bits)
{
    // Bits above the last button are dropped. For example 0x805 sets buttons 0, 2 and 11, and
    // ButtonBits gives 0x805 back.
    for (size_t j = 0; j < buttons.size(); ++j) buttons[j] = (bits >> j) & 1u;
}

// ---- sources: the pad layer by default ----

void IBattleInputSources::ReadPadSnapshot(int side, SIDE_INPUT_SLOT& out)
{
    CPadState s;
    s.ReadPlayerSecondary(side);
    out = SIDE_INPUT_SLOT{};
    out.direction = uint8_t(s.Direction() & 0xFF);
    for (int j = 0; j < 12; ++j) out.buttons[size_t(j)] = s.Button(j) & 1;
}

bool IBattleInputSources::SideDevice(int side, int& device)
{
    device = GetPlayerPad(side);
    return true;
}

// The training dummy's recovery move due this frame; a reaction that starts a recording lets the
// recording drive the dummy.
int32_t IBattleInputSources::DummyPlayback(CHARA_DATA& o, int& fromRecording)
{
    bool started = false;
    const int32_t code = RecoveryMoveStep(o, started);
    fromRecording = started ? 1 : 0;
    return code;
}

// A recovery-move value names a training command list entry: its stick, command and flags.
bool IBattleInputSources::FindTrainingMove(int32_t code, TRAINING_MOVE& out)
{
    const TrainingCommandTriple t = DecodeTrainingCommandValue(code);
    const TrainingCommandEntry* e = FindTrainingCommand(t.command, t.stick, t.flags);
    if (!e) return false;
    out.direction = e->stick;
    out.skillNumber = e->command;
    out.commandRef = e->flags;
    return true;
}

bool IBattleInputSources::SideHasKeyboard(int side) { return side == 0 || side == 1; }

int IBattleInputSources::KeyboardDirection(int side) { return GetKeyboardDirection(side); }

uint32_t IBattleInputSources::KeyboardButtons(int device)
{
    return (device == 0 || device == 1) ? uint32_t(GetKeyboardButtons(device)) : 0;
}

uint32_t IBattleInputSources::PadButtonMask(int, const SIDE_INPUT_SLOT& slot) { return slot.ButtonBits(); }

int IBattleInputSources::InputPairState() { return GetDummyRecorder().state; }

int IBattleInputSources::TrainingPlaybackMode() { return TrainingKeys().recordKeyState; }

// Dummy control 4 of the training menu: a second pad plays the dummy, the side opposite the local
// side. Mission play (battle mode 5) keeps its dummy to the computer, as the pad prompt does.
int IBattleInputSources::DummyPlayerControlledSide()
{
    // The result is a side number or -1 for no such side, so callers can compare it directly with
    // a fighter's side. With local side 0 the dummy is side 1.
    const CBattleWorld& w = Battle();
    if (!IsTrainingBattle(w) || GetTrainingSetting()[TRAINING_SETTING::kDummyControl] != 4) return -1;
    return 1 - (w.status.localSide & 1);
}

bool IBattleInputSources::DummyControlledByPlayer2() { return DummyPlayerControlledSide() >= 0; }

void IBattleInputSources::StepInputPairStream()
{
    // A pair holds the direction in its high byte and the buttons in the low one: 0x0603 is
    // direction 6 with button bits 0 and 1. Both sides are handed over before the single step, so
    // they land in the same recorded frame.
    const BATTLE_INPUT_STATE& in = BattleInput();
    for (int side = 0; side < 2; ++side) {
        const uint16_t pair = in.replayPair[size_t(side)];
        DummyRecorderSetInput(side, uint8_t(pair >> 8), uint8_t(pair));
    }
    DummyRecorderStep();
}

void StepInputPairPlayback()
{
    // The recorder steps before it is read, so the pairs belong to the new frame. This has to run
    // ahead of the frame's input reading, which takes the remote side's input from replayPair.
    if (BattleInput().Sources().InputPairState() != DUMMY_RECORDER::kPlayback) return;
    DummyRecorderStep();
    for (int side = 0; side < 2; ++side) BattleInput().replayPair[size_t(side)] = DummyRecorderGetInput(side);
}

// ---- battle input state ----

namespace {

IBattleInputSources g_padSources;

} // namespace

void BATTLE_INPUT_STATE::Reset()
{
    // The installed sources survive a reset; the pad layer is filled in just when none was set.
    // The skill arrays start at -1 because that value means no skill.
    IBattleInputSources* keep = sources_;
    sides = {};
    delay = 0;
    keyboardButtonHold.fill(0);
    keyboardDirectionHold.fill(0);
    replayPair.fill(0);
    comChosenSkill.fill(-1);
    comPendingSkill.fill(-1);
    trainingCommandRef.fill(0);
    sources_ = keep ? keep : &g_padSources;
}

void BATTLE_INPUT_STATE::SetSources(IBattleInputSources* sources) { sources_ = sources ? sources : &g_padSources; }

void BATTLE_INPUT_STATE::Save(bytes::ByteWriter& out) const
{
    // The fields go out in a fixed order that Load repeats exactly. The sources pointer is left
    // out, since an address has no meaning in a saved image.
    for (const SIDE_INPUT_BLOCK& b : sides) {
        for (const SIDE_INPUT_SLOT& s : b.slots) {
            out.u8(s.direction);
            out.bytes(s.buttons.data(), s.buttons.size());
        }
    }
    out.i32be(delay);
    for (int32_t v : keyboardButtonHold) out.i32be(v);
    for (int32_t v : keyboardDirectionHold) out.i32be(v);
    for (uint16_t v : replayPair) out.u16be(v);
    for (int32_t v : comChosenSkill) out.i32be(v);
    for (int32_t v : comPendingSkill) out.i32be(v);
    for (int32_t v : trainingCommandRef) out.i32be(v);
}

size_t BATTLE_INPUT_STATE::Load(bytes::ByteReader& in)
{
    // Each slot is 13 bytes, one for the direction and 12 for the buttons. With nine slots per
    // side that gives 234 + 4 + 16 + 8 + 4 + 144 = 410 bytes. The size is checked before the first
    // read, so a short image returns 0 and leaves the state as it was. A new field must be added
    // to Save, to the reads below and to this sum.
    constexpr size_t kBytes = 2 * kSideInputSlots * 13 + 4 + 4 * 4 + 2 * 4 + 2 * 2 + 3 * 12 * 4;
    if (!in.has(kBytes)) return 0;
    for (SIDE_INPUT_BLOCK& b : sides) {
        for (SIDE_INPUT_SLOT& s : b.slots) {
            s.direction = in.u8();
            in.bytes(s.buttons.data(), s.buttons.size());
        }
    }
    delay = in.i32be();
    for (int32_t& v : keyboardButtonHold) v = in.i32be();
    for (int32_t& v : keyboardDirectionHold) v = in.i32be();
    for (uint16_t& v : replayPair) v = in.u16be();
    for (int32_t& v : comChosenSkill) v = in.i32be();
    for (int32_t& v : comPendingSkill) v = in.i32be();
    for (int32_t& v : trainingCommandRef) v = in.i32be();
    return kBytes;
}

// ---- algorithms ----

namespace {

bool IsStandby(const CHARA_DATA& o)
{
    const PLAYER_DATA* p = o.GetRootPlayer();
    return p && (p->playerFlags & 4);
}

// The remote side of a replay being played takes the local side's recorded input pair.
bool PlaysRemoteReplay(const CBattleWorld& w, int side)
{
    return side != w.status.localSide && BattleInput().Sources().InputPairState() == 2 && !w.g.NetworkStop &&
           w.g.CharaMoveMode == kCharaMoveModeEnable;
}

// An out-of-range delay becomes no delay rather than the longest one, so the result is a valid
// slot index: with a limit of 8, a setting of 9 gives 0.
int ClampDelay(int32_t d) { return (d < 0 || d > kMaxInputDelay) ? 0 : int(d); }

int SideOf(int side) { return side == 0 ? 0 : 1; }

} // namespace

void ReadPadSnapshot(int side, int& direction, unsigned& buttons)
{
    const CBattleWorld& w = Battle();
    BATTLE_INPUT_STATE& in = BattleInput();
    // The order of the sources matters: a played recording comes before the network, and the
    // network before the pads. The remote side reads the pair stored under the local side's index,
    // because that is where the recording being replayed is kept.
    if (PlaysRemoteReplay(w, side)) {
        const uint16_t pair = in.replayPair[size_t(SideOf(w.status.localSide))];
        direction = pair >> 8;
        buttons = pair & 0xFFu;
        return;
    }
    if (in.Sources().HasNetworkInput()) {
        // The session's direction; the raw buttons stay clear, since the session carries the
        // buttons already mapped (the input word takes them from there).
        int netDirection = 0;
        uint32_t netButtons = 0;
        in.Sources().NetworkInput(side, netDirection, netButtons);
        direction = netDirection & 0xFF;
        buttons = 0;
        return;
    }
    SIDE_INPUT_SLOT snapshot;
    in.Sources().ReadPadSnapshot(side, snapshot);
    direction = snapshot.direction;
    buttons = snapshot.ButtonBits();
}

void ReadSidePadInputs(int side)
{
    BATTLE_INPUT_STATE& in = BattleInput();
    SIDE_INPUT_BLOCK& block = in.sides[size_t(SideOf(side))];
    // Slot 0 is the input used this frame and slot N the one used N frames later. The line moves
    // down before the new input is written; the other way round, an input with delay 0 would be
    // shifted out before use. With delay 3, a button read in frame 2 enters slot 3 and reaches
    // slot 0 in frame 5.
    std::copy(block.slots.begin() + 1, block.slots.end(), block.slots.begin());
    SIDE_INPUT_SLOT& slot = block.slots[size_t(ClampDelay(in.delay))];
    slot = SIDE_INPUT_SLOT{};
    int direction = 0;
    unsigned buttons = 0;
    ReadPadSnapshot(side, direction, buttons);
    slot.direction = uint8_t(direction);
    slot.SetButtonBits(buttons);
}

unsigned GetSideButtons(int device, const SIDE_INPUT_SLOT& slot)
{
    BATTLE_INPUT_STATE& in = BattleInput();
    IBattleInputSources& src = in.Sources();
    // A negative device asks for the pad alone, without touching the keyboard or its hold counter.
    if (device < 0) return src.PadButtonMask(-1, slot);
    int32_t* hold = device < int(in.keyboardButtonHold.size()) ? &in.keyboardButtonHold[size_t(device)] : nullptr;
    unsigned result = 0;
    // While the hold counter runs, the pad is not asked and the result stays 0 unless a key is
    // down. Each call takes one frame off, so the count is right only with one call per device and
    // frame. Devices beyond the counter array have no hold, and their pad returns as soon as the
    // keys are up.
    if (!hold || *hold <= 0) {
        result = src.PadButtonMask(device, slot);
    } else {
        --*hold;
    }
    // Keys replace the pad's buttons instead of joining them, and every frame with a key down
    // restarts the hold.
    if (const unsigned keys = src.KeyboardButtons(device)) {
        result = keys;
        if (hold) *hold = kKeyboardHoldFrames;
    }
    return result;
}

void BuildInputWord(unsigned& word, int side, int facing)
{
    const CBattleWorld& w = Battle();
    BATTLE_INPUT_STATE& in = BattleInput();
    IBattleInputSources& src = in.Sources();
    const size_t s = size_t(SideOf(side));
    const SIDE_INPUT_SLOT& slot0 = in.sides[s].slots[0];
    const bool training = w.status.battleMode == 3;
    const bool network = src.HasNetworkInput();

    int direction = slot0.direction;
    // Under the rollback session both sides take the session's synchronised direction, like their
    // buttons below: the pads of this machine would give the local side's input early and the
    // remote side's never, so the peers' battles would part.
    int netDirection = 0;
    uint32_t netButtons = 0;
    if (network) {
        src.NetworkInput(side, netDirection, netButtons);
        direction = netDirection & 0xFF;
    }
    // In training, a recent keyboard direction silences the pad's direction for the length of the
    // hold. The zero set here also lets the keyboard be read again below, which happens just when
    // no direction is present yet.
    if (training && in.keyboardDirectionHold[s] > 0) {
        --in.keyboardDirectionHold[s];
        direction = 0;
    }
    if (!network && direction == 0 && src.SideHasKeyboard(side)) {
        direction = src.KeyboardDirection(side);
        if (direction != 0) in.keyboardDirectionHold[s] = kKeyboardHoldFrames;
    }
    // From here on the direction is relative to the fighter: for one with facing 1, 4 on the
    // screen becomes 6. This comes after all direction sources are settled, so pad, keyboard and
    // network are treated alike.
    if (facing == 1) direction = MirrorDirectionCode(direction);

    unsigned buttons = 0;
    int device = 0;
    if (network) {
        buttons = netButtons;
    } else if (src.SideDevice(side, device)) {
        buttons = GetSideButtons(device, slot0);
    }
    if (PlaysRemoteReplay(w, side)) {
        buttons = slot0.ButtonBits();
        // The pair was recorded facing-relative: mirroring once more undoes the mirror above.
        if (facing == 1) direction = MirrorDirectionCode(direction);
    }
    // The direction takes the top byte and the buttons the lower 24 bits, so direction 6 with
    // button bit 0 gives 0x06000001.
    word = (uint32_t(direction & 0xFF) << 24) | (buttons & 0x00FFFFFFu);
}

uint32_t ScreenHistoryWord(const CHARA_DATA& o)
{
    // The record is relative to the fighter, so a stored 6 with facing 1 goes into the history as
    // 4, the direction seen on the screen. The buttons pass unchanged.
    uint32_t current = o.input.current;
    if (o.facing == 1) {
        const uint32_t dir = uint32_t(MirrorDirectionCode(int32_t(CHARA_INPUT::Direction(current)))) & 0xFFu;
        current = CHARA_INPUT::Buttons(current) | (dir << 24);
    }
    return MakeHistoryWord(current);
}

void PushInputHistory(PLAYER_DATA& player, bool replaceShort)
{
    PushInputHistoryWord(player.history, ScreenHistoryWord(player), replaceShort);
}

void RecordReplayPair(int side, int facing)
{
    const CBattleWorld& w = Battle();
    BATTLE_INPUT_STATE& in = BattleInput();
    IBattleInputSources& src = in.Sources();
    // Pairs are taken just while the recorder records and the fight accepts movement; otherwise
    // the last pair stays in place.
    if (src.InputPairState() != 1 || w.g.NetworkStop || w.g.CharaMoveMode != kCharaMoveModeEnable) return;
    const size_t s = size_t(SideOf(side));
    int direction = src.SideHasKeyboard(side) ? src.KeyboardDirection(side) : 0;
    int device = 0;
    const bool hasDevice = src.SideDevice(side, device);
    unsigned buttons = hasDevice ? src.KeyboardButtons(device) : 0;
    // The keyboard wins as soon as it gives a direction or a button; the pad fills in when both
    // are zero. The pad is read from the slot written this frame, not from slot 0, so the
    // recording holds the input without the delay. Keys are read directly here, which leaves the
    // hold counters for GetSideButtons.
    if (direction == 0 && buttons == 0) {
        const SIDE_INPUT_SLOT& slot = in.sides[s].slots[size_t(ClampDelay(in.delay))];
        direction = slot.direction;
        buttons = src.PadButtonMask(-1, slot);
    }
    // The pair is stored relative to the fighter, which is what the second mirroring in
    // BuildInputWord relies on. The range check keeps direction codes outside 0 to 9 away from the
    // mirroring.
    if (facing != 0 && direction >= 0 && direction <= 9) direction = MirrorDirectionCode(direction);
    in.replayPair[s] = uint16_t((uint32_t(direction & 0xFF) << 8) | (buttons & 0xFFu));
}

void RecordOrPlayReplayInput(CHARA_DATA& o, int slot, int& direction, uint32_t& buttons)
{
    // The replay has streams for slots 0 to 3 here; other slots keep their input unchanged, as
    // does every slot while the replay control is inactive.
    if (slot < 0 || slot > 3) return;
    CReplayControl& control = BattleReplayControl();
    if (!control.IsActive()) return;
    if (ReplayBetweenRounds() && Battle().Services().replay->ReplayMode() != 0) {
        // No round of the replay holds the frames between a round's hand-over and the next
        // round: the fighter gets no input then, live as in a playback, which has none to give,
        // so the next round starts alike in both.
        direction = 0;
        buttons = 0;
        return;
    }
    if (!control.IsFightRunning()) return;
    // During playback, a side 1 fighter that a second player controls keeps its live input instead
    // of the recorded one.
    if (control.IsPlaying() && BattleInput().Sources().DummyControlledByPlayer2() && o.side == 1) return;
    // The replay's word has the direction in the low nibble and the buttons in bits 24-27.
    uint32_t word = (uint32_t(direction) & 15u) | ((buttons & 15u) << 24);
    // The word goes in with the live input and is unpacked again whether recording or playing, so
    // both leave the same four bits of direction and four of buttons. Direction 3 with button bit
    // 0 travels as 0x01000003.
    control.RecordOrPlaySlot(slot, word);
    direction = int(word & 15u);
    buttons = (word >> 24) & 15u;
}

namespace {

// The computer's input for a fighter: its controller's stick and buttons, and the command it
// names (matched by the skill check as entered); zeroed while the fight is disabled or its input
// is locked.
void ComputerFighterInput(CBattleWorld& w, CHARA_DATA& f)
{
    BATTLE_INPUT_STATE& in = BattleInput();
    int direction = 0;
    uint32_t buttons = 0;
    int32_t skill = -1;
    // When the controller does not run, the fighter gets neutral input and skill -1, which also
    // overwrites the choice of an earlier frame. A stick value outside 0 to 9 counts as neutral.
    if (RunComputerController(f)) {
        const CBtlCom& com = *GetBtlCom(f.ownerSlot);
        direction = com.stickOut >= 0 && com.stickOut <= 9 ? com.stickOut : 0;
        buttons = uint32_t(com.buttonsOut) & 15u;
        skill = com.spSkillOut;
    }
    if (f.ownerSlot < 12) in.comChosenSkill[f.ownerSlot] = skill;
    // The input is cleared before it reaches the replay, so a recording holds the neutral frames
    // the fighter really got. The chosen skill was stored above and is not cleared.
    if (w.g.CharaMoveMode == kCharaMoveModeDisable || f.inputLock) {
        direction = 0;
        buttons = 0;
    }
    // The replay keeps every slot's input, the computer's as well.
    RecordOrPlayReplayInput(f, f.ownerSlot, direction, buttons);
    f.SetComInput({int32_t(buttons), direction});
    f.input.SetDirection(direction);
    f.input.SetButtons(buttons);
}

void HumanFighterInput(CHARA_DATA& f, int sourceSide)
{
    IBattleInputSources& src = BattleInput().Sources();
    const bool standby = IsStandby(f);
    // The pair is recorded with the facing of the fighter being driven, even when the input comes
    // from the other side's pad.
    if (!standby) RecordReplayPair(sourceSide, f.facing);
    unsigned word = 0;
    BuildInputWord(word, sourceSide, f.facing);
    if (src.DummyControlledByPlayer2()) {
        unsigned second = 0;
        BuildInputWord(second, 0, f.facing);
    }
    int direction = int(word >> 24);
    // Four button bits go on to the fighter, although the input word has room for 24.
    uint32_t buttons = word & 15u;
    if (!standby) Battle().Services().lesson->LessonInput(f, direction, buttons);
    // A replay being played replaces the input before it is set, so its edges are the recorded ones.
    RecordOrPlayReplayInput(f, f.ownerSlot, direction, buttons);
    f.input.SetDirection(direction);
    f.input.SetButtons(buttons & 15u);
}

} // namespace

void DistributeCharacterInput()
{
    CBattleWorld& w = Battle();
    // A stopped or paused battle leaves before anything moves, so the histories gain no frame and
    // the replay does not step.
    if (w.g.NetworkStop || w.g.PauseFlag) return;
    BATTLE_INPUT_STATE& in = BattleInput();
    IBattleInputSources& src = in.Sources();
    const FIGHTER_ORDER order = GetFightersByDrawPriority();
    // Highest drawing rank first.
    for (int i = order.count - 1; i >= 0; --i) {
        CHARA_DATA& f = *order.fighters[size_t(i)];
        PLAYER_DATA* p = f.GetRootPlayer();
        int sourceSide = f.side;
        // In training, while a pair is being recorded or this playback mode is set, each fighter
        // reads the opposite side, so the local pad drives the dummy.
        if (IsTrainingBattle(w) && (src.InputPairState() == 1 || src.TrainingPlaybackMode() == 100))
            sourceSide = 1 - SideOf(f.side);
        // A computer dummy is handed over before the branch below, so the second pad already
        // drives it in this frame.
        if (src.DummyPlayerControlledSide() == f.side && f.controlByte != 0) f.controlByte = 0;
        if (w.g.SequencerState != 0) {
            if (f.controlByte != 0) {
                ComputerFighterInput(w, f);
            } else {
                HumanFighterInput(f, sourceSide);
            }
            // The second record is filled before a disabled fight or an input lock clears the main
            // one, so it still shows what a player entered.
            f.rawInput.SetDirection(int(CHARA_INPUT::Direction(f.input.current)));
            f.rawInput.SetButtons(CHARA_INPUT::Buttons(f.input.current));
            if (w.g.CharaMoveMode == kCharaMoveModeDisable || f.inputLock) f.input.Clear();
        }
        // The history follows the clearing, so it records the input the fighter can act on. With
        // the sequencer at 0 no input is read, and the frame is added with the word already in the
        // record.
        if (p) PushInputHistory(*p, false);
    }
    // Every slot read its recorded input of this frame: the replay steps on.
    BattleReplayControl().Step();
    if (w.g.SequencerState != 0 && src.InputPairState() == 1 && !w.g.NetworkStop &&
        w.g.CharaMoveMode == kCharaMoveModeEnable) {
        src.StepInputPairStream();
    }
}

int ReadInputForSkillCheck(CHARA_DATA& o, int& fromRecording)
{
    fromRecording = 0;
    CBattleWorld& w = Battle();
    if (w.g.CharaMoveMode != kCharaMoveModeEnable || IsStandby(o)) return 0;
    BATTLE_INPUT_STATE& in = BattleInput();
    IBattleInputSources& src = in.Sources();
    PLAYER_DATA* p = o.GetRootPlayer();

    // A recovery move of the dummy comes first, a pending computer skill second; with neither, the
    // result is 0 and no move is chosen directly.
    int32_t code = src.DummyPlayback(o, fromRecording);
    if (fromRecording) {
        const int side = o.ownerSlot != 0 ? 1 : 0;
        const int32_t delay = in.delay;
        // With the delay at 0, the new input goes straight into slot 0, where BuildInputWord reads
        // it in this same frame. The battle's delay is put back at once, since later frames still
        // depend on it.
        in.delay = 0;
        ReadSidePadInputs(side);
        in.delay = delay;
        unsigned word = 0;
        BuildInputWord(word, side, o.facing);
        // Just the current word is replaced; the edge words stay as the distribution left them.
        // The history already holds this frame, so a newest run of one frame is replaced instead
        // of adding a second entry.
        o.input.current = word;
        if (p) PushInputHistory(*p, true);
        return 0;
    }
    if (code == 0 && o.controlByte != 0 && o.ownerSlot < 12) {
        // A pending skill is used once: it is reset to -1 as it is read, and zero or a negative
        // value counts as none.
        int32_t& pending = in.comPendingSkill[o.ownerSlot];
        code = pending > 0 ? pending : 0;
        pending = -1;
    }
    if (code != 0) {
        TRAINING_MOVE move;
        if (!src.FindTrainingMove(code, move)) return 0;
        // A negative direction leaves the fighter's stick as it is. A code without a matching
        // command list entry has already returned 0, changing neither stick nor command reference.
        if (move.direction >= 0) o.input.SetDirection(move.direction);
        if (o.ownerSlot < 12) in.trainingCommandRef[o.ownerSlot] = move.commandRef;
        return move.skillNumber;
    }
    return 0;
}

bool RunFighterSkillCheck(CHARA_DATA& fighter)
{
    PLAYER_DATA* p = fighter.GetRootPlayer();
    // Objects that are not their own root player are turned away, so the check works on the player
    // itself.
    if (!p || p != &fighter) return false;
    int fromRecording = 0;
    const int direct = ReadInputForSkillCheck(fighter, fromRecording);
    // The id is read after the input step and compared after the command check, so a move counts
    // as started when the check changed it.
    const int32_t before = fighter.moveUniqueId;
    CheckSkillCommands(*p, direct);
    return fighter.moveUniqueId != before;
}

void ReadAndDistributeInput()
{
    CBattleWorld& w = Battle();
    BATTLE_INPUT_STATE& in = BattleInput();
    IBattleInputSources& src = in.Sources();
    // The delay must be set before the sides are read, because it decides which slot receives the
    // new input.
    in.delay = ClampDelay(w.status.inputDelay);
    for (int side = 0; side < 2; ++side) {
        if (src.HasNetworkInput()) {
            int direction = 0;
            uint32_t buttons = 0;
            src.NetworkInput(side, direction, buttons);
            // Session input goes straight into slot 0, without shifting the delay line, so it is
            // used in this frame whatever the delay setting.
            SIDE_INPUT_SLOT& slot = in.sides[size_t(side)].slots[0];
            slot.direction = uint8_t(direction);
            slot.SetButtonBits(buttons);
        } else {
            ReadSidePadInputs(side);
        }
    }
    DistributeCharacterInput();
}

