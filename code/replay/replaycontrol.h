// The replay control: the one object that holds the replay being recorded or played and the replay
// mode (0 off, 1 recording, the resting state, 2 playback). The battle calls it at fixed points:
// when a round is initialised and started, once per frame and player slot for the input, once per
// frame for the step, when a round ends or restarts, and when the whole-battle snapshot is written
// or read. What it reads and writes of the battle passes through IReplayBattleLink, which the
// battle installs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "code/replay/replayfile.h"
#include "code/replay/replayname.h"

// A side's round record in the battle: the round results with their count, the word after the
// count (the rounds needed), two flags.
struct REPLAY_BATTLE_SIDE_ROUND {
    int32_t count = 0;
    std::array<int32_t, 10> list{};
    int32_t toWin = 0;
    int32_t firstFlag = 0;
    int32_t secondFlag = 0;
};

struct REPLAY_BATTLE_ROUND {
    int32_t flag = 0;
    int32_t roundNumber = 0;
    std::array<REPLAY_BATTLE_SIDE_ROUND, 2> sides{};
};

// What the replay control reads and writes of the running battle. The least form is a battle
// that never runs.
class IReplayBattleLink {
public:
    virtual ~IReplayBattleLink() = default;
    // Battle phase above 1.
    virtual bool FightRunning() { return false; }
    // A side's 1,024 bytes of per-player information carried from round to round, as words.
    virtual void ReadSideInfo(int, std::array<uint32_t, kReplayInfoWords>& out) { out.fill(0); }
    virtual void WriteSideInfo(int, const std::array<uint32_t, kReplayInfoWords>&) {}
    virtual void ReadRound(REPLAY_BATTLE_ROUND& out) { out = {}; }
    virtual void WriteRound(const REPLAY_BATTLE_ROUND&) {}
    // The four character slots' round-start values and their maximum.
    virtual int32_t CharaValue(int) { return 0; }
    virtual int32_t CharaValueMax(int) { return 0; }
    virtual void SetCharaValue(int, int32_t) {}
    // Draws from the battle's eleventh generator; seeds generator k (1-11).
    virtual uint32_t DrawEleventhGenerator() { return 0; }
    virtual void SeedGenerator(int, uint32_t) {}
    // Round start: every character's computer inputs and command reader, then the match set-up
    // words.
    virtual void ClearComputerInputs() {}
    virtual void ClearMatchSetup() {}
    // Result command 200 (restart the round) and a round set-up after a seek.
    virtual void RequestRoundRestart() {}
    virtual void RequestRoundSetup() {}
    // Whether a player slot's side has been handed over to a player (playback takeover).
    virtual bool SlotHandedOver(int) { return false; }
    // Whether the playback controls' seek has a store request pending.
    virtual bool SeekStorePending() { return false; }
};

// The input history shown during playback: cleared and activated when the control resets.
class IReplayInputDisplay {
public:
    virtual ~IReplayInputDisplay() = default;
    virtual void Clear() = 0;
    virtual void Reset() = 0;
};

// What the versus screen and battle load scene hands over when it sets a battle up: the stage and
// music numbers and each side's set-up record.
struct REPLAY_MATCH_SETUP {
    struct Side {
        int32_t controller = 0;
        int32_t chara = 0;
        int32_t color = 0;      // colour number
        int32_t selection = 0;  // the second selection byte
        uint32_t colorHigh = 0;  // bits 24-31 of the set-up record's colour word
        std::array<uint32_t, 8> customColor{};  // the side's custom colour definition (colour 42+)
    };
    int32_t stage = 0;
    int32_t music = 0;
    std::array<Side, 2> sides{};
};

class CReplayControl {
public:
    static constexpr int32_t kModeOff = 0, kModeRecording = 1, kModePlayback = 2;
    static constexpr int32_t kRecordingFrameLimit = 108000;

    // Start-up: an empty replay with room for six rounds, recording, the displays at their
    // defaults (the input display object installed beforehand is cleared).
    void Init();
    // Program exit: the input display object is cleared and freed, the replay emptied.
    void Shutdown();
    void Reset();
    void ClearEntries();
    void ResetModes();
    void RememberGuide() { rememberedGuide = guideDisplay; }
    void RememberInputDisplay() { rememberedInputDisplay = inputDisplay; }
    void RestoreDisplays()
    {
        guideDisplay = rememberedGuide;
        inputDisplay = rememberedInputDisplay;
    }
    void DefaultDisplays()
    {
        rememberedInputDisplay = 0;
        rememberedGuide = 1;
    }

    [[nodiscard]] bool IsRecording() const { return mode == kModeRecording; }
    [[nodiscard]] bool IsPlaying() const { return mode == kModePlayback; }
    [[nodiscard]] bool IsActive() const { return mode != kModeOff; }
    [[nodiscard]] bool IsFightRunning() const;
    [[nodiscard]] bool IsReplayBattle() const { return IsPlaying() && IsFightRunning(); }
    [[nodiscard]] bool IsSeekStorePending() const { return IsPlaying() && link_->SeekStorePending(); }

    // Per frame.
    int RecordInput(int slot, uint8_t code);
    int ReadInput(int slot, REPLAY_INPUT_ELEMENT& out);
    void Step();
    // The battle's per-slot hook: records the slot's input word in mode 1, and in mode 2 replaces
    // it by the recorded one. Only while the fight runs.
    void RecordOrPlaySlot(int slot, uint32_t& inputWord);

    // Per round.
    void OnRoundInit();
    void OnRoundStart();
    void ApplyRoundResults();
    int NextBlock();
    // The running round starts again: the current block's round block goes back into the battle
    // (each side's count of round results, its carried information, the character slots' values
    // capped at their maximum and kept at 0 or more). The block's inputs are the caller's.
    void OnRoundRestart();
    bool SeekRound(int delta, bool commit);
    void SkipRound(int delta);
    void RecordMusic(int32_t music);
    // Recording: the replay starts afresh for the match (blocks emptied, header reset), then the
    // match's stage, music and sides go into the header (a custom colour definition only for
    // colour numbers of 42 and above). Playback: the header's stage and music
    // go to the set-up.
    void SyncStageAndSides(REPLAY_MATCH_SETUP& setup);
    // Rules words into the header while recording, out of it in playback.
    void SyncRules(std::array<int32_t, 4>& rules);
    void RecordWinner(int32_t side);

    // The file name of the replay (the default template, or the override file at iniPath), with
    // the header's date stamped from the same clock.
    void MakeFileName(std::string& out, const char* iniPath, const ReplayNameContext& context);
    // Writes the replay in the file form under `folder` (created when missing) with the name made
    // safe and made free; the written game path goes to `writtenPath`. False when nothing was
    // written (the folder or an older file stays as it was).
    bool SaveToFolder(std::string_view folder, const std::string& name, std::string* writtenPath = nullptr);

    // Snapshot form: the control's words, then the replay.
    void SaveSnapshot(bytes::ByteWriter& out) const;
    size_t LoadSnapshot(bytes::ByteReader& in);

    void SetBattleLink(IReplayBattleLink* link);
    IReplayBattleLink& Link() const { return *link_; }
    void SetInputDisplay(std::unique_ptr<IReplayInputDisplay> display) { history_ = std::move(display); }
    IReplayInputDisplay* InputDisplay() const { return history_.get(); }

    int32_t mode = kModeRecording;
    int32_t hold = 0;
    CReplayFile replay;
    int32_t recordingSwitch = 1;
    int32_t reserved = 0;
    int32_t inputDisplay = 0;
    int32_t guideDisplay = 1;
    int32_t rememberedInputDisplay = 0;
    int32_t rememberedGuide = 1;
    // The playback controls' display countdown (set by the playback controls).
    int32_t controlDisplayCountdown = 0;

private:
    void ClearHistory();

    IReplayBattleLink defaultLink_;
    IReplayBattleLink* link_ = &defaultLink_;
    std::unique_ptr<IReplayInputDisplay> history_;
};

CReplayControl& GetReplayControl();
