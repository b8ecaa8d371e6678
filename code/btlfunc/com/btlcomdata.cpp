/*
 * Turns a com script's result into C++ skill and move records that can be searched by tag. A load
 * clears the previous file, runs the script in the VM and hands over to AttachScript, which copies
 * the script's root table through ReadComSkillSet and then has the script side deleted. The
 * numbers and tags become plain copies, while the check and update functions stay script
 * references that CallInt runs on demand. CBtlComFile owns the resulting set, so pointers from
 * SkillSet() end with the next load or Clear.
 */
#include "code/btlfunc/com/btlcomdata.h"

#include <algorithm>
#include <cstring>

#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"

namespace {

constexpr const char* kTempTable = "global_com_tmp";
constexpr const char* kDeleteFunction = "ComBase_GlobalComTmp_Delete";
constexpr const char* kLessonScriptName = "tutorial_com";

// Accepts script closures only. A missing key or another type, native closures included, leaves
// the result empty, and CallInt then gives 0.
ComScriptFunc ReadFunction(const Sqrat::Object& table, const char* key)
{
    ComScriptFunc f;
    const Sqrat::Object value = table.GetSlot(key);
    if (value.GetType() == OT_CLOSURE) {
        f.function = value;
        f.self = table;
    }
    return f;
}

int32_t IntKey(const Sqrat::Object& table, const char* key, int32_t fallback)
{
    return SqGetIntSlot(table, key, fallback);
}

ComTag TagKey(const Sqrat::Object& table)
{
    const std::optional<std::string> text = SqGetStringSlot(table, "tag");
    // A missing tag becomes an empty one, which FindMove and FindSkill pass over.
    return MakeComTag(text ? std::string_view(*text) : std::string_view());
}

// "wait": an integer N, or an array [N, R] of which only two elements are read; anything else 0.
void ReadWait(const Sqrat::Object& table, CBtlComDat_Move& move)
{
    const Sqrat::Object value = table.GetSlot("wait");
    move.waitBase = 0;
    move.waitRange = 0;
    if (value.GetType() == OT_INTEGER) {
        move.waitBase = SqObjectToInt(value, 0);
    } else if (value.GetType() == OT_ARRAY) {
        SQ_ObjectArray array(value);
        Sqrat::Object element;
        // An array [30, 10] gives base 30 and range 10, while [30] keeps the range at the 0 set
        // above.
        if (array.GetAt(element, 0)) move.waitBase = SqObjectToInt(element, 0);
        if (array.GetAt(element, 1)) move.waitRange = SqObjectToInt(element, 0);
    }
}

void ReadComMove(const Sqrat::Object& table, CBtlComDat_Move& move)
{
    move.tag = TagKey(table);
    move.stick = IntKey(table, "stick", 0);
    move.button = IntKey(table, "button", 0);
    // Defaults to -1 rather than 0, so a script that names skill 0 stays distinct from one that
    // names none.
    move.spSkill = IntKey(table, "sp_skill", -1);
    ReadWait(table, move);
    move.flags = IntKey(table, "flags", 0);
}

void ReadComSkill(const Sqrat::Object& table, CBtlComDat_Skill& skill)
{
    skill.tag = TagKey(table);
    skill.stick = IntKey(table, "stick", 0);
    skill.lotwait = IntKey(table, "lotwait", 0);
    skill.lotfailedavg = IntKey(table, "lotfailedavg", 0);
    skill.checkfunc = ReadFunction(table, "checkfunc");
    skill.updatefunc = ReadFunction(table, "updatefunc");
    skill.flags = IntKey(table, "flags", 0);
    const Sqrat::Object list = table.GetSlot("move_list");
    // Without a move array the skill keeps its other values and has no moves.
    if (list.GetType() != OT_ARRAY) return;
    SQ_ObjectArray moves(list);
    const int m = std::max(0, moves.GetSize());
    skill.moves.resize(size_t(m));
    for (int j = 0; j < m; ++j) {
        auto move = std::make_unique<CBtlComDat_Move>();
        Sqrat::Object element;
        if (moves.GetAt(element, j) && element.GetType() == OT_TABLE) ReadComMove(element, *move);
        // Stored even when the element was not a table, so indices match the script's array and no
        // entry is null; such a move holds only defaults.
        skill.moves[size_t(j)] = std::move(move);
    }
}

}  // namespace

ComTag MakeComTag(std::string_view text)
{
    ComTag tag{};
    // Leaves room for the terminating zero: a 20-character text keeps its first 15, and byte 16
    // stays zero from the initialisation.
    const size_t n = std::min(text.size(), tag.size() - 1);
    std::memcpy(tag.data(), text.data(), n);
    // A zero inside the text ends the tag there, as a C string would.
    return tag;
}

int32_t ComScriptFunc::CallInt() const
{
    if (!Present()) return 0;
    HSQUIRRELVM vm = function.GetVM();
    if (vm == nullptr) return 0;
    // The stack height is saved because sq_call leaves the closure, and on success the result, on
    // the stack; restoring it covers success and failure alike.
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, function.GetObject());
    // The table goes in as `this`, which is the one argument sq_call counts below.
    sq_pushobject(vm, self.GetObject());
    int32_t result = 0;
    if (SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue))) result = SqObjectToInt(Sqrat::ObjectAt(vm, -1), 0);
    sq_settop(vm, top);
    return result;
}

int CBtlComDat_Skill::FindMove(std::string_view wanted) const
{
    if (wanted.empty()) return -1;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (moves[i] && !TagView(moves[i]->tag).empty() && TagView(moves[i]->tag) == wanted) return int(i);
    }
    return -1;
}

int CBtlComDat_SkillSet::FindSkill(std::string_view wanted) const
{
    if (wanted.empty()) return -1;
    for (size_t i = 0; i < skills.size(); ++i) {
        if (skills[i] && !TagView(skills[i]->tag).empty() && TagView(skills[i]->tag) == wanted) return int(i);
    }
    return -1;
}

std::unique_ptr<CBtlComDat_SkillSet> ReadComSkillSet(const Sqrat::Object& table)
{
    auto set = std::make_unique<CBtlComDat_SkillSet>();
    // Returns an empty set, not null, so a script that ran without leaving a table still yields a
    // usable object.
    if (table.GetType() != OT_TABLE) return set;
    set->guardavg = IntKey(table, "guardavg", 0);
    const Sqrat::Object list = table.GetSlot("skill_list");
    if (list.GetType() != OT_ARRAY) return set;
    SQ_ObjectArray skills(list);
    const int n = std::max(0, skills.GetSize());
    set->skills.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        auto skill = std::make_unique<CBtlComDat_Skill>();
        Sqrat::Object element;
        if (skills.GetAt(element, i) && element.GetType() == OT_TABLE) ReadComSkill(element, *skill);
        set->skills[size_t(i)] = std::move(skill);
    }
    return set;
}

int CBtlComFile::LoadFile(CSquirrel* vm, const char* path, const char* scriptName)
{
    // Must come before the load: Clear removes scripts by the old name, and afterwards it would
    // also remove a new script loaded under the same name.
    Clear();
    const int ran = vm != nullptr && vm->LoadFile(path, scriptName) ? 1 : 0;
    return AttachScript(vm, scriptName, ran);
}

int CBtlComFile::LoadBuffer(CSquirrel* vm, const char* text, int32_t length)
{
    Clear();
    const int ran = vm != nullptr && text != nullptr && vm->LoadBuffer(text, length, kLessonScriptName) ? 1 : 0;
    return AttachScript(vm, kLessonScriptName, ran);
}

int CBtlComFile::LoadFile(const char* path, const char* scriptName)
{
    return LoadFile(GetBattleScriptVM(), path, scriptName);
}

int CBtlComFile::LoadBuffer(const char* text, int32_t length)
{
    return LoadBuffer(GetBattleScriptVM(), text, length);
}

// Finishes a load whose outcome is `ran`, and returns that value unchanged. After 1 with a VM a
// skill set exists; otherwise everything is cleared and SkillSet() is null.
int CBtlComFile::AttachScript(CSquirrel* vm, const char* scriptName, int ran)
{
    if (ran == 1 && vm != nullptr) {
        Sqrat::RootTable root(vm->GetVM());
        // The table has to be copied before the delete function below runs.
        skillSet_ = ReadComSkillSet(root.GetSlot(kTempTable));
    }
    // VM and name are recorded before the outcome is examined, because Clear in the failure branch
    // needs both to remove the script's entry.
    vm_ = vm;
    scriptName_ = scriptName != nullptr ? scriptName : "";
    if (ran == 1 && vm != nullptr) {
        HSQUIRRELVM v = vm->GetVM();
        Sqrat::RootTable root(v);
        const Sqrat::Object erase = root.GetSlot(kDeleteFunction);
        if (erase.GetType() == OT_CLOSURE || erase.GetType() == OT_NATIVECLOSURE) {
            const SQInteger top = sq_gettop(v);
            sq_pushobject(v, erase.GetObject());
            sq_pushobject(v, root.GetObject());
            // No return value is requested, and a failing call does not change the result of the
            // load.
            sq_call(v, 1, SQFalse, SQTrue);
            sq_settop(v, top);
        }
        vm->RemoveScripts(scriptName_.c_str());
    } else {
        Clear();
    }
    return ran;
}

void CBtlComFile::Clear()
{
    // vm_ is a borrowed pointer and the destructor comes through here too, so the VM must outlive
    // this object.
    if (vm_ != nullptr && !scriptName_.empty()) vm_->RemoveScripts(scriptName_.c_str());
    vm_ = nullptr;
    scriptName_.clear();
    skillSet_.reset();
}

int LoadComBaseScript()
{
    return LoadComBaseScript(GetBattleScriptVM());
}

int LoadComBaseScript(CSquirrel* vm)
{
    // No CBtlComFile records this name, so no Clear here removes the base script.
    return vm != nullptr && vm->LoadFile("./data/_combase.txt", "_com_base_") ? 1 : 0;
}
