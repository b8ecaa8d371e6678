/*
 * Holds the status records that scenes exchange with scripts and binds them to a VM. Each record
 * is a single function-local static reached through a Get function, so native code and every bound
 * VM work on the same object. The Bind functions describe a record's fields as a Sqrat class and
 * add a script function that returns the record. The scene records are returned by pointer, so
 * script writes reach the shared object, while the lot information is returned by value.
 */
#include "code/sqfunccpp/scenestatus.h"

#include "code/sqfunccpp/sqconstants.h"
#include "librariesandsdks/sqrat/sqrat.h"

namespace {

// Returning a pointer gives the script the shared record itself; returning by value would make its
// writes vanish with the copy.
CSceneVS_PlayerSt* VsStatus() { return &GetSceneVsPlayerStatus(); }
CSceneWinDemo_St* WinDemoStatus() { return &GetSceneWinDemoStatus(); }
CSceneOpenSecChar_St* OpenSecCharStatus() { return &GetSceneOpenSecCharStatus(); }
// The lot's information as a copy: a script changes only its own instance.
WinMesTableLotCallbackInfo LotInfo() { return GetWinMesTableLotCallbackInfo(); }

// Numbers repeat between the groups: 1 is _MODE_TYPE__ARCADE, _eWinType_NormalKo and
// _defBtlFinish_Normal. A value therefore has meaning only together with the field it is compared
// with.
constexpr NamedConstant kWinMesTableConstants[] = {
    {"_eMessageNo_Default", -1},       {"_MODE_TYPE__ETC", 0},          {"_MODE_TYPE__ARCADE", 1},
    {"_MODE_TYPE__BOSS_RUSH", 2},      {"_MODE_TYPE__BOSS_RUSH_BATTLE", 3}, {"_MODE_TYPE__VERSUS", 4},
    {"_eWinType_None", 0},             {"_eWinType_NormalKo", 1},       {"_eWinType_Timeup", 2},
    {"_eWinType_DoubleKo", 3},         {"_eWinType_MissionEnd", 4},     {"_defBtlFinish_None", 0},
    {"_defBtlFinish_Normal", 1},       {"_defBtlFinish_Special", 2},    {"_defBtlFinish_ExSpecial", 3},
};

}  // namespace

// The record is built on the first call and lives until the program ends, so its contents carry
// over from one scene to the next unless someone resets them.
CSceneVS_PlayerSt& GetSceneVsPlayerStatus()
{
    static CSceneVS_PlayerSt status;
    return status;
}

CSceneWinDemo_St& GetSceneWinDemoStatus()
{
    static CSceneWinDemo_St status;
    return status;
}

CSceneOpenSecChar_St& GetSceneOpenSecCharStatus()
{
    static CSceneOpenSecChar_St status;
    return status;
}

// Native code fills the record through this reference; scripts reach it only through LotInfo's
// copy, so they cannot alter it.
WinMesTableLotCallbackInfo& GetWinMesTableLotCallbackInfo()
{
    static WinMesTableLotCallbackInfo info;
    return info;
}

// Returned by reference so that callers can also assign it. It starts at 0, and none of the Bind
// functions here exposes it to scripts.
int32_t& GetSceneVsCharaNo()
{
    static int32_t chara = 0;
    return chara;
}

void BindSceneVsPlayerStatus(HSQUIRRELVM vm)
{
    Sqrat::Table t(vm);
    // GetStatus returns an instance of this class, so the class must be registered in the VM
    // before a script calls it.
    t.Bind("CPlayerSt", Sqrat::Class<CSceneVS_PlayerSt>(vm)
                            .Var("Player1", &CSceneVS_PlayerSt::Player1)
                            .Var("Player2", &CSceneVS_PlayerSt::Player2)
                            .Var("Stage", &CSceneVS_PlayerSt::Stage));
    t.Func("GetStatus", &VsStatus);
    Sqrat::RootTable(vm).Bind("tSceneVS", t);
}

void BindSceneWinDemoStatus(HSQUIRRELVM vm)
{
    using S = CSceneWinDemo_St;
    Sqrat::Class<S> status(vm);
    status.Var("Winner", &S::Winner);
    // The first pair fixes the element type for the whole list, so each member listed must have
    // the same type as WinnerNum. A field of another type needs its own Var call or another list.
    for (auto [name, member] : {std::pair{"WinnerNum", &S::WinnerNum}, {"Player", &S::Player}, {"Stage", &S::Stage},
                                {"NextStage", &S::NextStage}, {"WinnerNumType", &S::WinnerNumType},
                                {"WinnerNumTypeSub", &S::WinnerNumTypeSub0}, {"WinnerSwitchFrame", &S::WinnerSwitchFrame0},
                                {"WinnerNumTypeSub0", &S::WinnerNumTypeSub0}, {"WinnerSwitchFrame0", &S::WinnerSwitchFrame0},
                                {"WinnerNumTypeSub1", &S::WinnerNumTypeSub1}, {"WinnerSwitchFrame1", &S::WinnerSwitchFrame1},
                                {"WinnerNumTypeSub2", &S::WinnerNumTypeSub2}, {"WinnerSwitchFrame2", &S::WinnerSwitchFrame2},
                                {"WinStreak", &S::WinStreak}}) {
        // Two names can lead to one field: WinnerNumTypeSub and WinnerSwitchFrame are aliases of
        // the fields ending in 0, so a write through either name shows up under the other.
        status.Var(name, member);
    }
    status.Var("IsStageBG", &S::IsStageBG);
    for (auto [name, member] : {std::pair{"ResultType", &S::ResultType}, {"Level", &S::Level}, {"Rank", &S::Rank}}) {
        status.Var(name, member);
    }
    status.Var("NewRecord", &S::NewRecord).Var("TotalWins", &S::TotalWins).Var("Clear", &S::Clear);
    for (auto [name, member] : {std::pair{"Rankchange", &S::Rankchange}, {"RankBefore", &S::RankBefore},
                                {"RankAfter", &S::RankAfter}, {"RankStageBefore", &S::RankStageBefore},
                                {"RankStageAfter", &S::RankStageAfter}}) {
        status.Var(name, member);
    }
    status.Var("NetworkWinDemoType", &S::NetworkWinDemoType);
    Sqrat::Table t(vm);
    t.Bind("CStatus", status);
    t.Func("GetStatus", &WinDemoStatus);
    Sqrat::RootTable root(vm);
    root.Bind("tSceneWinDemo", t);

    using L = WinMesTableLotCallbackInfo;
    Sqrat::Class<L> info(vm);
    for (auto [name, member] : {std::pair{"ModeType", &L::ModeType}, {"Stage", &L::Stage}, {"WinCharaNo", &L::WinCharaNo},
                                {"LoseCharaNo", &L::LoseCharaNo}, {"WinType", &L::WinType}, {"Perfect", &L::Perfect},
                                {"StartPlayerLose", &L::StartPlayerLose}, {"SpecialFinish", &L::SpecialFinish},
                                {"BaseMessageNo", &L::BaseMessageNo}, {"MessageNum", &L::MessageNum},
                                {"MessageNo", &L::MessageNo}, {"Average", &L::Average}}) {
        info.Var(name, member);
    }
    info.Var("ExclusiveMes", &L::ExclusiveMes);
    Sqrat::Table callback(vm);
    // Each call gives a new copy, so a script should keep the instance it got if it wants to read
    // back its own changes.
    callback.Func("GetWinMesTableLotCallbackInfo", &LotInfo);
    root.Bind("tWinMessageTableCSVCallback", callback);
    root.Bind("WinMesTableLotCallbackInfo", info);
    RegisterConstants(vm, kWinMesTableConstants);
    // This is the VM's constant table itself, not a table made for the names above, so constants
    // registered elsewhere can be reached through it too.
    root.Bind("WinMesTableConst", Sqrat::ConstTable(vm));
}

void BindSceneOpenSecCharStatus(HSQUIRRELVM vm)
{
    Sqrat::Table t(vm);
    // The win demo also has a class called CStatus; the two do not clash because each sits in its
    // own scene table.
    t.Bind("CStatus", Sqrat::Class<CSceneOpenSecChar_St>(vm).Var("OpenChar", &CSceneOpenSecChar_St::OpenChar));
    t.Func("GetStatus", &OpenSecCharStatus);
    Sqrat::RootTable(vm).Bind("tSceneOpenSecChar", t);
}
