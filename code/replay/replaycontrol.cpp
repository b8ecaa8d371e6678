/*
 * Carries one replay through a battle, reaching the battle through the installed link. In
 * recording, the round calls store the round's data and random seeds in the current block and the
 * per-frame calls add input codes; in playback the same calls write the stored data back and
 * replace the live input. OnRoundInit comes before OnRoundStart, then frames run through
 * RecordOrPlaySlot and Step, and NextBlock moves on. The mode and the current block index are the
 * shared state that decides what these calls do.
 */
#include "code/replay/replaycontrol.h"

#include <algorithm>

#include "host/atomicfile.h"
#include "host/file.h"

namespace {

// Set in each flags word that OnRoundStart records, so ApplyRoundResults can tell a stored second
// flag from one it must derive.
constexpr uint32_t kRecordedFlagsMark = 0x80000000u;

int32_t ClampCharaValue(IReplayBattleLink& link, int slot, int32_t value)
{
    return std::max(0, std::min(value, link.CharaValueMax(slot)));
}

} // namespace

CReplayControl& GetReplayControl()
{
    static CReplayControl control;
    return control;
}

// Null falls back to the built-in link, so link_ needs no check. An installed link stays the
// caller's and must outlive its use here.
void CReplayControl::SetBattleLink(IReplayBattleLink* link) { link_ = link ? link : &defaultLink_; }

bool CReplayControl::IsFightRunning() const { return link_->FightRunning(); }

void CReplayControl::ClearHistory()
{
    if (history_) history_->Reset();
}

void CReplayControl::Init()
{
    replay = CReplayFile{};
    replay.ReserveBlocks(6);
    recordingSwitch = 1;
    hold = 0;
    mode = kModeRecording;
    reserved = 0;
    inputDisplay = 0;
    if (history_) history_->Clear();
    guideDisplay = 1;
    DefaultDisplays();
}

void CReplayControl::Shutdown()
{
    inputDisplay = 0;
    if (history_) history_->Clear();
    history_.reset();
    guideDisplay = 1;
    replay = CReplayFile{};
}

void CReplayControl::ResetModes()
{
    mode = kModeOff;
    hold = 0;
    inputDisplay = 0;
    ClearHistory();
    guideDisplay = 1;
}

void CReplayControl::Reset()
{
    ResetModes();
    ClearEntries();
    inputDisplay = 0;
    ClearHistory();
    guideDisplay = 1;
}

// Leaves the mode alone, so SyncStageAndSides can start a recording afresh without switching it
// off. It also turns the recording switch back on after Step has cleared it at the frame limit.
void CReplayControl::ClearEntries()
{
    recordingSwitch = 1;
    hold = 0;
    replay.RemoveBlocks();
    replay.currentBlock = 0;
    inputDisplay = 0;
    if (history_) history_->Clear();
    guideDisplay = 1;
}

int CReplayControl::RecordInput(int slot, uint8_t code)
{
    if (recordingSwitch <= 0 || !IsFightRunning() || slot < 0) return 0;
    replay.RecordInput(slot, code);
    return 1;
}

// A result of 0 leaves the output untouched, and RecordOrPlaySlot then keeps the live input, as
// for a handed-over slot. A replay without blocks still returns 1, with a default element.
int CReplayControl::ReadInput(int slot, REPLAY_INPUT_ELEMENT& out)
{
    if (!IsFightRunning() || slot < 0 || link_->SlotHandedOver(slot)) return 0;
    out = replay.BlockCount() == 0 ? REPLAY_INPUT_ELEMENT{} : replay.CurrentElement(slot);
    return 1;
}

void CReplayControl::RecordOrPlaySlot(int slot, uint32_t& inputWord)
{
    if (mode == kModeRecording) {
        if (IsFightRunning()) RecordInput(slot, ReplayCodeFromInputWord(inputWord));
    } else if (mode == kModePlayback) {
        REPLAY_INPUT_ELEMENT e;
        if (ReadInput(slot, e)) inputWord = InputWordFromReplayCode(e.code);
    }
}

void CReplayControl::Step()
{
    if (!IsFightRunning()) return;
    if (mode == kModeRecording) {
        // Past 108,000 frames the switch goes off and RecordInput stores nothing more, while the
        // mode stays at recording.
        if (recordingSwitch != 0 && replay.MaxFrames() > kRecordingFrameLimit) recordingSwitch = 0;
    } else if (mode == kModePlayback && replay.BlockCount() > 0) {
        replay.AdvanceAll();
    }
}

void CReplayControl::OnRoundInit()
{
    if (mode == kModeRecording) {
        REPLAY_INPUT_BLOCK& b = replay.GetBlock(replay.currentBlock);
        // Wipes the whole round block, so this has to run before OnRoundStart stores the results
        // and flags in it.
        b.round = REPLAY_ROUND_BLOCK{};
        for (int side = 0; side < 2; ++side) link_->ReadSideInfo(side, b.round.sides[size_t(side)].info);
    } else if (mode == kModePlayback) {
        if (REPLAY_INPUT_BLOCK* b = replay.CurrentBlock()) {
            for (int side = 0; side < 2; ++side) link_->WriteSideInfo(side, b->round.sides[size_t(side)].info);
        }
        ClearHistory();
    }
}

void CReplayControl::ApplyRoundResults()
{
    REPLAY_INPUT_BLOCK* b = replay.CurrentBlock();
    if (!b) return;
    REPLAY_BATTLE_ROUND round;
    // Reading the battle's round first keeps the fields the replay does not set, such as the round
    // number and the rounds needed.
    link_->ReadRound(round);
    const REPLAY_INPUT_BLOCK* before = replay.BlockAt(replay.currentBlock - 1);
    for (int s = 0; s < 2; ++s) {
        const REPLAY_SIDE_ROUND_RECORD& rec = b->round.sides[size_t(s)];
        REPLAY_BATTLE_SIDE_ROUND& side = round.sides[size_t(s)];
        side.count = std::clamp(rec.count, 0, 10);
        side.list.fill(0);
        std::copy_n(rec.list.begin(), side.count, side.list.begin());
        side.firstFlag = int32_t(rec.flags & 1u);
    }
    // A second pass, because deriving one side's second flag needs the other side's first flag
    // already filled in.
    for (int s = 0; s < 2; ++s) {
        const REPLAY_SIDE_ROUND_RECORD& rec = b->round.sides[size_t(s)];
        REPLAY_BATTLE_SIDE_ROUND& side = round.sides[size_t(s)];
        if (rec.flags & kRecordedFlagsMark) {
            side.secondFlag = int32_t((rec.flags >> 1) & 1u);
            continue;
        }
        // A block without the recorded mark: the second flag is derived from the other side
        // reaching its rounds needed in this block but not in the one before.
        const int other = 1 - s;
        const REPLAY_BATTLE_SIDE_ROUND& o = round.sides[size_t(other)];
        const int32_t need = std::max(o.toWin, 0);
        const int32_t nowCount = b->round.sides[size_t(other)].count;
        const int32_t beforeCount = before ? before->round.sides[size_t(other)].count : 0;
        // Example with 2 rounds needed: the other side has a count of 0 in the block before and 1
        // in this one. 1 + 1 reaches 2 and 0 + 1 does not, so with its first flag set the result
        // is 1. With a count of 1 already before, it is 0.
        side.secondFlag = (o.firstFlag != 0 && replay.currentBlock >= 1 && nowCount + 1 >= need &&
                           !(beforeCount + 1 >= need))
                              ? 1
                              : 0;
    }
    link_->WriteRound(round);
    for (int c = 0; c < 4; ++c) link_->SetCharaValue(c, ClampCharaValue(*link_, c, b->round.charas[size_t(c)].value));
}

void CReplayControl::OnRoundStart()
{
    if (mode == kModeOff) return;
    if (mode == kModePlayback) {
        replay.ResetCurrentBlock();
        ApplyRoundResults();
    }
    if (mode == kModeRecording) {
        REPLAY_BATTLE_ROUND round;
        link_->ReadRound(round);
        REPLAY_INPUT_BLOCK& b = replay.GetBlock(replay.currentBlock);
        b.round.flag = uint32_t(round.flag);
        for (int s = 0; s < 2; ++s) {
            const REPLAY_BATTLE_SIDE_ROUND& side = round.sides[size_t(s)];
            REPLAY_SIDE_ROUND_RECORD& rec = b.round.sides[size_t(s)];
            rec.count = std::clamp(side.count, 0, 10);
            rec.list.fill(0);
            std::copy_n(side.list.begin(), rec.count, rec.list.begin());
            rec.flags = kRecordedFlagsMark | (side.firstFlag ? 1u : 0u) | (side.secondFlag ? 2u : 0u);
        }
        for (int c = 0; c < 4; ++c) b.round.charas[size_t(c)].value = link_->CharaValue(c);
        if (replay.currentBlock == replay.BlockCount()) replay.GetBlock(replay.currentBlock);
    }
    if (REPLAY_INPUT_BLOCK* b = replay.CurrentBlock()) {
        if (mode == kModeRecording) {
            // Recording draws eleven seeds and then reseeds the generators from them just as
            // playback does, so both start the round from the same seeds. Entry 0 seeds generator
            // 1 and entry 10 seeds generator 11.
            for (int k = 0; k < 11; ++k) b->rng[size_t(k)] = link_->DrawEleventhGenerator();
        }
        for (int k = 1; k <= 11; ++k) link_->SeedGenerator(k, b->rng[size_t(k - 1)]);
    }
    link_->ClearComputerInputs();
    link_->ClearMatchSetup();
    controlDisplayCountdown = 0;
}

// Returns 0 only when playback has run out of blocks: with three blocks, moving to index 3 gives
// 0. While recording, the index may go past the last block.
int CReplayControl::NextBlock()
{
    if (mode == kModeOff) return 1;
    ++replay.currentBlock;
    if (mode == kModePlayback && replay.currentBlock >= replay.BlockCount()) return 0;
    return 1;
}

void CReplayControl::OnRoundRestart()
{
    REPLAY_INPUT_BLOCK* b = replay.CurrentBlock();
    if (!b) return;
    REPLAY_BATTLE_ROUND round;
    link_->ReadRound(round);
    // Only the count is taken from the block; unlike in ApplyRoundResults, the result list and
    // both flags stay as the battle has them.
    for (int s = 0; s < 2; ++s) round.sides[size_t(s)].count = std::clamp(b->round.sides[size_t(s)].count, 0, 10);
    link_->WriteRound(round);
    for (int side = 0; side < 2; ++side) link_->WriteSideInfo(side, b->round.sides[size_t(side)].info);
    for (int c = 0; c < 4; ++c) link_->SetCharaValue(c, ClampCharaValue(*link_, c, b->round.charas[size_t(c)].value));
}

bool CReplayControl::SeekRound(int delta, bool commit)
{
    if (mode != kModePlayback) return false;
    REPLAY_BATTLE_ROUND round;
    link_->ReadRound(round);
    // The target counts from the battle's round number, not from the current block. With three
    // blocks and round 1, a delta of 1 is accepted and 2 is refused.
    const int target = round.roundNumber + delta;
    if (target < 0 || target >= replay.BlockCount()) return false;
    if (commit) {
        round.roundNumber = target;
        link_->WriteRound(round);
        replay.currentBlock = target;
    }
    return true;
}

// A delta of 0 asks for a restart in whatever mode. Otherwise the seek has to commit first,
// because ApplyRoundResults reads the block it selects.
void CReplayControl::SkipRound(int delta)
{
    if (delta == 0) {
        link_->RequestRoundRestart();
        return;
    }
    if (mode != kModePlayback || !SeekRound(delta, true)) return;
    ApplyRoundResults();
    link_->RequestRoundSetup();
}

void CReplayControl::SyncStageAndSides(REPLAY_MATCH_SETUP& setup)
{
    constexpr int32_t kFirstCustomColor = 42;
    if (mode == kModePlayback) {
        setup.stage = replay.header.stage;
        setup.music = replay.header.music;
        return;
    }
    if (mode != kModeRecording) return;
    // A replay is the record of one match: the set-up of a match starts it afresh.
    ClearEntries();
    replay.ResetHeader();
    REPLAY_FILE_HEADER& h = replay.header;
    h.stage = setup.stage;
    h.music = setup.music;
    for (size_t s = 0; s < 2; ++s) {
        const REPLAY_MATCH_SETUP::Side& in = setup.sides[s];
        REPLAY_SIDE_INFO& out = h.sides[s];
        out.controller = in.controller;
        out.chara = in.chara;
        // Colour number in bits 0-15, selection in 16-23, high byte above: colour 43, selection 1
        // and high byte 2 give 0x0201002B.
        out.colorWord = (uint32_t(in.color) & 0xFFFFu) | ((uint32_t(in.selection) & 0xFFu) << 16) | (in.colorHigh << 24);
        out.unstored = 0;
        out.customColor = in.color >= kFirstCustomColor ? in.customColor : std::array<uint32_t, 8>{};
    }
}

void CReplayControl::RecordMusic(int32_t music)
{
    if (mode == kModeRecording) replay.header.music = music;
}

void CReplayControl::SyncRules(std::array<int32_t, 4>& rules)
{
    if (mode == kModeRecording) replay.header.rules = rules;
    if (mode == kModePlayback) rules = replay.header.rules;
}

void CReplayControl::RecordWinner(int32_t side)
{
    if (mode == kModeRecording) replay.header.winner = (side == 0 || side == 1) ? side : -1;
}

void CReplayControl::SaveSnapshot(bytes::ByteWriter& out) const
{
    for (int32_t v : {mode, hold, recordingSwitch, reserved, inputDisplay, replay.currentBlock, replay.reserved}) {
        out.i32be(v);
    }
    replay.SaveSnapshot(out);
}

size_t CReplayControl::LoadSnapshot(bytes::ByteReader& in)
{
    const size_t start = in.position();
    std::array<int32_t, 7> words{};
    for (int32_t& v : words) v = in.i32be();
    if (!in.ok()) return 0;
    // The words, in the order SaveSnapshot wrote them, are assigned only after the replay has
    // loaded, so a failed read leaves the mode and switches as they were.
    if (replay.LoadSnapshot(in) == 0) return 0;
    mode = words[0];
    hold = words[1];
    recordingSwitch = words[2];
    reserved = words[3];
    inputDisplay = words[4];
    replay.currentBlock = words[5];
    replay.reserved = words[6];
    return in.position() - start;
}

void CReplayControl::MakeFileName(std::string& out, const char* iniPath, const ReplayNameContext& context)
{
    std::string templ;
    BuildReplayFileName(iniPath, templ, kDefaultReplayNameTemplate);
    out = ExpandReplayNameTemplate(templ, context);
    // The date goes into the replay header, so a save has to come after this call to carry it.
    for (int field = 0; field < 6; ++field) replay.header.date[size_t(field)] = uint16_t(ReadTimeField(context, field));
}

bool CReplayControl::SaveToFolder(std::string_view folder, const std::string& name, std::string* writtenPath)
{
    if (host::GetPathKind(folder) == host::PathKind::Missing) host::CreateOneDirectory(folder);
    // The name is sanitised before the search for a free path, so the name that is checked is the
    // one written.
    const std::string target = FreeReplayPath(folder, SanitizeReplayFileName(name));
    const std::vector<uint8_t> bytes = replay.SerializeToBytes();
    if (!host::ReplaceFileAtomically(target, bytes)) return false;
    if (writtenPath) *writtenPath = target;
    return true;
}
