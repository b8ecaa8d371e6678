/*
 * Loads move tables into the battle VM and calls their functions for the battle. A call on the
 * script host finds the list of the object's root player, puts the object on that list's stack,
 * copies it to the battle status stack, and calls the closure with the move or the table as
 * `this`. Both stacks and the VM stack are put back afterwards. Each list that was given a VM is
 * also in a global chain, so that it can be released before the VM goes away.
 */
#include "code/sqfunccpp/btlmovelist.h"

#include <mutex>

#include "code/btlfunc/objects/btlobject.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

// Calls the closure below `self` on the stack with `self` as `this` and no further arguments.
void CallWithThis(HSQUIRRELVM vm) { sq_call(vm, 1, SQFalse, SQTrue); }

// The battle status stack holds the list's top object while a script of the list runs.
class ListObjectOnStack {
public:
    // Whether something was pushed is remembered, not asked again at the end: the script may
    // change the list meanwhile, and the pop must still match the push.
    explicit ListObjectOnStack(const CBtlStatusStack& list) : pushed_(!list.Empty())
    {
        if (pushed_) BattleStatusStack().Push(list.Top());
    }
    ~ListObjectOnStack()
    {
        if (pushed_) BattleStatusStack().Pop();
    }
    // A copy would pop the battle stack a second time.
    ListObjectOnStack(const ListObjectOnStack&) = delete;
    ListObjectOnStack& operator=(const ListObjectOnStack&) = delete;

private:
    bool pushed_;
};

// The lists that hold a VM, chained through the lists themselves (no allocation, usable at any
// point of the program's life).
std::mutex g_loadedListsLock;
CBtlMoveList* g_loadedLists = nullptr;

}  // namespace

// Release has to run before the members go, because it takes the list out of the global chain,
// which would otherwise keep a pointer to a destroyed list.
CBtlMoveList::~CBtlMoveList()
{
    Release();
    table_.Release();
}

void CBtlMoveList::Link()
{
    std::lock_guard lock(g_loadedListsLock);
    // A list whose last load failed is still linked when Load runs again; linking it twice would
    // corrupt the chain.
    if (linked_) return;
    prevLoaded_ = nullptr;
    nextLoaded_ = g_loadedLists;
    if (g_loadedLists) g_loadedLists->prevLoaded_ = this;
    g_loadedLists = this;
    linked_ = true;
}

void CBtlMoveList::Unlink()
{
    std::lock_guard lock(g_loadedListsLock);
    if (!linked_) return;
    // A list without a predecessor is the head, so the head pointer moves on instead.
    if (prevLoaded_) prevLoaded_->nextLoaded_ = nextLoaded_;
    else g_loadedLists = nextLoaded_;
    if (nextLoaded_) nextLoaded_->prevLoaded_ = prevLoaded_;
    prevLoaded_ = nextLoaded_ = nullptr;
    linked_ = false;
}

// Finds one matching list at a time and starts again from the head, since each release changes the
// chain. The loop ends because Release unlinks the list and clears its squirrel_.
void CBtlMoveList::ReleaseListsOf(const CSquirrel* squirrel)
{
    if (squirrel == nullptr) return;
    for (;;) {
        CBtlMoveList* found = nullptr;
        {
            // The lock covers only the search: Release calls Unlink, which takes the same
            // non-recursive mutex and would deadlock if it were still held.
            std::lock_guard lock(g_loadedListsLock);
            for (CBtlMoveList* l = g_loadedLists; l != nullptr && found == nullptr; l = l->nextLoaded_) {
                if (l->squirrel_ == squirrel) found = l;
            }
        }
        if (found == nullptr) return;
        found->Release();
    }
}

bool CBtlMoveList::Load(CSquirrel* squirrel, const char* path, const char* name)
{
    if (loaded_) Release();
    if (squirrel == nullptr || squirrel->GetVM() == nullptr || name == nullptr) return false;
    squirrel_ = squirrel;
    // The list is linked before the file runs, so ReleaseListsOf finds it even after a failed
    // load. In that case name_ stays empty and Release has no script entry or root slot to remove.
    Link();
    if (!squirrel->LoadFile(path, name)) return false;
    name_ = name;
    table_ = Sqrat::RootTable(squirrel->GetVM()).GetSlot(name);
    loaded_ = 1;
    return true;
}

// May be called repeatedly: without a VM it only unlinks and resets the fields.
void CBtlMoveList::Release()
{
    if (squirrel_ != nullptr) {
        if (!name_.empty()) {
            squirrel_->RemoveScripts(name_.c_str());
            squirrel_->DeleteRootSlot(name_.c_str());
        }
        // The list's own reference has to go before the collection, or it would keep the table
        // alive through it. The VM pointer is cleared last because these steps still need it.
        table_.Release();
        sq_collectgarbage(squirrel_->GetVM());
        squirrel_ = nullptr;
    }
    Unlink();
    name_.clear();
    loaded_ = 0;
}

// True means the event was found and called, not that it succeeded: the result of the call is not
// examined. The names are looked up before the script starts, so a script that changes the
// object's move does not disturb the call.
bool CBtlMoveList::CallMoveFunction(std::string_view moveName, std::string_view eventName)
{
    HSQUIRRELVM vm = GetVM();
    if (vm == nullptr || table_.IsNull()) return false;
    if (moveName.empty()) return true;
    const Sqrat::Object move = table_.GetSlot(std::string(moveName).c_str());
    if (move.IsNull()) return false;
    const Sqrat::Object event = move.GetSlot(std::string(eventName).c_str());
    if (event.IsNull()) return false;
    ListObjectOnStack onStack(*this);
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, event.GetObject());
    sq_pushobject(vm, move.GetObject());
    CallWithThis(vm);
    // sq_call leaves the closure on the VM stack, so the saved top is restored whether or not the
    // call succeeded.
    sq_settop(vm, top);
    return true;
}

// Expects the caller to have checked the VM, as CallRootFunction does.
bool CBtlMoveList::PushRootFunction(std::string_view name)
{
    HSQUIRRELVM vm = GetVM();
    if (table_.IsNull()) return false;
    const Sqrat::Object function = table_.GetSlot(std::string(name).c_str());
    if (function.IsNull()) return false;
    sq_pushobject(vm, function.GetObject());
    return true;
}

void CBtlMoveList::CallPushedWithArgument()
{
    HSQUIRRELVM vm = GetVM();
    // Stack: function, argument. `this` goes between them.
    const SQInteger top = sq_gettop(vm) - 2;
    // Step by step the stack goes from function, argument to function, argument, table, then
    // function, argument, table, argument; removing the older argument leaves function, table,
    // argument, the order sq_call needs.
    sq_pushobject(vm, table_.GetObject());
    sq_push(vm, -2);
    sq_remove(vm, -3);
    ListObjectOnStack onStack(*this);
    sq_call(vm, 2, SQFalse, SQTrue);
    sq_settop(vm, top);
}

// ---- The battle's script host --------------------------------------------------------------------

void CBattleMoveScripts::SetMoveList(uint32_t player, CBtlMoveList* list)
{
    // The map holds plain pointers and owns nothing, so a list must be taken out with null before
    // it is destroyed.
    if (list == nullptr) lists_.erase(player);
    else lists_[player] = list;
}

// A list set for the id wins over the player's own. An object without a root player is looked up
// by its own id and has no second choice.
CBtlMoveList* CBattleMoveScripts::FindMoveList(const CHARA_DATA& object) const
{
    const PLAYER_DATA* player = object.GetRootPlayer();
    const uint32_t id = player ? player->id : object.id;
    const auto it = lists_.find(id);
    if (it != lists_.end()) return it->second;
    return player ? GetPlayerMoveList(*player) : nullptr;
}

CBattleMoveScripts& GetBattleMoveScripts()
{
    static CBattleMoveScripts scripts;
    return scripts;
}

CBtlMoveList* GetPlayerMoveList(const PLAYER_DATA& player)
{
    // The player keeps its list through a base pointer; the cast gives null for no list and for a
    // list of another type.
    return dynamic_cast<CBtlMoveList*>(player.moveList.get());
}

bool BuildPlayerMoveList(PLAYER_DATA& player, const char* path, const char* key)
{
    auto list = std::make_unique<CBtlMoveList>();
    const std::string name = std::string(key ? key : "") + "_MoveTable";
    // The old list goes first: a reload under the same name must find its script entry and root
    // slot gone.
    player.moveList.reset();
    const bool loaded = path != nullptr && list->Load(GetBattleScriptVM(), path, name.c_str());
    player.moveList = std::move(list);
    return loaded;
}

namespace {

// Runs `call` with `object` on the list's own stack (the list copies it to the battle stack).
template <class Call>
auto WithObject(CBtlMoveList& list, CHARA_DATA& object, Call&& call)
{
    // The guard outlives the call, so the object is on top of the list while the script runs and
    // is taken off once the result is ready.
    CBtlStatusStack_Auto onList(list, {&object, 0});
    return call();
}

}  // namespace

bool CBattleMoveScripts::CallMoveEvent(CHARA_DATA& object, std::string_view event)
{
    CBtlMoveList* list = FindMoveList(object);
    // An empty move name gives false here, although CallMoveFunction itself would answer true.
    if (list == nullptr || object.currentMove.name.empty()) return false;
    return WithObject(*list, object, [&] { return list->CallMoveFunction(object.currentMove.name, event); });
}

// The table serves as `this`, and no object is pushed on the battle status stack. The fallback
// covers a missing function, a failed call and a result that does not convert to an integer.
int32_t CBattleMoveScripts::CallRootEvent(std::string_view table, std::string_view function, int32_t fallback)
{
    CSquirrel* squirrel = GetBattleScriptVM();
    if (squirrel == nullptr) return fallback;
    HSQUIRRELVM vm = squirrel->GetVM();
    const Sqrat::Object t = Sqrat::RootTable(vm).GetSlot(std::string(table).c_str());
    const Sqrat::Object fn = t.GetSlot(std::string(function).c_str());
    if (fn.IsNull()) return fallback;
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, fn.GetObject());
    sq_pushobject(vm, t.GetObject());
    int32_t result = fallback;
    if (SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue))) result = SqObjectToInt(Sqrat::ObjectAt(vm, -1), fallback);
    sq_settop(vm, top);
    return result;
}

int32_t CBattleMoveScripts::ReadTableInt(std::string_view path, std::string_view key, int32_t fallback)
{
    // The file runs in a VM of its own that ends with this call, so its slots never reach the
    // battle VM; in return the file is run again for each key read.
    CSquirrel table(1024);
    const std::string file(path);
    if (!table.LoadFile(file.c_str(), file.c_str())) return fallback;
    return SqGetIntSlot(Sqrat::RootTable(table.GetVM()), std::string(key).c_str(), fallback);
}

bool CBattleMoveScripts::CallMoveFunctionWithArg(CHARA_DATA& object, std::string_view function, ScriptArgKind kind,
                                                 void* argument)
{
    CBtlMoveList* list = FindMoveList(object);
    if (list == nullptr) return false;
    return WithObject(*list, object, [&] {
        switch (kind) {
        case ScriptArgKind::InterruptInfo: {
            // The engine hands the interrupt type; what the script writes into the view is read
            // back into it.
            BtlMvFunc::MvInterruptInfo info;
            if (argument) info.type = *static_cast<int32_t*>(argument);
            const bool called = list->CallRootFunction(function, &info);
            if (argument) *static_cast<int32_t*>(argument) = info.type;
            return called;
        }
        // The pointer is cast unchecked, so the caller must pass the record type that belongs to
        // `kind`.
        case ScriptArgKind::HitImpactInfo:
            return list->CallRootFunction(function, static_cast<BtlMvFunc::MvHitImpactInfo*>(argument));
        case ScriptArgKind::HitEffectInfo:
            return list->CallRootFunction(function, static_cast<BtlMvFunc::MvHitEffectInfo*>(argument));
        }
        return false;
    });
}

namespace {

// Calls a root function of the object's list (with one integer argument when given) and returns
// its result object.
Sqrat::Object CallForResult(CBtlMoveList& list, std::string_view function, std::optional<int32_t> argument = {})
{
    HSQUIRRELVM vm = list.GetVM();
    if (vm == nullptr || list.GetTable().IsNull()) return {};
    const Sqrat::Object fn = list.GetTable().GetSlot(std::string(function).c_str());
    if (fn.IsNull()) return {};
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, fn.GetObject());
    sq_pushobject(vm, list.GetTable().GetObject());
    if (argument) sq_pushinteger(vm, *argument);
    Sqrat::Object result;
    // The count includes `this`, hence 2 with an argument and 1 without. The result is taken
    // before the stack is cut back, while it is still on top.
    if (SQ_SUCCEEDED(sq_call(vm, argument ? 2 : 1, SQTrue, SQTrue))) result = Sqrat::ObjectAt(vm, -1);
    sq_settop(vm, top);
    return result;
}

// An integer answer: integers and floats as they are, booleans as 1 or 0; nothing for other types.
std::optional<int32_t> IntResult(const Sqrat::Object& result)
{
    // A function that returns nothing yields no answer rather than 0, so callers can tell the two
    // apart.
    if (result.GetType() != OT_INTEGER && result.GetType() != OT_FLOAT && result.GetType() != OT_BOOL) return std::nullopt;
    if (result.GetType() == OT_BOOL) return result.Cast<bool>() ? 1 : 0;
    return result.Cast<int32_t>();
}

}  // namespace

std::optional<int32_t> CBattleMoveScripts::CallMoveFunctionIntArg(CHARA_DATA& object, std::string_view function,
                                                                  int32_t argument)
{
    CBtlMoveList* list = FindMoveList(object);
    if (list == nullptr) return std::nullopt;
    return IntResult(WithObject(*list, object, [&] {
        // CallForResult does not touch the battle stack, unlike CallRootFunction, so the object is
        // put there here. It must already be on the list, whose top is what gets copied.
        ListObjectOnStack onStack(*list);
        return CallForResult(*list, function, argument);
    }));
}

std::optional<int32_t> CBattleMoveScripts::CallMoveFunctionInt(CHARA_DATA& object, std::string_view function)
{
    CBtlMoveList* list = FindMoveList(object);
    if (list == nullptr) return std::nullopt;
    return IntResult(WithObject(*list, object, [&] {
        ListObjectOnStack onStack(*list);
        return CallForResult(*list, function);
    }));
}

std::optional<std::string> CBattleMoveScripts::CallMoveFunctionString(CHARA_DATA& object, std::string_view function)
{
    CBtlMoveList* list = FindMoveList(object);
    if (list == nullptr) return std::nullopt;
    const Sqrat::Object result = WithObject(*list, object, [&] {
        ListObjectOnStack onStack(*list);
        return CallForResult(*list, function);
    });
    // The string is read after both stacks are restored; the result object's reference keeps it
    // alive until then.
    if (result.GetType() != OT_STRING) return std::nullopt;
    return result.Cast<std::string>();
}

bool CBattleMoveScripts::HasMove(CHARA_DATA& object, std::string_view name)
{
    CBtlMoveList* list = FindMoveList(object);
    // Any slot of the table counts, so the name of a root function is found as well as that of a
    // move.
    return list != nullptr && !list->GetTable().GetSlot(std::string(name).c_str()).IsNull();
}

bool CBattleMoveScripts::HasRootTable(std::string_view name)
{
    CSquirrel* squirrel = GetBattleScriptVM();
    return squirrel != nullptr && !Sqrat::RootTable(squirrel->GetVM()).GetSlot(std::string(name).c_str()).IsNull();
}
