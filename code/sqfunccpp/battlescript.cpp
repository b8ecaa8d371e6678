#include "code/sqfunccpp/battlescript.h"

#include <array>
#include <cstdarg>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/savedata/trainingsetting.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/sqfunccpp/btlmvstd.h"
#include "code/sqfunccpp/btlsqdebug.h"
#include "code/sqfunccpp/panisq.h"
#include "code/sqfunccpp/scenestatus.h"
#include "code/sqfunccpp/charadatsq_sc.h"
#include "code/sqfunccpp/cmdchecktable.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace {

struct ScriptFile {
    const char* name;
    const char* path;
};

constexpr ScriptFile kBattleScripts[] = {
    {"BattleInit", "./script/Battle_Init.txt"},
    {"BattleScript", "./script/Battle_Std.txt"},
};

// 1 in a training battle whose dummy replays its recording against the enemy (replay type 1).
int CheckTrainingDummyReplayMoveEnemy()
{
    return IsTrainingBattle(Battle()) && GetTrainingSetting()[TRAINING_SETTING::kDummyReplayType] == 1 ? 1 : 0;
}

// The extended string of a tag; "*" for an empty or unknown one.
std::string ScriptExStringText(std::string tag) { return GetExStringText(tag); }

}  // namespace

void BattleScriptPrint(HSQUIRRELVM, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    SqLogVPrint(format, args);
    va_end(args);
}

BattleScriptHost& GetBattleScriptHost()
{
    static BattleScriptHost host;
    return host;
}

// The program's shut-down destroys the host (ReleaseGameData) while the computer controllers and
// the move lists that hold its script references still exist; at static destruction they may
// already be gone, so the destructor reaches for neither.
BattleScriptHost::~BattleScriptHost() = default;

void BattleScriptHost::Create()
{
    if (created_) return;
    squirrel_ = std::make_unique<CSquirrel>(2048);
    if (squirrel_->GetVM() != nullptr) {
        sq_setprintfunc(squirrel_->GetVM(), &BattleScriptPrint);
        SetSqDefaultPrintFunction(&BattleScriptPrint);
        SetBattleScriptVM(squirrel_.get());
    }
    created_ = 1;
}

void BattleScriptHost::RegisterAll()
{
    if (!created_ || squirrel_ == nullptr || squirrel_->GetVM() == nullptr) return;
    HSQUIRRELVM vm = squirrel_->GetVM();
    squirrel_->RemoveScripts("BattleInit");
    squirrel_->RemoveScripts("BattleScript");
    sq_collectgarbage(vm);
    Sqrat::RootTable root(vm);
    RegisterMoveStdScriptApi(vm);
    RegisterMoveTableScriptApi(vm);
    RegisterCommandCheckTables(vm);
    RegisterBMvDebTable(vm);
    Sqrat::Table sqfunc(vm);
    sqfunc.Func("GetExStringText", &ScriptExStringText);
    root.Bind("sqfunc", sqfunc);
    RegisterPAniScriptApi(vm);
    BindSceneVsPlayerStatus(vm);
    BindSceneWinDemoStatus(vm);
    BindSceneOpenSecCharStatus(vm);
    Sqrat::Table training(vm);
    training.Func("CheckTrainingDummyReplayMoveEnemy", &CheckTrainingDummyReplayMoveEnemy);
    root.Bind("BtlTrainingMenu", training);
    for (const ScriptFile& script : kBattleScripts) {
        if (!squirrel_->LoadFile(script.path, script.name)) return;
    }
    // The com scripts' shared base stays loaded for the life of the VM.
    LoadComBaseScript(squirrel_.get());
}

void BattleScriptHost::CollectGarbage()
{
    if (created_ && squirrel_ && squirrel_->GetVM()) sq_collectgarbage(squirrel_->GetVM());
}

void BattleScriptHost::Destroy()
{
    if (!created_) return;
    if (GetBattleScriptVM() == squirrel_.get()) SetBattleScriptVM(nullptr);
    ReleaseAllBtlCom();
    CBtlMoveList::ReleaseListsOf(squirrel_.get());
    squirrel_.reset();
    created_ = 0;
}

int ReloadBattleScriptData()
{
    BattleScriptHost& host = GetBattleScriptHost();
    host.Create();
    host.RegisterAll();
    if (CSquirrel* squirrel = host.GetSquirrel()) RegisterVConstTable(squirrel->GetVM());
    return 1;
}

void ReleaseBattleScript() {}

bool LoadBattleScript()
{
    BattleScriptHost& host = GetBattleScriptHost();
    host.Create();
    host.RegisterAll();
    Battle().SetScriptHost(&GetBattleMoveScripts());
    CSquirrel* squirrel = host.GetSquirrel();
    return squirrel != nullptr && squirrel->FindScript("BattleInit") >= 0 && squirrel->FindScript("BattleScript") >= 0;
}

void RegisterBattleConstants()
{
    if (CSquirrel* squirrel = GetBattleScriptHost().GetSquirrel()) RegisterVConstTable(squirrel->GetVM());
}

int LoadNormalSeListWithParams()
{
    std::array<int32_t, 32> params{};
    params[0] = Battle().random.Next();
    params[31] = -1;
    SetSeFuncParams(params);
    LoadNormalSeList();
    return 1;
}
