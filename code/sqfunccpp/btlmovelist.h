// A fighter's move list: the script table its move-table file defines in the battle VM, with a
// status stack of its own, and the battle's script host built on move lists: move events, root
// functions that receive engine records through the data classes, and table files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "code/btlfunc/objects/btlscripthost.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/squirrelfunc/sqsquirrel.h"

class PLAYER_DATA;

class CBtlMoveList : public CBtlStatusStack {
public:
    CBtlMoveList() = default;
    ~CBtlMoveList() override;
    CBtlMoveList(const CBtlMoveList&) = delete;
    CBtlMoveList& operator=(const CBtlMoveList&) = delete;

    // Runs the move-table file under `name` and takes the root slot `name` as the table; false
    // leaves the list unloaded.
    bool Load(CSquirrel* squirrel, const char* path, const char* name);
    // Removes the script entry and the root slot, collects garbage, forgets the VM.
    void Release();
    // Calls `eventName` of move `moveName` with the move as `this`, the list's top object on the
    // battle status stack. True for an empty move name (nothing called); false when the table,
    // move or event is missing.
    bool CallMoveFunction(std::string_view moveName, std::string_view eventName);
    // Calls the root function `name` of the table with one instance that views `record` (the
    // class is given by its push function). Nothing happens for a missing function.
    template <class Record>
    bool CallRootFunction(std::string_view name, Record* record);

    [[nodiscard]] int IsLoaded() const { return loaded_; }
    [[nodiscard]] const std::string& GetName() const { return name_; }
    [[nodiscard]] const Sqrat::Object& GetTable() const { return table_; }
    [[nodiscard]] HSQUIRRELVM GetVM() const { return squirrel_ ? squirrel_->GetVM() : nullptr; }

    // Releases every list loaded into `squirrel` while the VM still exists (the VM's owner calls it
    // before deleting the VM, so a list that outlives its VM never touches it).
    static void ReleaseListsOf(const CSquirrel* squirrel);

private:
    // Loaded lists are chained so that the VM's owner can release them (ReleaseListsOf).
    void Link();
    void Unlink();
    CBtlMoveList* prevLoaded_ = nullptr;
    CBtlMoveList* nextLoaded_ = nullptr;
    bool linked_ = false;

    // Pushes the function slot `name` of the table; false (nothing pushed) when absent.
    bool PushRootFunction(std::string_view name);
    void CallPushedWithArgument();

    int loaded_ = 0;
    std::string name_;
    CSquirrel* squirrel_ = nullptr;
    Sqrat::Object table_;
};

template <class Record>
bool CBtlMoveList::CallRootFunction(std::string_view name, Record* record)
{
    HSQUIRRELVM vm = GetVM();
    if (vm == nullptr || name.empty() || !PushRootFunction(name)) return false;
    Sqrat::Var<Record*>::Push(vm, record);
    CallPushedWithArgument();
    return true;
}

// The battle's script host over the move lists of the fighters: each object's events go to the
// move list of its root player (one set with SetMoveList, else the player's own list).
class CBattleMoveScripts final : public IBattleScriptHost {
public:
    // The move list of the fighter with battle id `player` (null removes it).
    void SetMoveList(uint32_t player, CBtlMoveList* list);
    [[nodiscard]] CBtlMoveList* FindMoveList(const CHARA_DATA& object) const;

    bool CallMoveEvent(CHARA_DATA& object, std::string_view event) override;
    int32_t CallRootEvent(std::string_view table, std::string_view function, int32_t fallback) override;
    int32_t ReadTableInt(std::string_view path, std::string_view key, int32_t fallback) override;
    bool CallMoveFunctionWithArg(CHARA_DATA& object, std::string_view function, ScriptArgKind kind,
                                 void* argument) override;
    std::optional<int32_t> CallMoveFunctionInt(CHARA_DATA& object, std::string_view function) override;
    std::optional<int32_t> CallMoveFunctionIntArg(CHARA_DATA& object, std::string_view function, int32_t argument) override;
    std::optional<std::string> CallMoveFunctionString(CHARA_DATA& object, std::string_view function) override;
    bool HasMove(CHARA_DATA& object, std::string_view name) override;
    bool HasRootTable(std::string_view name) override;

private:
    std::map<uint32_t, CBtlMoveList*> lists_;
};

// The program's script host; the game-data start-up installs it on the program's battle.
CBattleMoveScripts& GetBattleMoveScripts();

// Match preparation's move-list builder: a new list for the player, loaded from `path` into the
// battle VM under `key` + "_MoveTable", kept by the player (replacing and releasing the list it
// had). False when the file did not load; the player then keeps an unloaded list that calls
// nothing.
bool BuildPlayerMoveList(PLAYER_DATA& player, const char* path, const char* key);
// The player's move list, or null.
CBtlMoveList* GetPlayerMoveList(const PLAYER_DATA& player);
