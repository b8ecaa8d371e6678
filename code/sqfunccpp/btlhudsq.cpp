/*
 * Lets scripts read and change the gauges, the judge timer, the combo records and the cockpit.
 * Apart from the two cockpit calls, which need only a cockpit, each call first takes the object on
 * top of the battle status stack; where a gauge or combo record is needed, that object's side
 * picks it. Without an object nothing changes and the script gets a neutral value, 0 or 100.
 * Arguments come as plain integers or as a table whose missing slots take defaults.
 */
#include "code/sqfunccpp/btlhudsq.h"

#include <algorithm>
#include <cstdint>

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/squirrelfunc/sqslotread.h"

namespace {

// A move list puts its own top object on this stack while it calls a script, so this is the object
// whose script is running.
CHARA_DATA* CurrentHudObject() { return BattleStatusStack().Current(); }

int32_t Int(const Sqrat::Object& args, const char* name, int32_t fallback = 0)
{
    return args.GetType() == OT_TABLE ? SqGetIntSlot(args, name, fallback) : fallback;
}

// The gauge of the current object's side (target 0) or of the other side; none without an object.
KXT_GAUGE* Gauge(int32_t target = 0)
{
    const CHARA_DATA* o = CurrentHudObject();
    if (!o) return nullptr;
    // XOR flips the side: an object of side 1 gets gauge 1 for target 0 and gauge 0 for any other
    // target.
    const int side = (o->side & 1) ^ (target != 0 ? 1 : 0);
    return &KxtGauge(side);
}

int KxtAddValue(Sqrat::Object args)
{
    KXT_GAUGE* g = Gauge();
    if (!g) return 0;
    // A nonzero boundplus skips the side's gain check; without it, a side barred from gaining
    // returns 0 and its gauge stays as it was.
    if (Int(args, "boundplus") == 0 && !IsSideKxtGainAllowed(g->side)) return 0;
    g->AddValue(Int(args, "val"), Int(args, "pressure") != 0);
    return 1;
}

int KxtUseStock(Sqrat::Object args)
{
    KXT_GAUGE* g = Gauge();
    if (!g) return 0;
    g->RemoveBlocks(Int(args, "val"));
    return 1;
}

int KxtCheckStock(Sqrat::Object args)
{
    const KXT_GAUGE* g = Gauge();
    if (!g) return 0;
    const int32_t v = Int(args, "val");
    // -1 and -2 are queries, not amounts: with 2 blocks and a partial fill of 5000, -1 gives 2 and
    // -2 gives 3.
    if (v == -1) return g->blocks;
    if (v == -2) return g->GetFilledSlots();
    return g->HasBlocks(v) ? 1 : 0;
}

int KxtGetJudgeResult()
{
    const KXT_GAUGE* g = Gauge();
    if (!g) return 0;
    switch (g->judgeResult) {
    case 1: return 255;
    case 2: return -1;
    case 3: return 1;
    default: return 0;
    }
}

int KxtGetJudgeWinCount()
{
    const KXT_GAUGE* g = Gauge();
    return g ? g->judgeWins : 0;
}

void KxtSetBreak(int target, int a, int b)
{
    if (KXT_GAUGE* g = Gauge(target)) g->SetBreak(a, b);
}

int KxtGetBreak(int target)
{
    const KXT_GAUGE* g = Gauge(target);
    if (!g || g->breakState == 0) return 0;
    if (g->breakState == 2) return 255;
    return g->breakState == KXT_GAUGE::kLocked ? 100 : 1;
}

int KxtIsBreakImpact(int target)
{
    const KXT_GAUGE* g = Gauge(target);
    // breakTimer holds the time left, so this marks the start of a break: with a length of 120 it
    // answers 1 while 118 or more remain.
    return g && g->breakState != 0 && g->breakTimer + 2 >= g->breakLength ? 1 : 0;
}

int KxtClearBreak(int target)
{
    KXT_GAUGE* g = Gauge(target);
    // A locked gauge is left alone and answers 0. State 2 can be cleared here, though
    // KxtCorrectBreakTime skips it.
    if (!g || g->breakState == 0 || g->breakState == KXT_GAUGE::kLocked) return 0;
    g->ClearBreak();
    return 1;
}

void KxtCorrectBreakTime(int target, int percent)
{
    KXT_GAUGE* g = Gauge(target);
    if (!g || g->breakState == 0 || g->breakState == 2 || g->breakState == KXT_GAUGE::kLocked || g->breakLength == 0) {
        return;
    }
    // The product is taken in 64 bits so that it cannot overflow. With a length of 120, 50 percent
    // cuts 60, so a timer at 100 drops to 40. A negative percent adds time, up to the full length.
    const int64_t cut = int64_t(percent) * g->breakLength / 100;
    g->breakTimer = int32_t(std::clamp<int64_t>(g->breakTimer - cut, 0, g->breakLength));
}

int KxtSetConvertBreak(Sqrat::Object args)
{
    CHARA_DATA* o = CurrentHudObject();
    if (!o) return 0;
    CHARA_DATA* root = o->GetRootChara();
    if (root) ++root->kxtConvertCount;
    // The gauge cannot be null here: Gauge gives null only without a current object, which was
    // ruled out above.
    Gauge(Int(args, "target"))->StartLock(Int(args, "time"));
    return 0;
}

int KxtGetConvertCount()
{
    CHARA_DATA* o = CurrentHudObject();
    CHARA_DATA* root = o ? o->GetRootChara() : nullptr;
    return root ? root->kxtConvertCount : 0;
}

int KxtClearSunder(int target)
{
    if (KXT_GAUGE* g = Gauge(target)) g->judgeResult = 0;
    return 0;
}

void KxtSetSpFlag(int value)
{
    if (KXT_GAUGE* g = Gauge()) g->tieWindow = value;
}

int KxtTsAddValue(Sqrat::Object args)
{
    if (!CurrentHudObject()) return 0;
    AddKxtJudgeTime(Int(args, "val"));
    return 1;
}

int KxtTsSetPlusValue(Sqrat::Object args)
{
    if (!CurrentHudObject()) return 0;
    KXT_JUDGE& j = KxtJudge();
    if (args.GetType() == OT_TABLE) {
        const int32_t v = Int(args, "val");
        // A negative val keeps the present rate, while a missing val reads as 0 and drops the
        // override, which is then reported as 100.
        if (v >= 0) j.rateOverride = v;
    }
    return j.rateOverride == 0 ? 100 : j.rateOverride;
}

int KxtGetTime(int target)
{
    if (!CurrentHudObject()) return 0;
    const KXT_JUDGE& j = KxtJudge();
    return target == 1 ? j.judgeThreshold - j.judgeCounter : j.judgeCounter;
}

int ComboViewSet(Sqrat::Object args)
{
    CHARA_DATA* o = CurrentHudObject();
    if (!o) return 100;
    COMBO_SUMMARY& s = ComboManager().records[size_t(o->side & 1)].summary;
    const int32_t val = Int(args, "val", 100);
    const int32_t type = Int(args, "type", 1);
    s.ApplyRate(val, type, 0, 1);
    return s.active ? s.rate : 100;
}

void ComboViewClear()
{
    CHARA_DATA* o = CurrentHudObject();
    if (!o) return;
    ComboManager().records[size_t(o->side & 1)].Clear();
}

int CockpitSetView(Sqrat::Object args)
{
    CBattleCockpit* c = GetBattleCockpit();
    if (!c || args.GetType() != OT_TABLE) return 0;
    switch (Int(args, "mode", 1)) {
    // Script modes 0 and 1 are stored swapped, and the return value swaps them back: mode 0 stores
    // 1 and answers 0. Another number changes nothing and just reads the view.
    case 0: c->viewMode = 1; break;
    case 1: c->viewMode = 0; break;
    case 2: c->viewMode = 2; break;
    default: break;
    }
    return c->viewMode == 0 ? 1 : (c->viewMode == 2 ? 2 : 0);
}

int CockpitSetPrioU(int flag)
{
    if (CBattleCockpit* c = GetBattleCockpit()) c->SetPrioUpper(flag != 0);
    return 0;
}

}  // namespace

void RegisterEffHudFunctions(HSQUIRRELVM, Sqrat::Table& t)
{
    t.Func("KXT_AddValue", &KxtAddValue)
        .Func("KXT_UseStock", &KxtUseStock)
        .Func("KXT_CheckStock", &KxtCheckStock)
        .Func("KXT_GetJudgeResult", &KxtGetJudgeResult)
        .Func("KXT_GetJudgeWinCount", &KxtGetJudgeWinCount)
        .Func("KXT_SetBreak", &KxtSetBreak)
        .Func("KXT_GetBreak", &KxtGetBreak)
        .Func("KXT_IsBreakImpact", &KxtIsBreakImpact)
        .Func("KXT_ClearBreak", &KxtClearBreak)
        .Func("KXT_CorrectBreakTime", &KxtCorrectBreakTime)
        .Func("KXT_SetConvertBreak", &KxtSetConvertBreak)
        .Func("KXT_GetConvertCount", &KxtGetConvertCount)
        .Func("KXT_ClearSunder", &KxtClearSunder)
        .Func("KXT_SetSpFlag", &KxtSetSpFlag)
        .Func("KXT_TS_AddValue", &KxtTsAddValue)
        .Func("KXT_TS_SetPlusValue", &KxtTsSetPlusValue)
        .Func("KXT_GetTime", &KxtGetTime)
        .Func("ComboView_Set", &ComboViewSet)
        .Func("ComboView_Clear", &ComboViewClear)
        .Func("Cockpit_SetView", &CockpitSetView)
        .Func("Cockpit_SetPrioU", &CockpitSetPrioU);
}
