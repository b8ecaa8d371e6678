/*
 * Prepares the fighters and battle-wide values that a match or round starts from. Fighter state
 * travels through CHARA_ENTRY_STATE: it is captured from a PLAYER_DATA, the fighter is reset, and
 * the record is written back. Character data comes from the match slots, whose index is the
 * fighter's owner slot. Side records from GetPcInfo hold the member in play and the survival
 * carry-over between stages, so ResetMatchPlayerInfo has to set the member words before
 * RestoreFightersForRound reads them. The small rule functions take plain values and leave the
 * battle world alone; their callers fetch and store the state.
 */
#include "code/sceneproc/battle/battlesetup.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "code/btlfunc/objects/battleplayerse.h"
#include "code/btlbg/stagelist.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btltagswitch.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/charadataset.h"
#include "code/savedata/trainingsetting.h"
#include "code/sceneproc/battle/matchslots.h"

// Scales the four weights in place to a sum of 100. Truncation can leave the total short, so the
// last non-zero entry takes the difference: {1, 1, 1, 0} scales to 33 each, total 99, and becomes
// {33, 33, 34, 0}. If the sum is 0, the first entry gets the whole 100.
void NormalizePercentages(std::array<int32_t, 4>& values)
{
    int32_t sum = 0;
    for (int32_t v : values) sum += v;
    if (sum == 100) return;
    if (sum == 0) {
        values[0] = 100;
        return;
    }
    const float scale = 100.0f / float(sum);
    int32_t total = 0, last = -1;
    for (int i = 0; i < 4; ++i) {
        if (values[size_t(i)] == 0) continue;
        // The floor of 1 keeps a small non-zero weight from truncating to 0 and dropping out.
        values[size_t(i)] = std::max(int32_t(float(values[size_t(i)]) * scale), 1);
        total += values[size_t(i)];
        last = i;
    }
    if (last >= 0) values[size_t(last)] += 100 - total;
}

// Returns 0 when the mode and play kind have no dummy control. Where they do, kinds without a
// case, such as 0, 8 or 9, give 1.
int32_t TrainingDummyCodeFor(int32_t battleMode, int32_t playKind, int32_t dummyKind)
{
    if (!((battleMode == 0 && playKind == 1) || battleMode == 3)) return 0;
    switch (dummyKind) {
    case 1: return 11;
    case 2: return 10;
    case 3: return 21;
    case 4: return 20;
    case 5: return 2;
    case 6: return 30;
    case 7: return 130;
    case 10: return kDummyCodeNoSpecialStart;
    default: return 1;
    }
}

// The stored code and the returned one can differ: outside dummy-control modes DummyCode holds 0,
// while the caller gets 1, or 0 in a tutorial or skill training.
int32_t GetTrainingDummyCode()
{
    CBattleWorld& w = Battle();
    const int32_t mode = w.status.battleMode;
    const int32_t kind = GetTrainingSetting().words[TRAINING_SETTING::kDummyControl];
    w.g.DummyCode = TrainingDummyCodeFor(mode, w.status.playKind, kind);
    w.g.DummyCodeValid = 1;
    if (w.g.DummyCode != 0) return w.g.DummyCode;
    return IsTutorialOrSkillTraining() ? 0 : 1;
}

// Modes in the first test get index 4 whatever the setting. Otherwise a negative setting gives -1
// and large ones are capped, so 7 becomes 4.
int32_t RoundTimeIndex(int32_t battleMode, int32_t playKind, int32_t timeSetting)
{
    if ((battleMode == 0 && playKind == 1) || battleMode == 3 || IsLessonBattleMode(battleMode)) return 4;
    if (timeSetting < 0) return -1;
    return std::min(timeSetting, 4);
}

// From stage count 20 on, the opponent's present health is ignored. With a maximum of 10000, count
// 19 keeps hp, 20 gives 5000 and 40 gives 10000.
int32_t SurvivalOpponentHp(uint32_t stageCount, int32_t hp, int32_t maxHp)
{
    if (stageCount >= 40) return std::max(maxHp, 0);
    if (stageCount >= 20) return std::max(maxHp >> 1, 0);
    return hp;
}

int32_t SurvivalCarriedHp(int32_t carriedHp, int32_t maxHp) { return std::max(std::min(carriedHp, maxHp), 0); }

// Acts only in battle mode 0 with play kind 4. The local side's win count serves as the stage
// count for both fighters.
void ApplySurvivalHp()
{
    CBattleWorld& w = Battle();
    if (w.status.battleMode != 0 || w.status.playKind != 4) return;
    const int32_t local = w.status.localSide & 1;
    BATTLE_PC_INFO& info = GetPcInfo(local);
    const uint32_t stages = uint32_t(info.survivalWins);
    // Each side's first fighter is the one in the side's slot.
    PLAYER_DATA& own = w.Player(local);
    if (own.inUse) {
        // The record carries the special gauge and the health the last stage's win left.
        if (stages != 0) {
            // The inner max keeps the upper bound from falling below 0, since std::clamp requires
            // ordered bounds.
            own.gauge.value = own.gauge.prevValue = std::clamp(info.survivalWord1, 0, std::max(own.gauge.max, 0));
            own.health = SurvivalCarriedHp(info.survivalWord2, GetMaxHp(own));
        } else {
            // With no wins yet there is nothing to carry, so the record is seeded from the
            // fighter's starting values.
            info.survivalWord1 = own.gauge.value;
            info.survivalWord2 = own.health;
        }
    }
    PLAYER_DATA& other = w.Player(local ^ 1);
    if (other.inUse) other.health = SurvivalOpponentHp(stages, other.health, GetMaxHp(other));
}

// Owner -1 ties the slowdown to no fighter; a length of 0 adds no entry.
void AddUnownedSlowMotion(uint16_t frames)
{
    if (frames == 0) return;
    SLOW_MOTION_ENTRY entry;
    entry.owner = -1;
    entry.time = frames;
    entry.power = 4000;
    Battle().slowMotion.Add(entry, 0);
}

// The caller sets record.player first; with a null player the record stays as it was.
void CaptureCharaEntryState(CHARA_ENTRY_STATE& record)
{
    PLAYER_DATA* p = record.player;
    if (p == nullptr) return;
    record.data = p->player.data;
    record.playerByte = p->ownerSlot;
    record.numberByte = p->charaNumber;
    record.side = p->side;
    record.direction = p->facing != 0 ? 0 : 1;
    record.colour = p->selectedColour;
    record.control = p->controlByte;
    // Stores maximum health, not current health, so a restored fighter starts with full health.
    record.hp = std::max(GetMaxHp(*p), 0);
    record.gauge = p->gauge.value;
    record.drawByte = p->drawType;
}

namespace {

// Rebuilds the fighter from the record after a full reset. The data and gauge are parameters so
// that both public restores can share these steps.
void RestoreEntry(const CHARA_ENTRY_STATE& record, const CJudraData* data, int32_t gauge)
{
    PLAYER_DATA* p = record.player;
    if (p == nullptr) return;
    // The reset takes the gauge's maximum and rates from the definition while the fighter is
    // still linked to itself.
    p->ResetState(kObjClassFighter);
    p->player.data = data;
    p->patternTable = p->player.data;
    p->ownerSlot = p->dataOwner = record.playerByte;
    p->drawPriority = 128;
    p->drawType = record.drawByte;
    p->side = record.side;
    // Undoes the inversion made at capture: facing 1 is recorded as direction 0 and comes back as
    // 1.
    p->facing = record.direction != 0 ? 0 : 1;
    p->selectedColour = record.colour;
    p->controlByte = record.control;
    p->health = p->recoverableHealth = record.hp;
    // Add takes a magnitude and a separate sign flag, so -300 is passed as 300 with flag 1.
    if (gauge != 0) p->gauge.Add(std::abs(gauge), gauge < 0 ? 1 : 0, false);
    p->playerLink = p->id;
    p->scaleX = p->scaleY = 1.0f;
    p->inUse = 1;
}

}  // namespace

void RestoreCharaEntryState(const CHARA_ENTRY_STATE& record) { RestoreEntry(record, record.data, record.gauge); }

// Takes the data from the owner's match slot instead of the record, and gauge 0 skips the gauge
// step.
void RestoreCharaEntryStateDefault(const CHARA_ENTRY_STATE& record)
{
    RestoreEntry(record, GetMatchSlot(record.playerByte).set.data, 0);
}

int32_t SetCharaDataSet(PLAYER_DATA& player, int32_t entry)
{
    player.inUse = 1;
    const CJudraData* data = GetMatchSlot(entry).set.data;
    player.player.data = data;
    player.patternTable = data;
    return 1;
}

// Unused slots are skipped. With member word 4 at 0, slots 0 and 1 play while 2 and 3 wait; slots
// from 4 up never get the waiting flag here.
void RestoreFightersForRound()
{
    CBattleWorld& w = Battle();
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (!p.inUse) continue;
        p.inUse = 0;
        CHARA_ENTRY_STATE record;
        record.player = &p;
        CaptureCharaEntryState(record);
        RestoreCharaEntryState(record);
        // A side's members are slots 0-3 (the first members, then the second ones): the member
        // that is not the side's member in play waits.
        if (slot < 4 && slot / 2 != GetPcInfo(p.side & 1).memberConfig[4]) p.playerFlags |= kPlayerWaiting;
    }
}

namespace {
// The common effect data set and whether it loaded. The set is kept for the whole run and never
// destroyed: at exit the shared data cache may already be gone.
CCharaDataSet& g_commonEffectSet = *new CCharaDataSet;
// Set only once the data pointer is known to be non-null; GetCommonEffectDataSet relies on this.
bool g_commonEffectLoaded = false;
constexpr const char* kCommonEffectDataPath = "./data/effect.txt";
}  // namespace

// Reads the file until one load succeeds; later calls only hand the kept data over again. The
// result is 1 even when loading fails, so callers cannot detect failure from it.
int32_t LoadCommonEffectData()
{
    if (!g_commonEffectLoaded) {
        if (!g_commonEffectSet.LoadData(kCommonEffectDataPath, false) || g_commonEffectSet.data == nullptr) {
            // The failed entry leaves the shared cache, so that a later match reads the file again.
            g_commonEffectSet.Release();
            Battle().Services().core->WriteBattleLogLine(std::string("common effect data did not load: ") +
                                                             kCommonEffectDataPath, false);
            return 1;
        }
        g_commonEffectLoaded = true;
    }
    SetCommonEffectData(g_commonEffectSet.data);
    return 1;
}

CCharaDataSet* GetCommonEffectDataSet() { return g_commonEffectLoaded ? &g_commonEffectSet : nullptr; }

void ClearPlayerSoundLists()
{
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) PlayerSE_RemoveList(slot);
}

void ResetMatchPlayerInfo()
{
    for (int32_t side = 0; side < 2; ++side) {
        BATTLE_PC_INFO& info = GetPcInfo(side);
        info.ClearRound();
        // Member order words 1-3, the member in play (word 4), the three member flags (words 6-8).
        info.memberConfig[1] = 0;
        info.memberConfig[2] = 1;
        info.memberConfig[3] = 2;
        info.memberConfig[4] = 0;
        info.memberConfig[6] = info.memberConfig[7] = info.memberConfig[8] = 1;
        const BTL_CHARA_ENTRY* entry = info.chara >= 0 ? GetBtlCharaTable().GetLiving(uint32_t(info.chara)) : nullptr;
        SIDE_TEAM_INFO& team = SideTeamInfo(side);
        // Cleared before the tag test, so a side without a tag character keeps no team from an
        // earlier match.
        team = SIDE_TEAM_INFO{};
        if (entry != nullptr && entry->tag == 1) {
            team.teamMode = 1;
            // Side 0 gets slots 0 and 2, side 1 gets 1 and 3, the layout RestoreFightersForRound
            // expects.
            team.memberSlots = {side, side + 2};
        }
    }
}

void ResetBattleStartWords()
{
    ResetMatchPlayerInfo();
    ResetCreditOrSides();
}

int32_t GetStageFogValue()
{
    const STAGE_LIST_ENTRY* entry = GetCurrentStageEntry();
    return entry != nullptr ? entry->isFog : 0;
}

// An index outside the match slots gives null, so callers must check the result.
CCharaDataSet* GetCharaDataSet(int32_t index) { return index >= 0 && index < kMatchSlots ? &GetMatchSlot(index).set : nullptr; }

int32_t RestoreBattleCameraState()
{
    GetBattleCamera().PopProjectionShift();
    return 1;
}
