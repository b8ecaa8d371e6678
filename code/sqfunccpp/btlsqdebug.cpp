#include "code/sqfunccpp/btlsqdebug.h"

#include <array>
#include <cstdio>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/squirrelfunc/sqslotread.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "librariesandsdks/sqrat/sqrat.h"

namespace {

// The steady clock in nanoseconds.
constexpr int64_t kTicksPerSecond = 1000000000;

}  // namespace

void CProcTimer::Start() { start_ = GetTimeTicks(); }

void CProcTimer::Stop()
{
    end_ = GetTimeTicks();
    frequency_ = kTicksPerSecond;
}

double CProcTimer::GetElapsedSeconds()
{
    frequency_ = kTicksPerSecond;
    end_ = GetTimeTicks();
    return double(end_ - start_) / double(frequency_);
}

int64_t CProcTimer::GetElapsedTicks()
{
    frequency_ = kTicksPerSecond;
    end_ = GetTimeTicks();
    return end_ - start_;
}

namespace BtlSqDebugCode {

PTClass::~PTClass()
{
    if (!ended_) End();
}

void PTClass::End()
{
    if (ended_) return;
    Stop();
    ended_ = 1;
}

void PTClass::ReStart()
{
    ended_ = 0;
    Start();
}

// Before the first End the end count and frequency are unread: 0.
float PTClass::GetTime() const { return frequency_ == 0 ? 0.0f : float(double(end_ - start_) / double(frequency_)); }

float PTClass::GetNowTime() { return ended_ ? GetTime() : float(GetElapsedSeconds()); }

}  // namespace BtlSqDebugCode

void RegisterBMvDebTable(HSQUIRRELVM vm)
{
    using BtlSqDebugCode::PTClass;
    Sqrat::Table t(vm);
    t.Bind("ProcTimer", Sqrat::Class<PTClass>(vm)
                            .Func("End", &PTClass::End)
                            .Func("ReStart", &PTClass::ReStart)
                            .Func("SetName", &PTClass::SetName)
                            .Func("GetTime", &PTClass::GetTime)
                            .Func("PrintTime_Int", &PTClass::PrintTime_Int)
                            .Func("GetNowTime", &PTClass::GetNowTime)
                            .Func("PrintNowTime_Int", &PTClass::PrintNowTime_Int)
                            .Func("EndPrint_Off", &PTClass::EndPrint_Off));
    Sqrat::RootTable(vm).Bind("BMvDeb", t);
}

// ---- BSound --------------------------------------------------------------------------------------

namespace {

constexpr int32_t kSeTypePlayer = 0;

// The element to play: `num` as an integer, or one of the non-negative numbers among the first
// ten elements of an array, drawn from the battle random generator. -1 for nothing.
int32_t PickElement(const Sqrat::Object& num)
{
    if (num.GetType() == OT_INTEGER) return num.Cast<int32_t>();
    if (num.GetType() != OT_ARRAY) return -1;
    SQ_ObjectArray items(num);
    std::array<int32_t, 10> picked{};
    int count = 0;
    Sqrat::Object item;
    for (int i = 0; i < std::min(items.GetSize(), 10); ++i) {
        const int32_t v = items.GetAt(item, i) ? SqObjectToInt(item, -1) : -1;
        if (v >= 0) picked[size_t(count++)] = v;
    }
    if (count == 0) return -1;
    const uint32_t draw = uint32_t(Battle().random.Next());
    return picked[draw % uint32_t(count)];
}

// The name of the current object's own list (its player number); empty without a current object.
std::string PlayerListName()
{
    CHARA_DATA* o = BattleStatusStack().Current();
    return o != nullptr ? std::to_string(int(o->ownerSlot)) : std::string();
}

void SE_Play(Sqrat::Object args)
{
    if (args.GetType() != OT_TABLE || CurrentBattle() == nullptr) return;
    const int32_t avg = SqGetIntSlot(args, "avg", 100);
    if (avg < 100) {
        const uint32_t draw = uint32_t(Battle().random.Next());
        if (int64_t(avg) < int64_t(draw % 100)) return;
    }
    const int32_t element = PickElement(args.GetSlot("num"));
    if (element < 0) return;
    std::string list = "normal_se";
    if (SqGetIntSlot(args, "type", -1) == kSeTypePlayer) {
        list = PlayerListName();
        if (list.empty()) return;
    }
    if (Battle().g.BattleFastForward != 0) return;
    CSoundEffect_Manager::Play(list.c_str(), element);
}

// Stops elements of the current object's list (type 0), of "normal_se" (type -1) or of every
// list (any other type): by number, or by category when one (-1 or more) is given.
void SE_Stop(Sqrat::Object args)
{
    if (args.GetType() != OT_TABLE || CurrentBattle() == nullptr) return;
    if (BattleStatusStack().Current() == nullptr) return;
    const int32_t type = SqGetIntSlot(args, "type", -1);
    const std::string list = type == kSeTypePlayer ? PlayerListName() : type == -1 ? "normal_se" : "";
    const int32_t num = SqGetIntSlot(args, "num", -1);
    const int32_t category = SqGetIntSlot(args, "category", -2);
    const int32_t frames = SqGetIntSlot(args, "fadetime", 0);
    if (category < -1) CSoundEffect_Manager::StopElements(list.c_str(), num, frames);
    else CSoundEffect_Manager::StopCategory(list.c_str(), category, 0, -1, frames);
}

// The element a script addresses by `type` and `num`: the current object's list for type 0,
// "normal_se" for any other type. Null when the table, list or number names none.
const CSoundEffect_Element* AddressedElement(const Sqrat::Object& args)
{
    if (args.GetType() != OT_TABLE) return nullptr;
    const Sqrat::Object num = args.GetSlot("num");
    if (num.GetType() != OT_INTEGER || num.Cast<int32_t>() < 0) return nullptr;
    std::string list = "normal_se";
    if (SqGetIntSlot(args, "type", -1) == kSeTypePlayer) {
        if (CurrentBattle() == nullptr) return nullptr;
        list = PlayerListName();
        if (list.empty()) return nullptr;
    }
    const CSEff_ElementList* found = CSoundEffect_Manager::GetList(list.c_str());
    return found != nullptr ? found->Get(num.Cast<int32_t>()) : nullptr;
}

int SE_GetUserParam(Sqrat::Object args)
{
    const CSoundEffect_Element* element = AddressedElement(args);
    return element != nullptr ? element->userParam : 0;
}

int SE_GetBufferSize(Sqrat::Object args)
{
    const CSoundEffect_Element* element = AddressedElement(args);
    return element != nullptr ? int(element->GetBufferSize()) : 0;
}

void IgnoreInt(int) {}
void BGM_SetNum(int number) { SetBattleBgmNumber(number); }

// A fade to `val` percent over `time` frames; a non-table changes nothing.
template <int Type>
void SetFade(Sqrat::Object args)
{
    if (args.GetType() != OT_TABLE) return;
    const int32_t target = SqGetIntSlot(args, "val", 100);
    const int32_t frames = SqGetIntSlot(args, "time", 0);
    if (Type < 0) GetBgmFade().SetFade(frames, target);
    else SetSeFade(Type, frames, target);
}

}  // namespace

void RegisterBSoundTable(HSQUIRRELVM vm)
{
    Sqrat::Table t(vm);
    t.Func("SE_Play", &SE_Play)
        .Func("SE_Stop", &SE_Stop)
        .Func("SE_GetUserParam", &SE_GetUserParam)
        .Func("SE_GetBufferSize", &SE_GetBufferSize)
        .Func("BGM_Mute", &IgnoreInt)
        .Func("BGM_SetNum", &BGM_SetNum)
        .Func("BGM_SetFade", &SetFade<-1>)
        .Func("SE_SetFade", &SetFade<0>)
        .Func("Voice_SetFade", &SetFade<1>);
    Sqrat::RootTable root(vm);
    root.Bind("BSound", t);
    Sqrat::ConstTable consts(vm);
    consts.Const("_SeType_All", -2).Const("_SeType_Normal", -1).Const("_SeType_Player", 0);
    root.Bind("BMvSoundConst", consts);
}
