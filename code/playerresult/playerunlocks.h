// Achievements, the battle-start counters and the colour unlocks of the system record.
#pragma once

#include <cstdint>

// Unlocks an achievement (0-26): at once through the storefront, or, in a battle that can roll
// back, through the deferred queue so that it only fires for a confirmed frame. Marks it done.
void UnlockAchievement(int32_t id);
// The storefront unlock and the done mark, with no deferral (what a fired queue entry does).
void UnlockAchievementNow(int32_t id);
[[nodiscard]] bool IsAchievementDone(int32_t id);
void ResetAchievementTable();

// The battle layer's deferral: whether an unlock must wait (the battle scene with rollback
// possible) and how to queue it. Without it every unlock goes out at once.
struct AchievementDeferral {
    bool (*deferring)() = nullptr;
    void (*queue)(int32_t id) = nullptr;
};
void SetAchievementDeferral(const AchievementDeferral& deferral);
// Whether an unlock must wait now, and the wait itself (false when no deferral is installed).
[[nodiscard]] bool IsAchievementDeferring();
bool QueueDeferredAchievement(int32_t id);

// What the battle-start check reads of the game's state (installed by the front end).
struct BattleStartState {
    bool demoBattle = false;
    bool replayPlayback = false;
    bool onlineProfileMode = false;
    int32_t localSide = -1;
    int32_t remoteSide = -1;
    int32_t onlineMatchKind = 0;  // 1 rank match, 2 room match
    int32_t rankSubMode = 0;
    bool noSave = false;
    bool versusPlay = false;  // play type versus player or versus CPU
    int32_t selectSideByte = 0;  // the character select's side byte (0 when the first side plays)
    bool singleArcadeOrTimeAttack = false;
    bool scoreAttackOrSurvival = false;
    bool networkSettingsApplied = false;
    bool trainingBattle = false;
    bool tutorialOrSkillTraining = false;
};
void SetBattleStartStateSource(BattleStartState (*source)());
// The two battle-start counters (A: characters 3, 5, 6, 9; B: the others), saturating at 255;
// they live in the settings data, which installs where they are kept.
void SetBattleStartCounterStore(uint8_t* (*counters)());
// Called by the character select (caller kind 0) and the versus screen (1) for each side.
void CheckBattleStartAchievements(int32_t side, int32_t chara, int32_t callerKind);

// The colour unlock mask of character 0..27 in the system record (bit n - 10 for colour n).
[[nodiscard]] uint32_t GetCharaColorMask(int32_t row);
void SetCharaColorMaskBit(int32_t row, int32_t bit);

// The system record's check word sealed for the save image.
void CalcLocalPlayerCheckWord();
