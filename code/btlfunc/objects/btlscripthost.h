// What the battle asks of the battle script VM: call an event of a character's script table, call
// a function of the root table, and read a table file's root slots with a default for every key.
// The battle engine talks to scripts only through this interface, so the VM can be replaced by a
// scripted fake in tests; the move request and character definition records live here because
// scripts fill them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CHARA_DATA;

// The move request record: what the next move change takes, and what the current move was.
// kind1 is the command number, kind2 the command parameter; the sixteen words follow in the order
// of the request's state image.
struct CMvRequest {
    int32_t kind1 = 0;
    int32_t kind2 = 0;
    std::string name;
    std::array<int32_t, 16> words{};

    static constexpr int kMoveCodeWord = 0;  // eight move codes, words 0..7
    static constexpr int kMoveCodeCount = 8;
    static constexpr int kPriorityWord = 8;
    static constexpr int kKindWord = 9;  // 0 running, 1 finalize requested, 255 finalized
    static constexpr int kFinalizeCodeWord = 10;
    static constexpr int kEraseWord = 11;  // 1 when the name is exactly "..."
    static constexpr int kStartValueWord = 12;
    static constexpr int kSparkAttackWord = 13;
    static constexpr int kSparkMoveWord = 14;
    static constexpr int kMoveActionWord = 15;

    int32_t Priority() const { return words[kPriorityWord]; }
    void SetPriority(int32_t p) { words[kPriorityWord] = p; }
    bool IsErase() const { return words[kEraseWord] != 0; }
    void Clear();
    // Copies `source` when forced or when its priority is not lower than this one's (the finalize
    // code and the two spark switches stay); the erase flag then says whether the copied request
    // is named "...". 1 when copied.
    int AssignIfPriority(const CMvRequest& source, bool force);
};

// The previous-move record: command number and parameter, the move name and eleven words: the
// eight move codes, the two spark switches and the move action of the move left last.
struct PREV_MOVE_RECORD {
    int32_t kind1 = 0;
    int32_t kind2 = 0;
    std::string name;
    std::array<int32_t, 11> words{};

    static constexpr int kSparkAttackWord = 8;
    static constexpr int kSparkMoveWord = 9;
    static constexpr int kMoveActionWord = 10;

    void Clear();
    // Takes what it keeps of the move being left.
    void TakeFrom(const CMvRequest& move);
};

// A character's definition as its status script fills it ("Battle_Status"); the battle reads the
// gauge settings, the life regeneration amount and the life display conversion.
struct CHARA_DEFINITION {
    int32_t gaugeMax = 0;
    int32_t gaugeStart = 0;
    std::array<int32_t, 2> gaugeDrain{};
    std::array<int32_t, 3> gaugeTimers{};
    int32_t regenAmount = 0;
    int32_t regenDelay = 0;
    int32_t maxLife = 0;
    std::array<int32_t, 8> rates{};
    std::array<std::array<int32_t, 5>, 32> levels{};
    int32_t word1 = 0;
    int32_t word2 = 0;
    // "VS_AtkVal", "VS_AtkVal_HP", "VS_DefVal_HP": the recoverable part of a hit's damage (percent)
    // and its shares by the attacker's and the target's health quarter.
    int32_t vsAtkVal = 20;
    std::array<int32_t, 4> vsAtkValHp{0, 5, 10, 15};
    std::array<int32_t, 4> vsDefValHp{0, 5, 10, 15};
    // "GuardRange": how far ahead an enemy attack makes the character guard (0: the default).
    int32_t guardRange = 0;
    // "AttackRate", "Liberate_AttackPlusVal", "EnemyKXTBreak_AttackPlusVal", "JudgeWin_AttackPlusVal",
    // "JudgeEmpyricWin_AttackPlusVal": percent rates of the damage the character deals.
    int32_t attackRate = 100;
    // "ComboRate": the stun percentage of the character's attacks that give none of their own.
    int32_t comboRate = 96;
    int32_t liberateAttackPlusVal = 100;
    int32_t enemyKxtBreakAttackPlusVal = 100;
    int32_t judgeWinAttackPlusVal = 100;
    int32_t judgeEmpyricWinAttackPlusVal = 100;
    // "ScratchDamageVal_Atk", "ScratchDamageVal_Def": percent of chip damage dealt and taken.
    int32_t scratchDamageValAtk = 100;
    int32_t scratchDamageValDef = 100;
    // Special gauge gain on hits: the damage blend percent, the combo threshold and percent that
    // shrink the blended damage in long combos, and the gain rates (percent) while the side's break
    // gauge is boosted and in its second mode.
    int32_t gainBlendPercent = 0;
    int32_t gainComboThreshold = 0;
    int32_t gainComboPercent = 0;
    int32_t kxtGainRate1 = 100;
    int32_t kxtGainRate2 = 100;
    // Percent of an attack's swing gain the character's gauge takes.
    int32_t swingGainRate = 100;
    // The 53 words of the status script's "KXT" table in the round-state gauge's order (the HUD
    // copies them into the side's gauge every frame); unused while `kxtParamsSet` is 0.
    int32_t kxtParamsSet = 0;
    std::array<int32_t, 53> kxtParams{};
    // "CP_VecMinus_Air": pairs {threshold, value} that shorten the air-recovery time and air
    // knock-back steps by combo point; "CP_VecMinus_Ground" shortens ground knock-back steps.
    std::vector<std::array<int32_t, 2>> cpVecMinusAir;
    std::vector<std::array<int32_t, 2>> cpVecMinusGround;
    // "GuardEffName": the character's own guard mark (empty: the common one).
    std::string guardMarkName;
    std::string name;
    std::string shortName;

    // Distances from the centre at a round start: a fighter's own, and a partner's from its leader
    // (status "StartPosition", "StartPosition_Partner").
    int32_t startPosition = 320, startPositionPartner = 240;
};

// Clears a definition before the status reader fills it: words 0, rates 100 (one 20000, one 90),
// per-level entries {100, 100, 100, 100, 0}, the two words 1 and 2, names empty.
void ResetCharaDefinition(CHARA_DEFINITION& def);

// The script class of the argument instance a move function is called with; the instance refers
// to the native record passed along (an int32_t value for the interrupt info).
enum class ScriptArgKind : uint8_t { HitEffectInfo, HitImpactInfo, InterruptInfo };

// The impact record an "AttackImpact" call receives (ScriptArgKind::HitImpactInfo): the hit result
// type ("_HitType_") and the position state of the other party, then the hit's details.
struct HIT_IMPACT_INFO {
    int16_t type = 0, d_state = 0;
    int32_t atk_guard = 0;
    int16_t atk_throw = 0, def_guard = 0, kxt_break = 0, armor_break = 0, counterhit = 0, counterhittmp = 0,
            vectortype = 0, spare = 0;
    int32_t flags = 0;
};

class IBattleScriptHost {
public:
    virtual ~IBattleScriptHost() = default;
    // Calls the function `event` ("Update", "FrameUpdate", "Finalize", ...) of the object's script
    // table with the object on the status stack. A missing function is not an error: false.
    virtual bool CallMoveEvent(CHARA_DATA& object, std::string_view event) = 0;
    // Calls a function of the root table that answers an integer; `fallback` when it is missing.
    virtual int32_t CallRootEvent(std::string_view table, std::string_view function, int32_t fallback) = 0;
    // Runs a table file and reads a root slot; `fallback` for a missing file, key or null slot.
    virtual int32_t ReadTableInt(std::string_view path, std::string_view key, int32_t fallback) = 0;

    // Functions of the object's move list table, called with the object as the running script
    // object. A missing function gives false / no value; so does a result of the wrong type.
    virtual bool CallMoveFunctionWithArg(CHARA_DATA&, std::string_view /*function*/, ScriptArgKind, void* /*argument*/)
    {
        return false;
    }
    virtual std::optional<int32_t> CallMoveFunctionInt(CHARA_DATA&, std::string_view /*function*/)
    {
        return std::nullopt;
    }
    // The same with one integer argument; a host that cannot pass it calls without it.
    virtual std::optional<int32_t> CallMoveFunctionIntArg(CHARA_DATA& object, std::string_view function, int32_t /*argument*/)
    {
        return CallMoveFunctionInt(object, function);
    }
    virtual std::optional<std::string> CallMoveFunctionString(CHARA_DATA&, std::string_view /*function*/)
    {
        return std::nullopt;
    }
    // Whether the object's move list has a move of that name.
    virtual bool HasMove(CHARA_DATA&, std::string_view /*name*/) { return false; }
    // Whether the battle script VM's root table holds a non-null slot of that name.
    virtual bool HasRootTable(std::string_view /*name*/) { return false; }
};

// A host with no scripts: every event is missing, every read takes its default.
class CNullBattleScriptHost final : public IBattleScriptHost {
public:
    bool CallMoveEvent(CHARA_DATA&, std::string_view) override { return false; }
    int32_t CallRootEvent(std::string_view, std::string_view, int32_t fallback) override { return fallback; }
    int32_t ReadTableInt(std::string_view, std::string_view, int32_t fallback) override { return fallback; }
};
