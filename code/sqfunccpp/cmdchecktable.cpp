// The command-check table BCMDTbl that skill command entries' Check and CheckAlive functions ask
// while the skill check scans a fighter's list, its CmdInfo class, the BCMDConst constants and the
// debugging tables.
#include "code/sqfunccpp/cmdchecktable.h"

#include <algorithm>
#include <array>
#include <string>

#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/btlsq_efftools.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/squirrelfunc/sqslotread.h"

using effscript::Current;

namespace {

// Functions that use this act on the root player behind the current object, while those that use
// Current() directly read the object itself; for an object that is not the player the two can
// differ.
PLAYER_DATA* CommandCheckOwner()
{
    CHARA_DATA* o = Current();
    return o ? o->GetRootPlayer() : nullptr;
}

int GetHP()
{
    CHARA_DATA* o = Current();
    return o ? o->health : 0;
}

// The owner's hit points as the HP gauge shows them, in hundredths.
int GetHPRatio()
{
    PLAYER_DATA* p = CommandCheckOwner();
    if (p == nullptr) return 0;
    // Without a character definition there is no maximum to compare with, so the gauge counts as
    // full.
    if (p->GetCharaDef() == nullptr) return 100;
    const int32_t max = GetMaxHp(*p);
    // Widened to 64 bits for the product, and both divisions cut downwards: 9999 of 10000 gives
    // 999, then 99, so 100 appears only at full health.
    return max > 0 ? int(int64_t(p->health) * 1000 / max / 10) : 0;
}

int GetComboGauge()
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    // While the gauge drains it is reported as full, whatever amount is left in it.
    return o->gauge.IsDraining() ? o->gauge.max : o->gauge.value;
}

int GetComboGaugeEx()
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    // Outside the drain state the pending amount is taken off first and the result held at 0: a
    // value of 50 with 80 pending reads 0.
    return o->gauge.IsDraining() ? o->gauge.max : std::max(o->gauge.value - o->gauge.pending, 0);
}

int CommandCheckCheckPosState(int kind)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    return PositionStateMatches(chara::PositionStatus(*o), kind);
}

int IsMoveAble()
{
    CHARA_DATA* o = Current();
    return o != nullptr && chara::IsMoveAble(*o) ? 1 : 0;
}

// Reads the word kept in the top stack entry, not a field of the object, and reduces any non-zero
// value to 1.
int IsAddCommand() { return BattleStatusStack().Top().word != 0 ? 1 : 0; }

// Whether one value names the current pattern: a string its name, an integer its number.
bool PatternMatches(const Sqrat::Object& v, int32_t number, const char* name)
{
    // Only integers and strings can match; a float equal to the pattern number does not.
    if (v.GetType() == OT_INTEGER) return v.Cast<int32_t>() == number;
    if (v.GetType() == OT_STRING) return v.Cast<std::string>() == name;
    return false;
}

int CommandCheckCheckPattern(Sqrat::Object value)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    const int32_t n = o->player.pattern;
    // The object's own pattern table, when it has one, takes precedence over the data its player
    // is running.
    const CJudraData* data = o->patternTable ? o->patternTable : o->player.data;
    const CJudraPattern* p = data ? data->Pattern(n) : nullptr;
    // Without a pattern record the answer is 0 even for an integer equal to the current number.
    if (p == nullptr) return 0;
    if (value.GetType() != OT_ARRAY) return PatternMatches(value, n, p->name) ? 1 : 0;
    SQ_ObjectArray items(value);
    Sqrat::Object item;
    for (int i = 0; i < items.GetSize(); ++i) {
        // An array asks for any of its elements, which may mix names and numbers; an empty one
        // gives 0.
        if (items.GetAt(item, i) && PatternMatches(item, n, p->name)) return 1;
    }
    return 0;
}

int CommandCheckGetFrameID()
{
    CHARA_DATA* o = Current();
    return o != nullptr && o->currentFrame != nullptr ? o->currentFrame->afid : 0;
}

// The fire-ball limits are the object's counters; an index outside them reads 0.
int CheckFireballLimit(int index)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || index < 0 || index >= kObjectCounterCount) return 0;
    return o->objectCounters[size_t(index)];
}

int CheckState(int mask)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || o->guardFlag == 0) return 0;
    // Outside guard the answer is 0 for any mask. Bit 1 accepts every guarding state, bit 2 only
    // one whose vguardTime is below 12, and a match returns 2, not 1. With vguardTime at 12, mask
    // 1 still gives 2 and mask 2 gives 0.
    if ((mask & 1) || ((mask & 2) && o->vguardTime < 12)) return 2;
    return 0;
}

int CheckCancelFlag(int kind)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || o->currentFrame == nullptr) return 0;
    // Any kind other than 0 selects the second cancel type; GetCancelFlagData splits its argument
    // the same way.
    return kind == 0 ? CurrentCancelType1(*o) : CurrentCancelType2(*o);
}

int GetCancelFlagData(int kind)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || o->currentFrame == nullptr || o->currentFrame->state == nullptr) return 0;
    return kind == 0 ? o->currentFrame->state->ascn : o->currentFrame->state->ascs;
}

int CheckCancelFn(int mask)
{
    CHARA_DATA* o = Current();
    return o ? CheckCancel(*o, mask) : 0;
}

int CheckDash(int height, int time)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    // Height is negative upwards: with height 100, posY at -120 meets the first test. The second
    // is met by fewer than `time` frames in the air. A 0 switches its test off, and either test
    // alone is enough for 255, the highest value the returned byte can hold.
    if (chara::PositionStatus(*o) == 1 &&
        ((height != 0 && o->posY <= -height) || (time != 0 && o->AirFrames() < time))) {
        return 255;
    }
    return uint8_t(o->dashCounter);
}

// Air jumps are allowed and fewer than n were made (air counter 17, cleared on the ground).
constexpr int kCommandCheckAirJumpCounter = 17;
int CheckAirJump(int n)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    // With n = 1 the jump is allowed while the counter is 0 and refused once it is 1. The
    // permission word has to be set as well.
    return o->scriptWords.airJumpEnabled != 0 && o->perMoveFlags[kCommandCheckAirJumpCounter] < uint8_t(n) ? 1 : 0;
}
int ResetAirJump()
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    // Restores the permission only; the count of jumps already made stays as it is.
    o->scriptWords.airJumpEnabled = 1;
    return 1;
}
int SetAirJump(int flag)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    o->scriptWords.airJumpEnabled = flag != 0 ? 1 : 0;
    return 1;
}

// Combo-limit steps 0..1023; anything outside reads 0.
int CheckComboLimit(int bit)
{
    PLAYER_DATA* p = CommandCheckOwner();
    if (p == nullptr) return 0;
    // Tested before the range check, so the current step answers 255 whether or not its bit is
    // set; a script can tell it from a recorded step (1) and an unrecorded one (0).
    if (bit == p->comboLimitIndex) return 255;
    if (bit < 0 || bit > 1023) return 0;
    // The set is stored as 32-bit words: step 70 is bit 6 of word 2.
    return (p->comboLimitSet[size_t(bit) / 32] >> (bit % 32)) & 1u ? 1 : 0;
}
int GetComboLimitLevel()
{
    PLAYER_DATA* p = CommandCheckOwner();
    return p ? p->comboLimitIndex : 0;
}

// The user parameters are the object's pattern variables; an index outside them reads 0.
int CheckUserParam(int index)
{
    CHARA_DATA* o = Current();
    return o ? o->GetPatternVariable(index) : 0;
}

int CheckSeedCost(int) { return 0; }

int CheckMoveName(Sqrat::Object value)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return 0;
    // Compares the whole name exactly, case included, and a value that is not a string never
    // matches.
    auto equals = [&](const Sqrat::Object& v) { return v.GetType() == OT_STRING && v.Cast<std::string>() == o->currentMove.name; };
    if (value.GetType() != OT_ARRAY) return equals(value) ? 1 : 0;
    SQ_ObjectArray items(value);
    Sqrat::Object item;
    for (int i = 0; i < items.GetSize(); ++i) {
        if (items.GetAt(item, i) && equals(item)) return 1;
    }
    return 0;
}

int SetSpUseBufferTmp(Sqrat::Object args)
{
    PLAYER_DATA* p = CommandCheckOwner();
    if (p == nullptr || args.GetType() != OT_TABLE) return 0;
    // The error value doubles as the mark for a missing slot, so a script cannot store that
    // particular number here.
    const int32_t v = SqGetIntSlot(args, "value", effscript::kJudraError);
    if (v != effscript::kJudraError && p->skillState.commands) p->skillState.commands->spUseWord = v;
    // 1 means that a table was accepted, even if it had no "value" or the player has no command
    // list to store it in.
    return 1;
}

int GetSpCommandFlag(int index)
{
    PLAYER_DATA* p = CommandCheckOwner();
    // The two valid indexes are the ones named by _SpCommandFlag_2AB and _SpCommandFlag_BC.
    if (p == nullptr || index < 0 || index > 1) return 0;
    return p->spCommandFlags[size_t(index)];
}

// A copy of one of the owner player's command input records (21 words). A script-made instance
// starts zero-filled, so a script never reads undefined words.
struct CBtlCmdInfo {
    COMMAND_INPUT_WORDS words{};

    // All getters read through this bounds check, so an index from a script that leads outside the
    // record gives 0.
    int Word(int i) const { return i >= 0 && i < int(words.size()) ? words[size_t(i)] : 0; }
    // The record opens with two groups of ten words: group 0 has its number in word 0 and its last
    // button in word 9, group 1 in words 10 and 19.
    int GetNum(int i) { return Word(10 * i); }
    int GetLastButton(int i) { return Word(9 + 10 * i); }
    int GetCancel(int kind)
    {
        int n = 0;
        // Maps the kinds, which carry the same values as the _SkillType_ constants, onto
        // consecutive words: 1, 2, 4, 8 and 6 read words 12 to 16. Kind 6 is a case of its own,
        // not a mix of 2 and 4, and anything else reads word 11.
        switch (kind) {
        case 1: n = 1; break;
        case 2: n = 2; break;
        case 4: n = 3; break;
        case 8: n = 4; break;
        case 6: n = 5; break;
        default: break;
        }
        return Word(11 + n);
    }
    int GetCancelFlag(int i) { return Word(17 + i); }
    int GetFrame() { return Word(20); }
};

// Without owner player, or for an index outside the player's records, a record of zeros.
CBtlCmdInfo GetCmdInfoEx(int index)
{
    const PLAYER_DATA* p = CommandCheckOwner();
    // The words are copied into the instance, so a script that keeps it goes on seeing the input
    // as it was at the call.
    return p ? CBtlCmdInfo{CommandInputRecord(*p, index)} : CBtlCmdInfo{};
}
CBtlCmdInfo GetCmdInfo() { return GetCmdInfoEx(0); }

// Taken from the last successful skill check as a whole, so unlike most functions of the table it
// does not look at the current object.
int GetSuccessButton() { return LastSkillSuccess().buttons; }
int GetSuccessButtonPos() { return LastSkillSuccess().position; }
// The empty functions give debugging calls in scripts something to bind to: the arguments are
// accepted and dropped.
void NothingText(std::string) {}
void CommandCheckNothingInt(int) {}
void NothingIntIntText(int, int, std::string) {}

struct DebugLogFile {
    void Text(std::string) {}
    void Close() {}
};

struct DebugFontWords {
    int32_t priority = 0, colour = 0;
};
DebugFontWords g_debugFont;
void SetDebugPrio(int v) { g_debugFont.priority = v; }
void SetDebugColour(int v) { g_debugFont.colour = v; }

// The position kinds are bit sets, so ground (5) is stand (1) plus crouch (4), and always (7) adds
// air (2). The numbers must stay in step with PositionStateMatches, CheckState, GetSpCommandFlag
// and GetCancel, which compare against them as plain integers.
constexpr NamedConstant kCommandConstants[] = {
    {"_PosState_Stand", 1}, {"_PosState_Air", 2}, {"_PosState_Crouch", 4}, {"_PosState_Ground", 5},
    {"_PosState_Always", 7}, {"_State_Guard", 1}, {"_State_GuardCancel", 2}, {"_SkillType_None", 0},
    {"_SkillType_Normal", 1}, {"_SkillType_Special", 2}, {"_SkillType_Ex", 4}, {"_SkillType_ExSpecial", 6},
    {"_SkillType_RelayTurn", 8}, {"_SpCommandFlag_2AB", 0}, {"_SpCommandFlag_BC", 1},
};

}  // namespace

int RegisterCommandCheckTables(HSQUIRRELVM vm)
{
    if (vm == nullptr) return 0;
    Sqrat::RootTable root(vm);
    Sqrat::Table log(vm);
    log.Func("write", &NothingText).Func("write_r", &NothingText);
    // Every method that takes text shares one empty body, so a script can open, write and close a
    // log without any file being touched.
    log.Bind("_LogsFile", Sqrat::Class<DebugLogFile>(vm)
                              .Func("open", &DebugLogFile::Text)
                              .Func("opennew", &DebugLogFile::Text)
                              .Func("write", &DebugLogFile::Text)
                              .Func("write_r", &DebugLogFile::Text)
                              .Func("writeD", &DebugLogFile::Text)
                              .Func("writeD_r", &DebugLogFile::Text)
                              .Func("close", &DebugLogFile::Close));
    root.Bind("debuglog", log);
    Sqrat::Table font(vm);
    font.Func("setprio", &SetDebugPrio).Func("setcolor", &SetDebugColour).Func("draw", &NothingIntIntText);
    root.Bind("debugfont", font);
    Sqrat::Table fontL(vm);
    // Shares the empty draw function with debugfont, but its priority and colour are dropped
    // instead of stored.
    fontL.Func("setprio", &CommandCheckNothingInt)
        .Func("setcolor", &CommandCheckNothingInt)
        .Func("draw", &NothingIntIntText)
        .Func("draw_message", &NothingText);
    root.Bind("debugfontL", fontL);
    Sqrat::Table t(vm);
    t.Func("GetHP", &GetHP)
        .Func("GetHPRatio", &GetHPRatio)
        .Func("GetComboGauge", &GetComboGauge)
        .Func("GetComboGaugeEx", &GetComboGaugeEx)
        .Func("CheckPosState", &CommandCheckCheckPosState)
        .Func("IsMoveAble", &IsMoveAble)
        .Func("IsAddCommand", &IsAddCommand)
        .Func("CheckPattern", &CommandCheckCheckPattern)
        .Func("GetFrameID", &CommandCheckGetFrameID)
        .Func("CheckFireballLimit", &CheckFireballLimit)
        .Func("CheckState", &CheckState)
        .Func("CheckCancelFlag", &CheckCancelFlag)
        .Func("GetCancelFlagData", &GetCancelFlagData)
        .Func("CheckCancel", &CheckCancelFn)
        .Func("CheckDash", &CheckDash)
        .Func("CheckAirJump", &CheckAirJump)
        .Func("ResetAirJump", &ResetAirJump)
        .Func("SetAirJump", &SetAirJump)
        .Func("CheckComboLimit", &CheckComboLimit)
        .Func("GetComboLimitLevel", &GetComboLimitLevel)
        .Func("CheckUserParam", &CheckUserParam)
        .Func("CheckSeedCost", &CheckSeedCost)
        .Func("CheckMoveName", &CheckMoveName)
        .Func("SetSpUseBufferTmp", &SetSpUseBufferTmp)
        .Func("GetSpCommandFlag", &GetSpCommandFlag)
        .Func("IsDirectCommand", &IsDirectCommandCheck)
        .Func("GetCmdInfo", &GetCmdInfo)
        .Func("GetCmdInfoEx", &GetCmdInfoEx)
        .Func("GetSuccessButton", &GetSuccessButton)
        .Func("GetSuccessButtonPos", &GetSuccessButtonPos);
    // GetCmdInfo and GetCmdInfoEx return instances of this class, so it has to be registered in
    // the same VM before a script calls either of them.
    t.Bind("CmdInfo", Sqrat::Class<CBtlCmdInfo>(vm)
                          .Func("GetNum", &CBtlCmdInfo::GetNum)
                          .Func("GetLastButton", &CBtlCmdInfo::GetLastButton)
                          .Func("GetCancel", &CBtlCmdInfo::GetCancel)
                          .Func("GetCancelFlag", &CBtlCmdInfo::GetCancelFlag)
                          .Func("GetFrame", &CBtlCmdInfo::GetFrame));
    root.Bind("BCMDTbl", t);
    RegisterConstants(vm, kCommandConstants);
    // Sqrat's ConstTable is the VM's shared constant table, so BCMDConst also shows constants that
    // other registration passes put there, not just the ones above.
    root.Bind("BCMDConst", Sqrat::ConstTable(vm));
    return 1;
}
