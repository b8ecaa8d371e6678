#include "code/sqfunccpp/battlescript.h"

#include <cstring>
#include <memory>

#include "librariesandsdks/dxtools/dxfile.h"

namespace {

std::unique_ptr<CSquirrel> g_battleScript;

constexpr const char* kBattleScripts[] = {
    "./script/Battle_Init.txt",
    "./script/Battle_Std.txt",
    "./data/_combase.txt",
};

}  // namespace

CSquirrel::CSquirrel(int32_t stackSlots) : vm_(sq_open(stackSlots)) {}

CSquirrel::~CSquirrel()
{
    if (vm_ != nullptr) {
        sq_close(vm_);
    }
}

bool CSquirrel::RunScriptFile(const char* path)
{
    if (vm_ == nullptr) {
        return false;
    }
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) {
        return false;
    }
    const SQInteger top = sq_gettop(vm_);
    bool ok = SQ_SUCCEEDED(sq_compilebuffer(vm_, file->text(), static_cast<SQInteger>(file->size), path, SQFalse));
    if (ok) {
        sq_pushroottable(vm_);
        ok = SQ_SUCCEEDED(sq_call(vm_, 1, SQFalse, SQFalse));
    }
    sq_settop(vm_, top);
    return ok;
}

bool CSquirrel::RegisterNativeTable(const char* table, const char* function, SQFUNCTION native)
{
    if (vm_ == nullptr) {
        return false;
    }
    const SQInteger top = sq_gettop(vm_);
    sq_pushroottable(vm_);
    sq_pushstring(vm_, table, -1);
    sq_newtable(vm_);
    sq_pushstring(vm_, function, -1);
    sq_newclosure(vm_, native, 0);
    bool ok = SQ_SUCCEEDED(sq_newslot(vm_, -3, SQFalse));
    ok = SQ_SUCCEEDED(sq_newslot(vm_, -3, SQFalse)) && ok;
    sq_settop(vm_, top);
    return ok;
}

bool CSquirrel::HasRootSlot(const char* name) const
{
    if (vm_ == nullptr) {
        return false;
    }
    const SQInteger top = sq_gettop(vm_);
    sq_pushroottable(vm_);
    sq_pushstring(vm_, name, -1);
    const bool found = SQ_SUCCEEDED(sq_get(vm_, -2));
    sq_settop(vm_, top);
    return found;
}

void ReleaseBattleScript()
{
    g_battleScript.reset();
}

bool LoadBattleScript()
{
    g_battleScript.reset();
    auto vm = std::make_unique<CSquirrel>(1024);
    for (const char* path : kBattleScripts) {
        if (!vm->RunScriptFile(path)) {
            return false;
        }
    }
    g_battleScript = std::move(vm);
    return true;
}

void RegisterBattleConstants()
{
    // The constant tables are registered by the battle bindings; the least form has none.
}

CSquirrel* GetBattleScriptVM()
{
    return g_battleScript.get();
}
