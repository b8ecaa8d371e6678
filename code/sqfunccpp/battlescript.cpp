#include "code/sqfunccpp/battlescript.h"

#include <memory>

namespace {

std::unique_ptr<CSquirrel> g_battleScript;

constexpr const char* kBattleScripts[] = {
    "./script/Battle_Init.txt",
    "./script/Battle_Std.txt",
    "./data/_combase.txt",
};

}  // namespace

void ReleaseBattleScript()
{
    g_battleScript.reset();
}

bool LoadBattleScript()
{
    g_battleScript.reset();
    auto vm = std::make_unique<CSquirrel>(2048);
    for (const char* path : kBattleScripts) {
        if (!vm->LoadFile(path, path)) {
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
