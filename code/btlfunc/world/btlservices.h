// What the battle engine asks of its neighbours, one interface per neighbour: the core (log and
// end-of-frame work), the scene framework, sound, the HUD, the stage, the battle sequencer, replays,
// lessons, and the online layers; the hit application's neighbours have their interface beside
// the hit application. Every operation has its least working form here: nothing
// happens, queries answer "no". A real neighbour, or a test's recording fake, replaces the one
// object it provides (BATTLE_SERVICES).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class CHARA_DATA;
class IHitApplicationServices;
struct ROUND_BOOKING;
struct LAST_MATCH_RECORD;
struct RANK_PANEL_SIDE;

// The play-time record kind a finished versus match books.
constexpr int32_t kPlayTimeRecordVersusMatch = 1;

class IBattleCoreServices {
public:
    virtual ~IBattleCoreServices() = default;
    virtual void WriteBattleLogLine(std::string_view, bool) {}
    virtual void EndOfFrameWork() {}  // reset draw list, temp allocations, texture cache, effect tags
    // The debug trace of a broken loop guard (prints nothing in release builds).
    virtual void RecoverFromLoopTrace(const CHARA_DATA&, std::string_view) {}
    virtual void StepDeferredAchievements(bool, bool) {}
    // The battle's release: deferred achievements still counting down are carried out now.
    virtual void FlushDeferredAchievements() {}
    // A decided round's records (statistics, match results) for the saved and online records.
    virtual void BookRoundResult(const ROUND_BOOKING&) {}
    // The saved records a decided match books: the versus ranking (winner and loser character, a
    // margin of 1-10) or a draw, a side's last-match record, a side's player record saved, the
    // versus-win play bonus of a side's record, and a play-time record of the kind given.
    virtual void BookVersusRanking(int32_t /*winnerChara*/, int32_t /*loserChara*/, int32_t /*margin*/) {}
    virtual void BookVersusDraw(int32_t /*chara0*/, int32_t /*chara1*/) {}
    virtual void WriteLastMatchRecord(int32_t /*side*/, const LAST_MATCH_RECORD&) {}
    virtual void SavePlayerRecord(int32_t /*side*/) {}
    virtual void AddVersusWinPlayBonus(int32_t /*side*/) {}
    virtual void AddPlayTimeRecord(int32_t /*kind*/) {}
};

class IBattleSceneServices {
public:
    virtual ~IBattleSceneServices() = default;
    virtual void InitBattleRound() {}
    virtual bool CheckSceneInterrupt() { return false; }
    virtual void LeaveSceneForInterrupt() {}
    virtual bool NextSceneDiffers() { return false; }
    // The state of the story talk played over the battle (0 none; 2 lights the fighters as a
    // cut-in does; 1 makes the move scripts ask whether the talk belongs to this battle).
    virtual int TalkState() { return 0; }
    // Whether a talk belongs to the battle now being fought (the story's talk flag); the move
    // scripts ask it only in single play with play kind 0.
    virtual bool BattleTalkApplies() { return false; }
    // A full battle release: the resources the next match's load makes anew.
    virtual void ReleaseBattleResources() {}
    virtual void AfterBattleRelease(int) {}
    // The scene's records a battle image keeps, so that a rollback or a replay jump restores
    // them: the screen fade, then the scene entry parameter, in their saved forms
    // (kSceneImageRecordBytes). Each returns the bytes written or read, 0 when they do not fit.
    static constexpr size_t kSceneImageRecordBytes = 22 + 4;
    // Without a scene the image holds zeros there and a load leaves the records.
    virtual size_t SaveSceneImageRecords(std::span<uint8_t> out)
    {
        if (out.size() < kSceneImageRecordBytes) return 0;
        for (size_t i = 0; i < kSceneImageRecordBytes; ++i) out[i] = 0;
        return kSceneImageRecordBytes;
    }
    virtual size_t LoadSceneImageRecords(std::span<const uint8_t> in)
    {
        return in.size() < kSceneImageRecordBytes ? 0 : kSceneImageRecordBytes;
    }
};

class IBattleSoundServices {
public:
    virtual ~IBattleSoundServices() = default;
    virtual void StopAllSoundEffects() {}
    virtual void StopMusic() {}
    // The music now playing (-1: none) and the music the battle asked for.
    virtual int32_t PlayingMusicNumber() { return -1; }
    virtual int32_t BattleMusicNumber() { return -1; }
    // Plays an element of a sound-effect list ("normal_se" or a player's list, named by its
    // player index).
    virtual void PlayListSound(std::string_view /*list*/, int32_t /*element*/) {}
    // The music stream at the music volume setting (true) or silent.
    virtual void SetMusicStreamVolume(bool /*full*/) {}
};

class IBattleHudServices {
public:
    virtual ~IBattleHudServices() = default;
    virtual void DrawDemoLogo() {}
    virtual void DrawMatchOverlays() {}
    virtual void FinalOverlays() {}
    virtual bool IsCutInActive() { return false; }
    virtual void ResetCutIn() {}
    // The round-end calls: the finish call (kind, finisher id), the winner call (its record is
    // set on the decided frame, the call started later) and their done flags; the new win marks;
    // the round flow's full-screen fade rectangle (ARGB).
    virtual void StartFinishCall(int32_t /*kind*/, int32_t /*finisherId*/) {}
    virtual bool FinishCallDone() { return true; }
    // The finish call counts as done without being played (the hidden stage's finish, a mission end).
    virtual void MarkFinishCallDone() {}
    // From the round flow frame while a decided challenger match ends: each side's shown points
    // count up to its points from `endFrames` 150 to 270.
    virtual void RampShownPoints(int32_t /*endFrames*/) {}
    virtual void SetWinnerCall(int32_t /*kind*/, int32_t /*side*/, int32_t /*chara*/, int32_t /*perfect*/) {}
    virtual void StartWinnerCall() {}
    virtual bool WinnerCallDone() { return true; }
    virtual void ShowNewWinMarks(bool /*animate*/) {}
    virtual void DrawScreenFade(uint32_t /*argb*/) {}
    // One side of the rank-match result panel: name, point line, change, rank icon and plate.
    virtual void DrawRankPanelSide(const RANK_PANEL_SIDE&) {}
};

class IBattleStageServices {
public:
    virtual ~IBattleStageServices() = default;
    virtual void StageFrame() {}
    virtual void DrawStage() {}
};

class IBattleSequencerServices {
public:
    virtual ~IBattleSequencerServices() = default;
    virtual void SequencerStep(bool, bool) {}
    virtual void BattleEndDispatch() {}
    // Set while the battle is a challenger match (a versus battle that interrupted a single play).
    virtual bool IsChallengerMatch() { return false; }
    // The single-play result's record step for a side: 0 score attack, 1 time attack, 2 survival.
    virtual void RecordSingleModeResult(int32_t /*side*/, int32_t /*kind*/) {}
};

class IBattleReplayServices {
public:
    virtual ~IBattleReplayServices() = default;
    // The replay control's mode (2 while a replay plays back).
    virtual int32_t ReplayMode() { return 0; }
};

// The lesson manager of lesson battles (modes 4 and 5): its frame and overlay, the recorded input
// it may give a fighter, the hits and guards it judges and its part of the round set-up.
// The mission runtime's sample state: the sample word and the two sample flags.
struct MISSION_SAMPLE_STATE {
    int32_t word = 0;
    int32_t first = 0, second = 0;
};

// The lesson's time limit and the frames the lesson has run against it (the HUD's lesson clock).
struct LESSON_TIMER {
    int32_t limit = 0;
    int32_t elapsed = 0;
};

class IBattleLessonServices {
public:
    virtual ~IBattleLessonServices() = default;
    virtual void LessonStep(bool /*logic*/, bool /*draw*/) {}
    // True when a recording gives the fighter's direction and buttons this frame.
    virtual bool LessonInput(CHARA_DATA&, int& /*direction*/, uint32_t& /*buttons*/) { return false; }
    virtual void LessonHit(CHARA_DATA& /*attacker*/, CHARA_DATA& /*defender*/, bool /*guarded*/) {}
    virtual void LessonRoundStart() {}
    // Puts the fighters where the current lesson starts them; the round opening calls it after it
    // has placed them at their sides again.
    virtual void LessonPlaceFighters() {}
    virtual MISSION_SAMPLE_STATE MissionSample() { return {}; }
    // True on the frames a slowed lesson holds the fight (asked once per logic frame).
    virtual bool LessonSlowFrame() { return false; }
    // After a won round: the current lesson's closing talk starts; false without a lesson item.
    virtual bool StartLessonEndTalk() { return false; }
    virtual bool LessonTalkDone() { return true; }
    // After the closing talk: true once, for the clear that completes the course chosen in the
    // lesson menu; the course is then marked as shown complete.
    virtual bool LessonCourseCleared() { return false; }
    // Opens the course's completion message for the side (-1: nobody answers); false when the
    // course has no message.
    virtual bool OpenLessonClearMessage(int32_t /*side*/) { return false; }
    // True while the completion message is still open.
    virtual bool LessonClearMessageOpen() { return false; }
    // The round opening's lesson talk: the current lesson's opening talk starts from its first
    // page, or is marked done at once when the lesson manager passes it by; false without a
    // lesson item.
    virtual bool StartLessonIntroTalk() { return false; }
    // 1 when the opening talk was played, 0 when the lesson had none to play, -1 without a lesson
    // item.
    virtual int32_t LessonIntroTalk() { return -1; }
    // The opening talk is over: the lesson runs once the fight call has ended.
    virtual void EndLessonIntroTalk() {}
    virtual LESSON_TIMER LessonTimer() { return {}; }
};

class IBattleOnlineServices {
public:
    virtual ~IBattleOnlineServices() = default;
    virtual int32_t ComputeNetworkStopPending() { return 0; }
    virtual void ResetRttProbeRing() {}
    // The match layer's battle counter, raised by 1 each time (network battles seed with it).
    virtual int32_t TakeNetworkBattleCounter() { return 0; }
    virtual void SpectatorStep(bool, bool) {}
    virtual void OnlineMenusStep() {}
    virtual bool IsNetworkBattle() { return false; }
    // The match layer's first (0) and second (1) side numbers; -1 outside an online match.
    virtual int32_t MatchSideNumber(int /*which*/) { return -1; }
    virtual int32_t LocalNetworkPlayer() { return -1; }
    virtual void StepPingDisplay() {}
    virtual bool HasRollbackSession() { return false; }
    // The last logic frame both peers confirmed (every frame outside a rollback session).
    virtual uint32_t ConfirmedLogicFrame() { return UINT32_MAX; }
    // True while the rollback session runs a frame again after loading an earlier one.
    virtual bool IsResimulatedFrame() { return false; }
    // The battle has left: the session may still be polled, but no battle frame runs again.
    virtual void StopRollbackSimulation() {}
    virtual void RollbackIdle() {}  // the session's idle poll, with deferred sound play around it
    virtual int32_t RollbackFrameStep() { return 0; }
    virtual int32_t LobbyKind() { return 0; }  // 1 rank match, 2 player match
    // Each round of a player match: the room's extra menu draws over the battle (layers 1106 and
    // 1116) and its button opens the main menu.
    virtual void RaiseRoomExtraMenu() {}
    virtual int32_t MatchRole() { return 0; }
    virtual bool NetworkErrorPending() { return false; }
    virtual void SetNetworkError(int32_t) {}
    virtual void EndOnlineSession() {}
    // The decided match for the online records: the winner (0, 1, -1 none) and both sides'
    // characters.
    virtual void ReportMatchResult(int32_t /*winner*/, int32_t /*chara0*/, int32_t /*chara1*/) {}
    // The online series' quit watch for this logic frame (the local start button held).
    virtual void StepSeriesQuitWatch() {}
};

// The scene layer's parts of every battle frame: the system frame (pause requests and the pause
// menu, before every logic frame) and each object's visual step (its extras advanced and its
// sprite queued), asked on the frames that draw.
class IBattleSystemFrameServices {
public:
    virtual ~IBattleSystemFrameServices() = default;
    virtual void BattleSystemFrame() {}
    virtual void VisualStep(bool, bool, CHARA_DATA&) {}
};

// One object per neighbour; a null pointer is never stored (the battle falls back to its least
// forms).
struct BATTLE_SERVICES {
    IBattleCoreServices* core = nullptr;
    IBattleSceneServices* scene = nullptr;
    IBattleSoundServices* sound = nullptr;
    IBattleHudServices* hud = nullptr;
    IBattleStageServices* stage = nullptr;
    IBattleSequencerServices* sequencer = nullptr;
    IBattleReplayServices* replay = nullptr;
    IBattleLessonServices* lesson = nullptr;
    IBattleOnlineServices* online = nullptr;
    IBattleSystemFrameServices* systemFrame = nullptr;
    // The hit application's neighbours (code/btlfunc/hits/btlhitapply.h).
    IHitApplicationServices* hits = nullptr;
};

// What the battle reads of the scene framework and the play records above it outside a battle
// world's services: the current scene id (the match-wait panel), the demo-battle request (the
// rules' set-up) and the statistics counter (the move scripts). Each owner installs its hook with
// the record it reads; a hook not installed reads 0 (false) or does nothing, which is what those
// records hold before their owner exists. The training menu (in the scene layer) tells the
// training mode whether it is still undecided.
// One damage the battle dealt, as the ranked online statistics see it.
struct OnlineDamageEvent {
    int32_t side = 0;         // the dealing object's side
    bool inCombo = false;     // the damage is part of a combo
    bool comboOpen = false;   // the object is in a combo whose record is not finished
    bool comboRunning = false;
    int32_t comboHits = 0;
    int32_t comboDamage = 0;
};

struct BATTLE_SCENE_HOOKS {
    int32_t (*sceneId)() = nullptr;
    bool (*demoBattleRequested)() = nullptr;
    void (*addAchievementStat)(int32_t index) = nullptr;
    void (*onlineDamage)(const OnlineDamageEvent& event, int32_t damage) = nullptr;
    bool (*trainingMenuUndecided)() = nullptr;
};
BATTLE_SCENE_HOOKS& GetBattleSceneHooks();
[[nodiscard]] int32_t BattleSceneId();
[[nodiscard]] bool IsDemoBattleRequested();
void CountBattleAchievementStat(int32_t index);
// Every damage a hit deals, for the statistics of a ranked online match.
void ReportOnlineDamage(const OnlineDamageEvent& event, int32_t damage);
[[nodiscard]] bool IsTrainingMenuUndecided();
