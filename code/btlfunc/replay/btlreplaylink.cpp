#include "code/btlfunc/replay/btlreplaylink.h"

#include <memory>
#include <vector>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinputstate.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/training/btlinputhistory.h"
#include "code/replay/replaycontrol.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr size_t kCarriedInfoBytes = kReplayInfoWords * 4;

class CBattleReplayLink final : public IReplayBattleLink {
public:
    // The running program's battle is the process's battle world, with no scope set around it.
    // Between a round's hand-over and the next round's creation the replay already names the
    // next round's block: those frames are no part of any round's inputs.
    bool FightRunning() override { return Battle().g.SequencerState > 1 && !ReplayBetweenRounds(); }
    // The carried information is the first 1,024 bytes of the side's big-endian record image.
    void ReadSideInfo(int side, std::array<uint32_t, kReplayInfoWords>& out) override
    {
        std::vector<uint8_t> image(BATTLE_PC_INFO::kStateSize);
        GetPcInfo(side).SaveState(image);
        for (size_t i = 0; i < out.size(); ++i) out[i] = bytes::LoadU32BE(image.data() + 4 * i);
    }
    void WriteSideInfo(int side, const std::array<uint32_t, kReplayInfoWords>& in) override
    {
        BATTLE_PC_INFO& info = GetPcInfo(side);
        std::vector<uint8_t> image(BATTLE_PC_INFO::kStateSize);
        info.SaveState(image);
        for (size_t i = 0; i < in.size(); ++i) bytes::StoreU32BE(image.data() + 4 * i, in[i]);
        static_assert(kCarriedInfoBytes <= BATTLE_PC_INFO::kStateSize);
        info.LoadState(image);
    }
    void ReadRound(REPLAY_BATTLE_ROUND& out) override
    {
        const ROUND_WIN_RECORDS& r = Battle().roundWins;
        out.flag = r.extraRound;
        out.roundNumber = r.roundIndex;
        for (size_t s = 0; s < 2; ++s) {
            const ROUND_WIN_SIDE& side = r.side[s];
            out.sides[s].count = side.count;
            out.sides[s].list = side.marks;
            out.sides[s].toWin = side.toWin;
            out.sides[s].firstFlag = side.matchPoint;
            out.sides[s].secondFlag = side.firstLoseRound;
        }
    }
    void WriteRound(const REPLAY_BATTLE_ROUND& in) override
    {
        ROUND_WIN_RECORDS& r = Battle().roundWins;
        r.extraRound = uint8_t(in.flag != 0);
        r.roundIndex = in.roundNumber;
        for (size_t s = 0; s < 2; ++s) {
            ROUND_WIN_SIDE& side = r.side[s];
            side.count = in.sides[s].count;
            side.marks = in.sides[s].list;
            side.matchPoint = in.sides[s].firstFlag;
            side.firstLoseRound = uint8_t(in.sides[s].secondFlag != 0);
        }
    }
    int32_t CharaValue(int slot) override { return Battle().Player(slot).gauge.value; }
    int32_t CharaValueMax(int slot) override { return Battle().Player(slot).gauge.max; }
    void SetCharaValue(int slot, int32_t value) override { Battle().Player(slot).gauge.value = value; }
    // Generators 1-10 are the per-purpose generators, 11 the battle's own.
    uint32_t DrawEleventhGenerator() override { return uint32_t(Battle().random.Next()); }
    void SeedGenerator(int k, uint32_t value) override
    {
        if (k >= 1 && k <= kPurposeRandomCount) {
            SeedPurposeRandom(k - 1, int32_t(value));
        } else if (k == kPurposeRandomCount + 1) {
            Battle().random.Seed(int32_t(value));
        }
    }
    // Both the restart of the round and the set-up of the round a seek chose end the battle frame
    // with command 200: the battle scene then sets the round up from the replay's current block.
    void RequestRoundRestart() override
    {
        Battle().g.BattleEndCommand = 200;
    }
    void RequestRoundSetup() override { RequestRoundRestart(); }
    // A taken-over side's slots take the pad once the replay has reached the takeover's frame.
    bool SlotHandedOver(int slot) override
    {
        const REPLAY_TAKEOVER& t = GetReplayTakeover();
        return t.active && !t.ready && Battle().Player(slot).side == t.side;
    }
    bool SeekStorePending() override { return GetReplaySeekControl().storeRequest != 0; }
    void ClearComputerInputs() override
    {
        CBattleWorld& w = Battle();
        BATTLE_INPUT_STATE& in = BattleInput();
        for (int slot = 0; slot < kFighterSlots; ++slot) {
            w.Player(slot).ClearComInput();
            if (CBtlCom* com = GetBtlCom(slot); com != nullptr && com->reader) com->reader->Reset();
        }
        in.comChosenSkill.fill(0);
        in.comPendingSkill.fill(0);
    }
    // Every round starts its frame counters and its round flow afresh, recorded or played back
    // alike, so a replay's round runs as the round it recorded.
    void ClearMatchSetup() override { ::ClearMatchSetup(); }
};

CBattleReplayLink g_link;

// The replay control as the battle's services ask it: its mode.
class CBattleReplayServices final : public IBattleReplayServices {
public:
    int32_t ReplayMode() override { return BattleReplayControl().mode; }
};

CBattleReplayServices g_services;

} // namespace

IBattleReplayServices& BattleReplayServices() { return g_services; }

// The hand-over that asks for the next round leaves the round flow's end command at 255 until the
// round set-up resets the flow. The mark is the battle's own, so a rollback across the hand-over
// takes it back with the round flow; a flag kept here would stay set on the re-run frames.
bool ReplayBetweenRounds() { return Battle().roundFlow.endCommand == 255; }

CReplayControl& BattleReplayControl()
{
    CReplayControl& control = GetReplayControl();
    if (&control.Link() != &g_link) control.SetBattleLink(&g_link);
    // The playback's input history display.
    if (!control.InputDisplay()) {
        auto history = std::make_unique<CBtlInputHistory>();
        history->Init(nullptr);
        control.SetInputDisplay(std::move(history));
    }
    return control;
}

void InitBattleReplayControl()
{
    CReplayControl& control = GetReplayControl();
    control.SetBattleLink(&g_link);
    auto history = std::make_unique<CBtlInputHistory>();
    history->Init(nullptr);
    control.SetInputDisplay(std::move(history));
    control.Init();
}

void ShutdownBattleReplayControl() { GetReplayControl().Shutdown(); }

void ReplayRoundCreated()
{
    CReplayControl& control = BattleReplayControl();
    control.OnRoundInit();
    // A recorded replay plays back with the music the battle plays now (training can change it).
    control.RecordMusic(GetBattleBgmNumber());
    control.OnRoundStart();
    // Playback controls start afresh with every round; a takeover ends with its round.
    GetReplaySeekControl().Reset();
    GetReplayTakeover() = REPLAY_TAKEOVER{};
}

void ReplayRoundRestarted()
{
    CReplayControl& control = BattleReplayControl();
    control.OnRoundRestart();
    // The block of the round being recorded: in a versus match the one at the round number. The
    // modes that count no rounds (training, lessons) keep the round number at 0 while the blocks go
    // on, where the round number would name an earlier round's block.
    if (control.IsRecording()) control.replay.ClearBlock(control.replay.currentBlock);
    control.replay.errorText.clear();
}

bool ReplayNextRound()
{
    return BattleReplayControl().NextBlock() != 0;
}

void ReplayMatchEnded(int32_t winner) { BattleReplayControl().RecordWinner(winner); }
