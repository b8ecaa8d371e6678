// The round set-up rules the scenes apply to the battle before its first frame: the training
// dummy's code, the round time, survival hit points carried between stages, the start-percentage
// normalisation and the fighters' entry state.
#pragma once

#include <array>
#include <cstdint>

class PLAYER_DATA;
struct CJudraData;
class CCharaDataSet;
#include "code/btlfunc/rounds/btllessonmode.h"

// Scales four percentages so that they sum to 100: a sum of 100 is kept, a sum of 0 gives
// {100, 0, 0, 0}; otherwise every non-zero entry is scaled (at least 1) and the last non-zero entry
// takes the rounding difference.
void NormalizePercentages(std::array<int32_t, 4>& values);

// The training dummy's code for the training menu's dummy kind; 0 outside training (battle mode 0
// with play kind 1, or battle mode 3). A code of 200 starts the round with no special gauge.
int32_t TrainingDummyCodeFor(int32_t battleMode, int32_t playKind, int32_t dummyKind);
constexpr int32_t kDummyCodeNoSpecialStart = 200;

// The battle's training dummy code from the training menu's dummy choice: stored as the battle's
// dummy code with its valid word set. Returns the code in training; outside it the code is 0 and
// the answer is 1, or 0 in the lessons (battle modes 4 and 5).
int32_t GetTrainingDummyCode();

// The round time index: 4 (no limit) in training and the lessons, else the rules' time setting
// (-1 when negative, at most 4).
int32_t RoundTimeIndex(int32_t battleMode, int32_t playKind, int32_t timeSetting);

// Survival: the opponent's hit points at the start of a stage for the local side's stage count
// (below 20 kept, 20-39 half the maximum, 40 on the full maximum; never below 0).
int32_t SurvivalOpponentHp(uint32_t stageCount, int32_t hp, int32_t maxHp);
// The local fighter's hit points carried into a later stage: min(carried, maximum), not below 0.
int32_t SurvivalCarriedHp(int32_t carriedHp, int32_t maxHp);
// Survival (battle mode 0, play kind 4) at the start of a round: on the first stage the local
// side's record takes its fighter's hit points and special gauge; on a later stage the fighter
// gets back what the last stage's win carried (the round flow's winner call writes it). The opponent's hit points follow the local side's stage count. Other modes:
// nothing.
void ApplySurvivalHp();

// Adds a battle slow motion that belongs to no object: `frames` at rate 4000 (in 1/10000), clearing
// nothing; a value of 0 adds none.
void AddUnownedSlowMotion(uint16_t frames);

// A fighter's entry state: what a fighter keeps when it is reset for a round or set up for a
// match. The fighter's reset clears all of it; restoring puts it back on a fresh fighter.
struct CHARA_ENTRY_STATE {
    PLAYER_DATA* player = nullptr;
    const CJudraData* data = nullptr;  // its character's data set: patterns, frames and hit boxes
    uint8_t playerByte = 0;            // its match slot: the owner and data-owner bytes
    uint8_t numberByte = 0;            // the character number as read (not written back)
    uint8_t side = 0;
    uint8_t direction = 0;             // 1 when facing right (the inverse of the facing byte)
    uint8_t colour = 0;
    uint8_t control = 0;               // 1: the computer drives the fighter
    int32_t hp = 0;                    // its full hit points, from its character definition
    int32_t gauge = 0;                 // its special gauge's value
    uint8_t drawByte = 0;              // its draw type
};
// Reads the record from its fighter: the hit points are the sum of the definition's parts (not
// below 0; the default without a definition).
void CaptureCharaEntryState(CHARA_ENTRY_STATE& record);
// With a fighter in the record: the fighter's reset, then everything of the record written back,
// draw priority 128, draw scale 1.0, the special gauge set through its add operation, the fighter
// linked to itself and marked in use.
void RestoreCharaEntryState(const CHARA_ENTRY_STATE& record);
// The same with an empty gauge and the data set of the record's match slot.
void RestoreCharaEntryStateDefault(const CHARA_ENTRY_STATE& record);
// Marks the fighter in use with the data set of match slot `entry`; 1.
int32_t SetCharaDataSet(PLAYER_DATA& player, int32_t entry);
// Every fighter in use comes back fresh with its entry state for the next round; of a side's two
// members (slots 0-3) the one not in play starts waiting.
void RestoreFightersForRound();

// The common effect data set: "./data/effect.txt" (a data-set description like a character's),
// loaded at the first match and kept for the whole run (effects may still refer to it). On success
// the system object plays it; a missing or broken file leaves common effects out. Always 1.
int32_t LoadCommonEffectData();
// The loaded common effect data set; null before it loaded.
CCharaDataSet* GetCommonEffectDataSet();

// Every fighter slot's sound-effect list removed, with the play records and the sounds it loaded.
void ClearPlayerSoundLists();
// Per side: the round record cleared, the member order 0, 1, 2 with its three flags set, the first
// member in play; a side that plays a tag character fights as a team of its slots side and
// side + 2, any other side alone.
void ResetMatchPlayerInfo();
// A new battle's start words: both sides' member set-up afresh (ResetMatchPlayerInfo) and the
// credit overlay's side lines (ResetCreditOrSides).
void ResetBattleStartWords();

// The selected stage's fog word (the default stage's when none is selected).
int32_t GetStageFogValue();
// Match slot `index`'s data set; null outside the slots.
CCharaDataSet* GetCharaDataSet(int32_t index);
// The battle camera takes back the matrices it saved last and empties its save stack; 1.
int32_t RestoreBattleCameraState();
