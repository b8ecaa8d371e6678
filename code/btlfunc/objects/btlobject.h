// Battle objects: CHARA_DATA, the record of every thing that moves in a battle, and PLAYER_DATA,
// the fighter. Links between objects are 32-bit object ids (0 = none) resolved through the running
// battle, never addresses, so a whole battle can be saved, restored and compared byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/btlfunc/effects/btlafterimagestate.h"
#include "code/btlfunc/objects/btlcockpit.h"
#include "code/btlfunc/gauge/pcgaugebase.h"
#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/effects/btllineprimstate.h"
#include "code/btlfunc/objects/btlmovestatus.h"
#include "code/btlfunc/input/btlskillstate.h"
#include "code/btlfunc/objects/btlscripthost.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "librariesandsdks/dxtools/formats/jud6files.h"
#include "librariesandsdks/dxtools/formats/jud6files_player.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

class PLAYER_DATA;
class CBattleWorld;
class CBtlPcString;
class CBtlFinishList;
class CBtlTalk;

using ObjectId = uint32_t;  // 0: none; otherwise index in the battle's object table + 1

// Object classes.
constexpr int32_t kObjClassFighter = 0;
constexpr int32_t kObjClassEffectMin = 240;
constexpr int32_t kObjClassCommonEffect = 253;
constexpr int32_t kObjClassEffect = 254;
constexpr int32_t kObjClassEffectReset = 255;

// Object flags ("_ObjFlags_").
constexpr uint32_t kObjFlagFromParentStop = 0x8;
constexpr uint32_t kObjFlagEraseParentPatChange = 0x20;
constexpr uint32_t kObjFlagPatChangeNoLanding = 0x4000;
constexpr uint32_t kObjFlagParentStopAlt = 0x20000;
constexpr uint32_t kObjFlagMoveTimeStop = 0x400000;
constexpr uint32_t kObjFlagMoveTimeStopAll = 0x10000000;

// Clear-mask bits of the timed overrides.
constexpr uint8_t kClearFlagChangeMv = 1;
constexpr uint8_t kClearFlagChangeFrame = 2;
constexpr uint8_t kClearFlagChangePattern = 4;

// A motion record: speeds, accelerations and the current speeds, in 1/128 pixel.
struct BTLVECTOR {
    int32_t vx = 0, ax = 0, vy = 0, ay = 0, curX = 0, curY = 0;
    // One test of the four words together: asked for five records of every object it saves.
    bool IsMoving() const { return (vx | ax | vy | ay) != 0; }
};

struct WAVE_RECORD {
    uint8_t mode = 0;
    int32_t amplitude = 0, phase = 0, period = 0, delta = 0;
};

// The running or requested knock-back vector step: thirteen words.
struct BOUND_RECORD {
    std::array<int32_t, 13> words{};
};

// A script-set value that replaces frame data while its frames left is above 0.
template <class T>
struct TIMED_OVERRIDE {
    T value = 0;
    uint32_t extra = 0;
    uint8_t clearMask = 0;
    int32_t frames = 0;

    bool Active() const { return frames > 0; }
    void Clear() { *this = TIMED_OVERRIDE{}; }
    // One frame down; an override that reaches 0 is cleared whole.
    void Tick()
    {
        if (frames > 0 && --frames == 0) Clear();
    }
};

struct ATK_CATCH_REQUEST {
    int16_t boxIndex = 0;
    uint32_t extra = 0;
    uint8_t clearMask = 0;
    int32_t frames = 0;
    uint32_t successFlags = 0;
    uint32_t catchFlags = 0;
};

// The timed overrides in memory order, with the bytes and words between them.
struct CHARA_OVERRIDES {
    TIMED_OVERRIDE<uint8_t> moveable1, moveable2;
    TIMED_OVERRIDE<uint16_t> status;
    TIMED_OVERRIDE<uint8_t> posStatus;
    TIMED_OVERRIDE<uint32_t> asFlags, atkGuardFlags, hitFilter1, hitFilter2;
    TIMED_OVERRIDE<uint8_t> captureHit, noScaling, noScalingHit, noRecoveryLimit, damageSourceMode,
        virtualGuard, alive, counterHit, partner, forcedRecoveryLimit;
    uint8_t limitByte = 0;
    uint8_t hitThrough = 0;
    TIMED_OVERRIDE<uint8_t> superArmour;
    TIMED_OVERRIDE<uint32_t> chipDamage;
    TIMED_OVERRIDE<uint8_t> pushValue, drawAlpha;
    uint32_t flagWord = 0;
    TIMED_OVERRIDE<uint32_t> vsValue, vsAtkValue, vsDefValue;
    TIMED_OVERRIDE<uint8_t> atkAttribute, defAttribute;
    TIMED_OVERRIDE<uint32_t> clashClass;
    ATK_CATCH_REQUEST catchRequest;
    uint8_t layerMask = 0;

    // Calls fn on each of the 28 timed records, in memory order.
    template <class Fn>
    void ForEachTimed(Fn&& fn)
    {
        EachTimed(*this, fn);
    }
    template <class Fn>
    void ForEachTimed(Fn&& fn) const
    {
        EachTimed(*this, fn);
    }

    // Whether any timed record has a frame count other than 0 (a running one has more than 0).
    // Objects seldom run one: this one pass of loads, with no test per record, lets the per-frame
    // tick skip the records.
    bool AnyTimedFrames() const
    {
        uint32_t any = 0;
        ForEachTimed([&any](const auto& record) { any |= uint32_t(record.frames); });
        return any != 0;
    }
    // The clear-mask bits that any timed record carries.
    uint8_t TimedClearMasks() const
    {
        uint8_t any = 0;
        ForEachTimed([&any](const auto& record) { any = uint8_t(any | record.clearMask); });
        return any;
    }

private:
    template <class Self, class Fn>
    static void EachTimed(Self& s, Fn& fn)
    {
        fn(s.moveable1); fn(s.moveable2); fn(s.status); fn(s.posStatus); fn(s.asFlags); fn(s.atkGuardFlags);
        fn(s.hitFilter1); fn(s.hitFilter2); fn(s.captureHit); fn(s.noScaling); fn(s.noScalingHit);
        fn(s.noRecoveryLimit); fn(s.damageSourceMode); fn(s.virtualGuard); fn(s.alive); fn(s.counterHit);
        fn(s.partner); fn(s.forcedRecoveryLimit); fn(s.superArmour); fn(s.chipDamage); fn(s.pushValue);
        fn(s.drawAlpha); fn(s.vsValue); fn(s.vsAtkValue); fn(s.vsDefValue); fn(s.atkAttribute);
        fn(s.defAttribute); fn(s.clashClass);
    }
};

// One of the last hits: rectangle and the attack record it was made with (a copy, so a restored
// state never writes into the loaded hit-box data).
struct HIT_RECT_ENTRY {
    int32_t number = 0;
    uint32_t frameRef = 0;
    std::array<int32_t, 4> rect{};
    CJudraAttack attack;
};

struct FLASH_STATE {
    int32_t word = 0;
    std::array<int16_t, 3> halves{};
    uint8_t byte = 0;
};

// What move scripts keep on an object: the throw-state record of a held object (state, release
// pattern, sub-state), the object its hits are credited to while held, the guard gauge with its
// success flag, the extended-effect drawing flag and the combo hit count kept at a seize.
struct SCRIPT_OBJECT_WORDS {
    int32_t throwState = 0, throwReleasePattern = -1, throwSubState = 0;
    ObjectId hitBackOwner = 0;
    uint8_t guardGauge = 0;
    uint8_t guardSuccess = 0;  // read as a signed byte
    uint8_t extendedEffectDrawing = 0;
    uint8_t comboHitSaved = 0;  // the combo hit counter as it was when the object was seized
    // Air jumps: whether they are allowed now and how many were made since the last reset.
    uint8_t airJumpEnabled = 1, airJumpCount = 0;
    // The jump parameters scripts keep on a root object and the object's jump end flag; the
    // super-mode value (kept on a fighter, never negative) and the object's limit value.
    std::array<int8_t, 10> jumpParams{};
    uint8_t jumpEndFlag = 0;
    int32_t superModeValue = 0, limitValue = 0;
};

// The in-use byte of a fighter or an effect. A pool effect's byte is also kept in its pool's table
// of in-use bytes, one byte per object side by side, so that a walk over the pool (a save, a
// search for a free object) reads that small table instead of touching every 2.7 KB object. The
// byte is read as a plain byte and written only through Set (or an assignment, which calls it),
// so the table can never differ from the objects.
class CInUseByte {
public:
    CInUseByte() = default;
    // A copy holds the value alone: it is kept in no table.
    CInUseByte(const CInUseByte& other) : value_(other.value_) {}
    CInUseByte& operator=(const CInUseByte& other) { return *this = other.value_; }
    CInUseByte& operator=(uint8_t value)
    {
        Set(value);
        return *this;
    }
    operator uint8_t() const { return value_; }

    void Set(uint8_t value)
    {
        value_ = value;
        if (tableEntry_) *tableEntry_ = value;
    }
    // Pool effects: the pool table's entry of this object, made equal to the byte now.
    void KeepIn(uint8_t& tableEntry)
    {
        tableEntry_ = &tableEntry;
        tableEntry = value_;
    }

private:
    uint8_t value_ = 0;
    uint8_t* tableEntry_ = nullptr;
};

constexpr int kPatternVariableCount = 20;
constexpr int kObjectCounterCount = 10;
constexpr int kPerMoveFlagCount = 19;
constexpr int kLoopGuardPasses = 32;

class CHARA_DATA {
public:
    CHARA_DATA();
    CHARA_DATA(const CHARA_DATA&) = delete;
    CHARA_DATA& operator=(const CHARA_DATA&) = delete;
    virtual ~CHARA_DATA();

protected:
    // The fighter and the effect give their kind (recordKind).
    explicit CHARA_DATA(uint8_t kind);

public:

    // The eleven virtual operations, in slot order.
    virtual bool IsActive() const { return true; }
    virtual CHARA_DATA* GetDerived() { return nullptr; }
    virtual int GetKind() const { return 0; }
    virtual bool OnPatternStep(CJudraAnimStep&) { return false; }
    struct ComInput { int32_t buttons = 0; int32_t stick = 0; };
    virtual ComInput GetComInput() const { return {}; }
    virtual void SetComInput(ComInput) {}
    virtual void ClearComInput() { SetComInput({}); }
    virtual void ResetState(int32_t objectClass);
    virtual const CHARA_DEFINITION* GetCharaDef() const;
    virtual CHARA_DATA* GetRootChara();

    void ClearBattleState();
    // The player link when set, else the owner's player link; null when neither exists.
    PLAYER_DATA* GetRootPlayer() const;
    bool IsFighter() const { return objectClass == kObjClassFighter; }
    bool IsEffect() const { return objectClass >= kObjClassEffectMin; }
    // Makes the other object's world position this object's base and re-expresses the position
    // relative to it: the object's own world position does not change (effects that start
    // following their parent).
    void RebasePosition(const CHARA_DATA& other);

    // Checked access for indexes that come from data or scripts: out of range reads 0 and writes
    // nothing.
    int32_t GetPatternVariable(int index) const;
    bool SetPatternVariable(int index, int32_t value);
    // Object-count key k: counter k / 10 is lowered by k mod 10 (not below 0). Keys naming a
    // counter past the tenth are refused.
    bool LowerObjectCounter(uint32_t key);

    ObjectId id = 0;  // fixed by the battle's object table; not part of the state

    uint8_t ownerSlot = 0, charaNumber = 0, controlByte = 0, dataOwner = 0;
    int32_t objectClass = 0;
    int32_t objectType = 0;
    uint8_t selectedColour = 0;
    int32_t roundWord = 0;
    uint8_t setupByte = 0, drawType = 0;
    CJudraAnimPlayer player;
    uint8_t attackBoxMark = 0, hurtBoxMark = 0;
    int32_t posX = 0, posY = 0, posZ = 0, baseX = 0, baseY = 0;
    uint8_t held = 0;
    uint8_t changeKind = 0;
    uint32_t objectFlags = 0, processFlags = 0, existFlags = 0;
    uint16_t objectCountKey = 0;
    int32_t health = 0, recoverableHealth = 0, regenDelay = 0;
    uint8_t lowLifeMark = 0, stateByte = 0;
    SP_GAUGE gauge;
    int32_t cameraShiftX = 0, cameraShiftY = 0;
    BTLVECTOR ownMotion, knockMotion;
    int32_t lastKnockVx = 0;
    int32_t pendingDx = 0, pendingDy = 0;
    std::array<BTLVECTOR, 3> decayMotion{};
    WAVE_RECORD sineX, sineY;
    int16_t vxLimit = 0;
    uint32_t contactFlags = 0, lastContactFlags = 0;
    uint16_t contactKind = 0;
    int16_t drawPriority = 0;
    uint16_t priorityKind = 0;
    int32_t sortOrder = 0;
    uint8_t commandDelayMode = 0, commandDelay = 0, commandByte = 0;
    int16_t hitStop = 0, hitStopDelay = 0;
    // The 18 bytes from the move state through the hit count copy.
    uint8_t moveState = 0, surgeByte = 0, guardFlag = 0, guardCompanion = 0, shieldKind = 0,
            shieldResult = 0, vguardTime = 0, pendingHitStop = 0, offStage = 0, wallCount = 0,
            captureByte = 0, hitLimitCancel = 0, inputLock = 0, kxtConvertCount = 0, spareByte = 0,
            hitsLeft = 0, attackHits = 0, hitCountCopy = 0;
    int16_t attackSerial = 0;
    int32_t skillLevel = 0;
    // The object's own special-gauge gain rates (percent; 0 applies none) and the word that boosts
    // its attacks' swing gains (0: no boost).
    std::array<int32_t, 2> gainRates{};
    int32_t swingBoost = 0;
    uint8_t counterHitByte = 0;
    // The attacker's copies of its last target's counter-hit byte and low-life mark, taken when
    // one of its hits is applied (the scripts' move status reports them as the attack side's).
    uint8_t counterHitCopy = 0, lowLifeCopy = 0;
    std::array<uint8_t, 2> perMoveBytes{};
    uint8_t hitMarkByte = 0;
    std::array<uint8_t, 4> invincibility{};
    int16_t dashCounter = 0, stanceCounter = 0;
    uint8_t vectorRestart = 0;
    std::array<int16_t, 2> vectorFrames{};
    uint8_t hitProcessByte = 0;
    uint8_t recoveryScaling = 0, airRecoveryAllowed = 0, groundRecoveryAllowed = 0, wallRecoveryAllowed = 0;
    int16_t airRecoveryTime = 0, minAirRecoveryTime = 0;
    uint8_t recoverByte = 0, hitsTakenThisFrame = 0, hitShakeTime = 0, boundEffectNumber = 0,
            boundEffectFrames = 0, hitValue = 0, minScaling = 0;
    BOUND_RECORD knockState, knockRequest;
    uint8_t boundFlag = 0;
    // While set, the object's knock-back no longer holds the other side's combo on it.
    uint8_t boundFree = 0;
    std::array<uint8_t, kObjectCounterCount> objectCounters{};
    std::array<int32_t, kPatternVariableCount> patternVariables{};
    std::array<int16_t, 2> startCorrectTiming{};
    int16_t boundCorrection = 0, comboCorrection = 0, attackHitCounter = 0;
    FLASH_STATE flash, colour;
    int32_t hitRectCount = 0;
    std::array<HIT_RECT_ENTRY, 8> hitRects{};
    std::array<int32_t, 3> threeCounters{};
    ObjectId lastDamaged = 0, lastCaught = 0, lastHit = 0;
    int32_t attackHitX = 0, attackHitY = 0;
    // The pattern and frame of the attack a catch box last caught.
    int32_t caughtPattern = 0, caughtFrame = 0;
    ObjectId linked = 0;
    uint8_t linkActive = 0;
    ObjectId owner = 0, parent = 0;
    int32_t childCount = 0;
    std::vector<ObjectId> children;
    ObjectId root = 0;
    uint8_t stopKeyByte = 0;
    uint16_t stopKey = 0;
    CHARA_INPUT input, rawInput;
    uint8_t side = 0, killByte = 0;
    int32_t objectNumber = 0;
    CHARA_OVERRIDES overrides;
    std::array<int32_t, 3> angle{};
    float scaleX = 0.0f, scaleY = 0.0f;
    uint8_t facing = 0, requestedFacing = 0, enemyFacing = 0, framesSinceTurn = 0, landed = 0,
            landingPending = 0, guardPlus = 0;
    // Current pattern and frame: resolved from the pattern player's numbers (ResolveFrame).
    const CJudraPattern* currentPattern = nullptr;
    const CJudraFrame* currentFrame = nullptr;
    uint32_t frameExtra = 0;
    ObjectId playerLink = 0;
    const CJudraData* patternTable = nullptr;
    int32_t frameCounter = 0;
    std::array<uint8_t, kPerMoveFlagCount> perMoveFlags{};
    uint8_t airJump = 0, frameUpdatePasses = 0, frameUpdateCalls = 0;
    std::array<int32_t, 3> updateCounters{};  // data updates, active frames, per-move counter
    int32_t moveUniqueId = 0, parentMoveUniqueId = 0, moveWord = 0;
    // The other object's move serial number a script remembered (CheckMvUniqueID).
    int32_t rememberedMoveId = 0;
    CMvRequest currentMove, pendingMove;
    PREV_MOVE_RECORD previousMove;
    std::array<uint8_t, 6> cancelSnapshot{};
    int32_t hitCheckFlags = 0, tutorialFlags = 0, recoverFlags = 0;
    std::array<int32_t, 2> paletteSlots{};
    int32_t stuckCounter = 0;
    int32_t enabledWord = 1;
    SCRIPT_OBJECT_WORDS scriptWords;

    // Saved words that the playback code uses under these names.
    uint8_t& PositionState() { return perMoveBytes[0]; }
    int32_t& AirFrames() { return threeCounters[0]; }
    int32_t& HeldFrames() { return threeCounters[1]; }
    int32_t& ContactFrames() { return threeCounters[2]; }

    // Not saved: the object-number mark is cleared every drawn frame; script suppression is set
    // only while the object is being torn down.
    uint8_t objNumberMark = 0;
    uint8_t scriptSuppressed = 0;
    // The record's class, fixed when the record is made: GetKind's answer (0 plain, 1 fighter,
    // 2 effect) without a call through the object, for the tests the frame makes of every listed
    // object several times (IsLive, KindOf). Not part of the state.
    const uint8_t recordKind = 0;
    // The in-use byte of the fighter and the effect (their IsActive): set while the object takes
    // part in the battle. It sits in the common part so that IsLive reads it without asking the
    // record's kind which of the two it is; plain records answer IsActive instead.
    CInUseByte inUse;
    // The object's ribbon, when a script made one (drawing only: not saved).
    std::unique_ptr<LINE_PRIM_LIST> ribbon;
};

// The fighter: the object part, then the per-player data.
class PLAYER_DATA final : public CHARA_DATA {
public:
    PLAYER_DATA();
    ~PLAYER_DATA() override;

    bool IsActive() const override { return inUse != 0; }
    CHARA_DATA* GetDerived() override { return this; }
    int GetKind() const override { return 1; }
    ComInput GetComInput() const override { return comInput; }
    void SetComInput(ComInput in) override { comInput = in; }
    void ResetState(int32_t objectClass) override;
    const CHARA_DEFINITION* GetCharaDef() const override { return definition.get(); }

    // Frees what the character loaded: definition, sub-objects, command and move lists.
    void ReleaseData();

    // Set when the arcade-training clock runs out: the fighter starts no skill and its attacks hit
    // nothing. The clock sets it again every frame while it stays at 0, so it is not part of the
    // image.
    uint8_t stopFlag = 0;
    uint32_t playerFlags = 0;  // bit 2: tag partner on standby
    // Guards made by the fighter and its objects; set once the fighter has landed the round's
    // first attack.
    int32_t guardCount = 0;
    uint8_t firstAttackMark = 0;
    int32_t playerWord = 0;
    std::array<int32_t, 32> perCombo{};
    int32_t lastHitIndex = -1;
    std::unique_ptr<CHARA_DEFINITION> definition;
    int32_t playerWord2 = 0;
    std::array<int32_t, 5> fiveWords{0, 0, 0, -1, 0};
    ComInput comInput;
    CBtlPcSkillBuffer_Str usedMoves;
    CBtlPcSkillBuffer_PatSet usedPatterns;
    std::array<int32_t, 2> twoWords{};
    uint8_t armourSuppress = 0;
    uint8_t roundEndFlags = 0;
    std::array<int32_t, 5> roundWords{};
    INPUT_HISTORY history;
    PLAYER_SKILL_STATE skillState;
    // The second skill-check record of the image: its two halves of ten words, kept as saved (its
    // leading word is skillState.framesSinceSkill; the first record is skillState itself).
    std::array<std::array<int32_t, 10>, 2> secondSkillCheck{};
    int32_t airSkillState = 0, airSkillWord = 0, shieldTiming = 0;
    int32_t positionBufferFlag = 1, positionBufferWord = 0;
    std::array<int32_t, 64> valueTable{};
    int32_t lastSkillCount = 0;
    std::array<std::array<char, 64>, 2> lastSkillNames{};
    uint8_t flagByte = 0;
    int32_t seType = -1;
    std::array<int32_t, 2> chordStates{};
    int32_t reductionValue = 0, reductionDelay = 0;
    int32_t modeWord = 0;
    // The fighter's move status at its last move change (the scripts' GetMvStatusBF).
    MOVE_STATUS lastMoveStatus;
    std::array<int16_t, 7> lastHitStatus{};
    // The command checks' combo limit: the index of the current limit step and the set of steps
    // already used (1024 bits); the two special-command flag words.
    int32_t comboLimitIndex = 0;
    std::array<uint32_t, 32> comboLimitSet{};
    std::array<int32_t, 2> spCommandFlags{};
    // Saved words that the fighter step uses under these names: the press window, its cool-down
    // and contact mark; the contact timer and its delay; the frames since the last skill start;
    // the skill window, which is the air-skill state and word (1 counts, 10 hands the count to the
    // next skill check as an extended window).
    int32_t& PressWindow() { return fiveWords[0]; }
    int32_t& PressCooldown() { return fiveWords[1]; }
    int32_t& PressContact() { return fiveWords[2]; }
    int32_t& ContactTimer() { return twoWords[0]; }
    int32_t& ContactDelay() { return twoWords[1]; }
    int32_t& FramesSinceSkill() { return skillState.framesSinceSkill; }
    int32_t& SkillWindowState() { return airSkillState; }
    int32_t& SkillWindowCounter() { return airSkillWord; }
    // The after-image trail, and the aura record of player indices 0-3 (null for the others).
    AFTERIMAGE_RECORDER afterImage;
    PC_EXTRA_DATA* aura = nullptr;
    // The character's extra HUD gauge (at most one; its script makes it) and the four PP words it
    // reads, which the character's scripts set.
    std::unique_ptr<CBtlPCGauge_Base> extraGauge;
    std::array<int32_t, 4> pp{};
    // The character's move list (the script table of its move-table file with its own status
    // stack), built by the match preparation; null until then.
    std::unique_ptr<CBtlStatusStack> moveList;
    // The character's numbered texts, made when a match is prepared; freed with the character data.
    std::unique_ptr<CBtlPcString> strings;
    // The character's finish list and speech balloon, made when a match is prepared.
    std::unique_ptr<CBtlFinishList> finishList;
    std::unique_ptr<CBtlTalk> talk;
};

// A fighter whose stop flag is set (the arcade-training clock ran out): its skill and hit checks
// fail.
[[nodiscard]] bool IsStopFlaggedFighter(const CHARA_DATA& o);

// The effect object: a pool object with its in-use byte (set while it is in the effect list) and
// its unique byte (set when it was created as the only one of its move name).
class PL_EFFECT final : public CHARA_DATA {
public:
    PL_EFFECT() : CHARA_DATA(2) {}
    bool IsActive() const override { return inUse != 0; }
    CHARA_DATA* GetDerived() override { return this; }
    int GetKind() const override { return 2; }
    // A restart from frame 0 on a frame that carries a vanish command with its end operand set
    // erases the effect.
    bool OnPatternStep(CJudraAnimStep& step) override;
    // Also takes the object out of the effect list.
    void ResetState(int32_t objectClass) override;

    uint8_t unique = 0;
};

// IsActive and GetKind of an object, read from its record: fighters and effects are final classes,
// so their in-use byte is the whole answer, with no call through the object.
inline bool IsLive(const CHARA_DATA& o)
{
    return o.recordKind != 0 ? o.inUse != 0 : o.IsActive();
}
inline int KindOf(const CHARA_DATA& o)
{
    return o.recordKind;
}

// A world rectangle in 1/128 pixel.
struct WORLD_RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Object lookup in the current battle (null for 0 or an unknown id); the battle defines them, in
// btlrecordaccess.cpp.
CHARA_DATA* ResolveObject(ObjectId id);
PLAYER_DATA* ResolvePlayer(ObjectId id);

namespace chara {
// The object's place in the world: its position on its base (1/128 pixel).
inline int32_t WorldX(const CHARA_DATA& o) { return AddWrap32(o.posX, o.baseX); }
inline int32_t WorldY(const CHARA_DATA& o) { return AddWrap32(o.posY, o.baseY); }
// Empties o's child list; each child that still names o as its parent loses the link.
void DetachAllChildren(CHARA_DATA& o);
} // namespace chara
