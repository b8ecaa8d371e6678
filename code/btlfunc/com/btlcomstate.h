// The computer controller (btlcom.h) as the battle holds it: its data readers, the status block its
// scripts read, and the controller of a fighter slot.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "code/btlfunc/com/btlcomdata.h"

class CHARA_DATA;
class CBtlCom;

// The status block that com scripts read (the script class BCom.UpdateSt).
struct CComUpdateSt {
    CHARA_DATA* character = nullptr;
    int16_t level = 0, skill = 0, move = 0, skillTime = 0, moveTime = 0;
    int32_t enemyLenX = 0, enemyLenY = 0;
    int16_t spxPercent = 0, hpPercent = 0, posState = 0, state = 0, enemyPosState = 0, enemyState = 0,
            projectileTime = 0;
    int32_t comJumpLen = 0;
    int16_t muteki1 = 0, muteki2 = 0;

    // The block of a reader with nothing refreshed: all 0 except hpPercent 100. A block a script
    // constructs holds zeros.
    static CComUpdateSt Default();

    // The block's 48 bytes in their fixed layout (little-endian; the character slot number, -1 for
    // none, in place of the reference).
    static constexpr size_t kImageSize = 48;
    void Save(std::span<uint8_t, kImageSize> out) const;
    void Load(std::span<const uint8_t, kImageSize> in);

    // Script methods.
    int32_t GetLevel() const { return level; }
    int32_t GetSkill() const { return skill; }
    int32_t GetMove() const { return move; }
    int32_t GetSkillTime() const { return skillTime; }
    int32_t GetMoveTime() const { return moveTime; }
    int32_t GetELenX() const { return enemyLenX; }
    int32_t GetELenY() const { return enemyLenY; }
    int32_t GetHPP() const { return hpPercent; }
    int32_t GetSPX() const { return spxPercent; }
    int32_t IsPMoveable() const { return state & 1; }
    int32_t IsPBound() const { return (state & 8) ? 2 : (state & 6) ? 1 : 0; }
    int32_t CheckPosState(int32_t mask) const { return (mask & uint16_t(posState)) ? 1 : 0; }
    int32_t CheckPosState_Enemy(int32_t mask) const { return (mask & uint16_t(enemyPosState)) ? 1 : 0; }
    int32_t CheckPState(int32_t mask) const { return (mask & uint16_t(state)) ? 1 : 0; }
    int32_t CheckEState(int32_t mask) const { return (mask & uint16_t(enemyState)) ? 1 : 0; }
    int32_t GetTobiTime() const { return projectileTime; }
    int32_t GetComJumpLen() const { return comJumpLen; }
    int32_t GetPlayerMuteki(int32_t kind) const { return kind == 1 ? muteki2 : muteki1; }
};

// State bits of the status block.
namespace comstate {
constexpr int16_t MoveAble = 1, Guard = 2, Damage = 4, Grapped = 8, Chance = 128, Attack = 256, HitStop = 512;
}

// hitEvents bits.
constexpr int32_t kComHitGuarded = 1, kComHitDamaged = 2, kComObjGuarded = 16, kComObjDamaged = 32;

class CBtlComDat_SkillStatus {
public:
    struct Entry {
        int32_t index = 0, weight = 0, lotWait = 0;
        CBtlComDat_Skill* skill = nullptr;
    };
    virtual ~CBtlComDat_SkillStatus() = default;
    std::vector<Entry> entries;
};

class CBtlComDat_Reader {
public:
    explicit CBtlComDat_Reader(CBtlCom* owner) : owner(owner) {}
    virtual ~CBtlComDat_Reader() = default;

    void SetSkillSet(CBtlComDat_SkillSet* set);
    void Reset();
    int Decide();
    void RefreshStatus();
    int WantsGuard(CHARA_DATA& character) const;
    void RerollReactions();
    void ApplyTrainingDummy();
    void ApplyTutorialDummy();
    void HandleWakeUp();
    // The throw-escape countdown of the decision.
    void StepThrowEscape();

    // The snapshot record: 175 bytes and 12 per skill status entry.
    [[nodiscard]] size_t StateSize() const { return 175 + 12 * (skillStatus ? skillStatus->entries.size() : 0); }
    size_t SaveState(std::span<uint8_t> out) const;
    // 0 (nothing changed) for a short block.
    size_t LoadState(std::span<const uint8_t> in);

    // Used by the script functions.
    [[nodiscard]] CBtlComDat_Skill* CurrentSkill() const;
    [[nodiscard]] CBtlComDat_Move* CurrentMove() const;

    CBtlCom* owner;
    CBtlComDat_SkillSet* skillSet = nullptr;
    std::unique_ptr<CBtlComDat_SkillStatus> skillStatus;
    CComUpdateSt status;
    int32_t level = 4, tutorialMode = 0, stageCount = -1;
    int32_t skillTime = 0, moveTime = 0, skillIndex = 0, moveIndex = 0, moveWait = 0;
    int32_t spSkill = -1, stick = 0, buttons = 0;
    int32_t nextSkill = -1, nextMove = 0;
    int32_t endSkill = 1;
    int32_t guardRequest = 1, guardFails = 0, guardDecision = 0, rerollRequest = 1;
    // Reactions.
    int32_t airRecoveryChoice = 0, airRecoveryTimer = 0, spareChoice = 0, groundRecoveryChoice = 0,
            wakeUpChoice = 0, wakeUpTimer = 0, reactionState = 0, reactionCounter = 0,
            guardReactionState = 0, guardReactionCounter = 0, heldFrames = 0, throwEscapeTimer = 0;
    int32_t hitEvents = 0, reversalId = 0;
    int32_t recoveryWindow = 0;
    int32_t active = 0;

private:
    int Transition();
    void EvaluateMove(const CBtlComDat_Move& m);
    void StartMove(const CBtlComDat_Move& m);
    void RestartIdle(bool clearWindow);
    int DrawSkill(bool interrupt);
    int AcceptDrawnSkill(int i);
    void SetLotWait(int i);
    void GuardRoll();
    void StepRecoveryTimers();
};

// The training dummy settings, refreshed by the engine every frame (all 0 outside training).
struct COM_DUMMY_SETTINGS {
    int32_t enabled = 0, stance = 0, unused = 0, guardKind = 0, guardTiming = 0, guardWiden = 0, zero = 0,
            throwEscape = 0, airRecoverySel = 0, groundRecoverySel = 0, wakeUpSel = 0;
    // Stances 3, 4 and 5 are not stance-driven.
    [[nodiscard]] bool StanceDriven() const { return enabled != 0 && (stance < 3 || stance > 5); }
};

class CBtlCom {
public:
    virtual ~CBtlCom();

    void Update();
    int LoadComData(const char* text, int32_t length);
    int LoadComFile(const char* path, const char* scriptName);
    // Deletes the file and reader and clears the loaded flag.
    void Release();

    // Byte 0 the loaded flag; when set, the player slot, the outputs and the data flag, then the
    // reader's record.
    [[nodiscard]] size_t StateSize() const;
    size_t SaveState(std::span<uint8_t> out) const;
    size_t LoadState(std::span<const uint8_t> in);
    // Takes the loaded flag, the reader and its skill-status entry count of `live` (their contents
    // are not copied), so that this controller can load `live`'s record: a battle that checks an
    // image in a scratch battle first gives the scratch controllers the live layout.
    void MatchLayout(const CBtlCom& live);

    int32_t playerSlot = -1;  // the slot's player record, -1 before the first round set-up
    int32_t stickOut = 0, buttonsOut = 0, spSkillOut = -1;
    std::unique_ptr<CBtlComFile> file;
    std::unique_ptr<CBtlComDat_Reader> reader;
    COM_DUMMY_SETTINGS dummy;
    int32_t loaded = 0;
    int32_t dataFlag = 0;

private:
    void AttachReader();
};

constexpr int kComControllers = 12;
