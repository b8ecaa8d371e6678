/*
 * Turns a script array of skill tables into native command entries and tests single entries
 * against the fighter on top of the list's status stack. Loading runs the script file, then reads
 * each table's commands, flags and move request into an entry. The script's `Check` and
 * `CheckAlive` functions stay in the VM: an entry keeps only the list name and array position, and
 * calls them through the battle VM when it is tested. The root slot therefore has to keep its name
 * and order for as long as the entries are used.
 */
#include "code/sqfunccpp/btlskillcmdlist.h"

#include <cstring>
#include <string>

#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/sqrat/sqrat.h"

namespace {

struct FlagWord {
    const char* word;
    uint32_t bit;
};
constexpr FlagWord kFlagWords[] = {
    {"roundstart", kSkillFlagRoundStart},       {"addcommand", kSkillFlagAddCommand},
    {"lastdelay", kSkillFlagLastDelay},         {"airskill", kSkillFlagAirSkill},
    {"cpuskill", kSkillFlagCpuSkill},           {"partnercommand", kSkillFlagPartnerCommand},
    {"failedko", kSkillFlagFailedKo},           {"stickholdex", kSkillFlagStickHoldEx},
    {"buttonholdex", kSkillFlagButtonHoldEx},
};

// Calls function `key` of entry `index` of the list's table, with the entry table as `this`. The
// function is looked up at each call in the battle VM, so an entry never holds a reference into a
// VM that may be gone.
std::optional<Sqrat::Object> CallEntryFunction(const std::string& list, int index, const char* key)
{
    CSquirrel* sq = GetBattleScriptVM();
    if (sq == nullptr) return std::nullopt;
    HSQUIRRELVM vm = sq->GetVM();
    const Sqrat::Object table = Sqrat::RootTable(vm).GetSlot(list.c_str()).GetSlot(SQInteger(index));
    const Sqrat::Object fn = table.GetSlot(key);
    // This also covers a missing VM table or key, so a caller sees one empty result for "not
    // there" and "failed".
    if (fn.GetType() != OT_CLOSURE && fn.GetType() != OT_NATIVECLOSURE) return std::nullopt;
    // `sq_call` leaves the function on the stack, and the result above it on success. Restoring
    // the saved top removes both, on failure too, so the result is taken first.
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, fn.GetObject());
    sq_pushobject(vm, table.GetObject());
    std::optional<Sqrat::Object> result;
    if (SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue))) result = Sqrat::ObjectAt(vm, -1);
    sq_settop(vm, top);
    return result;
}

// Follows the script's own idea of truth: null, false and zero fail, anything else passes, even an
// empty string.
bool IsTrue(const Sqrat::Object& v)
{
    switch (v.GetType()) {
    case OT_NULL: return false;
    case OT_BOOL: return v.Cast<bool>();
    case OT_INTEGER: return v.Cast<int32_t>() != 0;
    case OT_FLOAT: return v.Cast<float>() != 0.0f;
    default: return true;
    }
}

void ReadCommand(SKILL_COMMAND_ENTRY& e, const Sqrat::Object& text)
{
    if (text.GetType() != OT_STRING) return;
    CMD_PATTERN pattern;
    const std::string s = text.Cast<std::string>();
    pattern.valid = CompileCommand(pattern, s.c_str());
    if (pattern.valid) e.commands.push_back(std::move(pattern));  // a text that does not parse is dropped
}

SKILL_COMMAND_ENTRY ReadEntry(const Sqrat::Object& t, int index, const std::string& list)
{
    SKILL_COMMAND_ENTRY e;
    // Without a "num" the entry is numbered by its place in the script array.
    e.number = SqGetIntSlot(t, "num", index);
    e.name = SqGetStdStringSlot(t, "name", "");
    const Sqrat::Object command = t.GetSlot("command");
    // "command" may be one string or an array of alternatives; each text that parses becomes a
    // pattern of its own.
    if (command.GetType() == OT_ARRAY) {
        SQ_ObjectArray items(command);
        Sqrat::Object item;
        for (int i = 0; i < items.GetSize(); ++i) {
            if (items.GetAt(item, i)) ReadCommand(e, item);
        }
    } else {
        ReadCommand(e, command);
    }
    e.mirrorKind = SqGetIntSlot(t, "commandcheckmuki", 0);
    SQ_ObjectArray flags(t.GetSlot("flags"));
    if (flags.GetType() == OT_ARRAY) {
        Sqrat::Object item;
        for (int i = 0; i < flags.GetSize(); ++i) {
            if (flags.GetAt(item, i) && item.GetType() == OT_STRING) e.flags |= SkillFlagOfWord(item.Cast<std::string>().c_str());
        }
    }
    // The default 7 sets the three lowest bits.
    e.posStatus = uint32_t(SqGetIntSlot(t, "posstatus", 7));
    e.coolDown = 0;
    // Any value that is not null installs the condition; whether it can be called is only found
    // out at the call, where a non-function makes the check fail.
    if (!t.GetSlot("Check").IsNull()) {
        e.condition = [list, index](CHARA_DATA&) {
            const std::optional<Sqrat::Object> r = CallEntryFunction(list, index, "Check");
            return r.has_value() && IsTrue(*r);
        };
    }
    if (!t.GetSlot("CheckAlive").IsNull()) {
        e.aliveCondition = [list, index](CHARA_DATA&) {
            const std::optional<Sqrat::Object> r = CallEntryFunction(list, index, "CheckAlive");
            // A call that fails counts as alive, the opposite of `Check`, where failure refuses
            // the skill.
            return r.has_value() ? (IsTrue(*r) ? 1 : 0) : 1;
        };
    }
    const Sqrat::Object update = t.GetSlot("UpdateTable");
    if (update.GetType() == OT_TABLE) {
        e.request.name = SqGetStdStringSlot(update, "name", "");
        e.request.kind2 = SqGetIntSlot(update, "cmdparam", 0);
        e.request.words[CMvRequest::kMoveCodeWord] = SqGetIntSlot(update, "code0", 0);
        e.request.words[CMvRequest::kMoveCodeWord + 1] = SqGetIntSlot(update, "code1", 0);
        e.request.words[CMvRequest::kSparkAttackWord] = SqGetIntSlot(update, "sparkdisableattack", 0);
        e.request.words[CMvRequest::kSparkMoveWord] = SqGetIntSlot(update, "sparkdisablemove", 0);
    }
    return e;
}

}  // namespace

// The match is exact and case-sensitive. An unknown or null word gives 0, which adds nothing when
// combined into an entry's flags.
uint32_t SkillFlagOfWord(const char* word)
{
    for (const FlagWord& f : kFlagWords) {
        if (word != nullptr && std::strcmp(word, f.word) == 0) return f.bit;
    }
    return 0;
}

// Without a VM, or for a list that was never named, only the native side is emptied.
void ClearSkillCommandList(CBtlSkillCommandList& list, CSquirrel* vm)
{
    list.entries.clear();
    if (vm != nullptr && !list.name.empty()) {
        vm->RemoveScripts(list.name.c_str());
        vm->DeleteRootSlot(list.name.c_str());
        sq_collectgarbage(vm->GetVM());
    }
    list.loaded = 0;
}

int LoadSkillCommandList(CBtlSkillCommandList& list, CSquirrel* vm, const char* path, const char* name)
{
    if (vm == nullptr || name == nullptr) return 0;
    // Has to come before `list.name` changes, since the old name is what finds the old scripts and
    // root slot.
    if (list.loaded) ClearSkillCommandList(list, vm);
    list.entries.clear();
    // Still answers 1 when there is no path or the file does not load; the list is then empty and
    // `loaded` stays 0.
    if (path == nullptr || !vm->LoadFile(path, name)) return 1;
    list.name = name;
    SQ_ObjectArray items(Sqrat::RootTable(vm->GetVM()).GetSlot(name));
    if (items.GetType() == OT_ARRAY) {
        const int n = items.GetSize();
        list.entries.reserve(size_t(n));
        Sqrat::Object item;
        for (int i = 0; i < n; ++i) {
            // The index passed on is the array position, not the place in `entries`. With a table,
            // a null and a table, the second entry sits at 1 but keeps index 2, which is where its
            // functions are looked up.
            if (items.GetAt(item, i) && item.GetType() == OT_TABLE) list.entries.push_back(ReadEntry(item, i, list.name));
        }
    }
    list.loaded = 1;
    return 1;
}

// The first of several equal names wins. No match gives the entry count, which `TrySkillEntry`
// refuses as out of range.
size_t FindSkillIndexByName(const CBtlSkillCommandList& list, const std::string& name)
{
    for (size_t i = 0; i < list.entries.size(); ++i) {
        if (list.entries[i].name == name) return i;
    }
    return list.entries.size();
}

int TrySkillEntry(CBtlSkillCommandList& list, size_t index)
{
    CHARA_DATA* fighter = list.Top().object;
    if (fighter == nullptr || index >= list.entries.size()) return -1;
    constexpr int kDefaultWindow = 255;
    return SkillCommandEntryCheck(*fighter, list.entries[index], kDefaultWindow) >= 0 ? int(index) : -1;
}

int TrySkillByName(CBtlSkillCommandList& list, const std::string& name)
{
    // Makes the list's fighter the battle's current object while the check runs, so script
    // conditions that ask for the current object get this one. `TrySkillEntry` does not do this
    // itself.
    CBtlStatusStack_Auto current(BattleStatusStack(), list.Top());
    return TrySkillEntry(list, FindSkillIndexByName(list, name));
}

int TrySkillByNum(CBtlSkillCommandList& list, int32_t number)
{
    CBtlStatusStack_Auto current(BattleStatusStack(), list.Top());
    // A negative index turns into a huge `size_t` and so fails the range check, giving -1.
    return TrySkillEntry(list, size_t(list.FindIndex(number)));
}
