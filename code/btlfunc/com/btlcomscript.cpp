// The script interface of com scripts: the table BCom, the status class BCom.UpdateSt and the
// constants of the com files. The functions act on the reader whose weight or update function
// is running; outside one they answer their defaults and change nothing.
#include <string>

#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/com/btlcomlink.h"
#include "librariesandsdks/sqrat/sqrat.h"

namespace {

// Gives com scripts their functions, a copy of the reader's status and the flag constants.
// RegisterComScriptApi binds these into a script machine. The movement and reversal functions then
// find the running reader on top of the com status stack and store their wish in its nextMove,
// nextSkill, endSkill or reversalId, for the reader to act on. Without a running reader, GetStatus
// hands out the default block held here.
CComUpdateSt& DefaultStatus()
{
    static CComUpdateSt block = CComUpdateSt::Default();
    return block;
}

CBtlComDat_Reader* Running() { return ComStatusStack().Top(); }

// The second stack slot (the first argument after `this`), null when absent.
bool Argument(HSQUIRRELVM vm, Sqrat::Object& out)
{
    if (sq_gettop(vm) < 2) return false;
    out = Sqrat::ObjectAt(vm, 2);
    return true;
}

std::string ArgumentText(const Sqrat::Object& o) { return o.Cast<std::string>(); }

// Works on the raw script stack because the argument may be a number or a text; the returned 1
// tells Squirrel that one result was pushed. A number is stored as it is, while a text is looked
// up in the current skill and needs an active reader. A missing argument or another type stores
// -1.
SQInteger MoveJump(HSQUIRRELVM vm)
{
    CBtlComDat_Reader* r = Running();
    if (!r) {
        sq_pushinteger(vm, 0);
        return 1;
    }
    Sqrat::Object arg;
    int32_t next = -1;
    if (Argument(vm, arg)) {
        if (arg.GetType() == OT_INTEGER) {
            next = arg.Cast<int32_t>();
        } else if (arg.GetType() == OT_STRING) {
            const CBtlComDat_Skill* skill = r->active ? r->CurrentSkill() : nullptr;
            next = skill ? skill->FindMove(ArgumentText(arg)) : -1;
        }
    }
    r->nextMove = next;
    sq_pushinteger(vm, 1);
    return 1;
}

int32_t MoveNext()
{
    CBtlComDat_Reader* r = Running();
    if (!r) return 0;
    // Counts from the move running now, not from an earlier request: at move 2, Move_Jump(5)
    // followed by Move_Next leaves 3.
    r->nextMove = r->moveIndex + 1;
    return 1;
}

// An argument names the skill to follow, by index or by text. With no argument, a negative index
// or a text while there is no skill set, the skill is simply marked as ended. Move_End(4) stores 4
// in nextSkill and leaves endSkill alone.
SQInteger MoveEnd(HSQUIRRELVM vm)
{
    CBtlComDat_Reader* r = Running();
    if (!r) {
        sq_pushinteger(vm, 0);
        return 1;
    }
    Sqrat::Object arg;
    int32_t found = -1;
    if (Argument(vm, arg)) {
        if (arg.GetType() == OT_INTEGER) found = arg.Cast<int32_t>();
        else if (arg.GetType() == OT_STRING && r->skillSet) found = r->skillSet->FindSkill(ArgumentText(arg));
    }
    if (found >= 0) r->nextSkill = found;
    else r->endSkill = 1;
    sq_pushinteger(vm, 1);
    return 1;
}

std::string GetMoveTag()
{
    const CBtlComDat_Reader* r = Running();
    if (!r || !r->active) return "";
    const CBtlComDat_Move* m = r->CurrentMove();
    // The tag is copied into a string of its own, so the result does not depend on the move data
    // staying loaded.
    return m ? std::string(TagView(m->tag)) : "";
}

// A negative id only asks for the stored one. An id of 0 clears it, since 0 stands for no
// reversal.
int32_t SetReversalID(int32_t id)
{
    CBtlComDat_Reader* r = Running();
    if (!r || !r->active) return 0;
    if (id >= 0) r->reversalId = id;
    return r->reversalId;
}

// Asks the training link directly, so it needs no running reader.
int32_t TutorialGetSkillPos() { return ComTrainingLink().TutorialSkillPos(); }

// Returned by value: the script holds a snapshot that does not follow later refreshes and cannot
// change the reader.
CComUpdateSt GetStatus()
{
    const CBtlComDat_Reader* r = Running();
    return r ? r->status : DefaultStatus();
}

struct ComConstant {
    const char* name;
    // Unsigned, because ButtonHold uses bit 31.
    uint32_t value;
};

// CancelEnd and CancelNext join two flags each: 196608 is 65536 + 131072, and 786432 is 262144 +
// 524288.
constexpr ComConstant kMoveFlags[] = {
    {"MoveEnd", 1}, {"ThroughEnd", 2}, {"HitNext", 4}, {"DamageNext", 8}, {"HitObjNext", 16},
    {"DamageObjNext", 32}, {"HitEnd", 64}, {"DamageEnd", 128}, {"AirNext", 256}, {"GroundNext", 512},
    {"MoveableNext", 1024}, {"MovedisableNext", 2048}, {"AirEnd", 4096}, {"GroundEnd", 8192},
    {"MoveableEnd", 16384}, {"MovedisableEnd", 32768}, {"NmCancelEnd", 65536}, {"SpCancelEnd", 131072},
    {"CancelEnd", 196608}, {"NmCancelNext", 262144}, {"SpCancelNext", 524288}, {"CancelNext", 786432},
    {"EnemyBoundNext", 1048576}, {"GuardNext", 2097152}, {"GuardEnd", 4194304}, {"EnemyAirNext", 8388608},
    {"EnemyGroundNext", 16777216}, {"EnemyAirEnd", 33554432}, {"EnemyGroundEnd", 67108864},
    {"NoHitstopNext", 134217728}, {"StickHold", 1073741824}, {"ButtonHold", 2147483648u},
};

// Bound is 6, Guard 2 and Damage 4 together, so a state check with it succeeds on either. The
// state values must stay equal to the bits in comstate.
constexpr ComConstant kOtherConstants[] = {
    {"_eComSkillType_Interrupt", 1}, {"_eComSkillType_NoInterrupt", 2},
    {"_eComButton_A", 1}, {"_eComButton_B", 2}, {"_eComButton_C", 4}, {"_eComButton_D", 8},
    {"_eComState_MoveAble", 1}, {"_eComState_Guard", 2}, {"_eComState_Damage", 4}, {"_eComState_Grapped", 8},
    {"_eComState_Bound", 6}, {"_eComState_Chance", 128}, {"_eComState_Attack", 256},
};

}  // namespace

CComUpdateSt CComUpdateSt::Default()
{
    CComUpdateSt block;
    // A script that reads health outside a reader thus sees full health.
    block.hpPercent = 100;
    return block;
}

// Fills the function table, the status class and the constants first and binds them to the root
// table last. A null machine gives 0 and leaves the default status untouched.
int RegisterComScriptApi(HSQUIRRELVM vm)
{
    if (vm == nullptr) return 0;
    DefaultStatus() = CComUpdateSt::Default();
    Sqrat::Table bcom(vm);
    bcom.SquirrelFunc("Move_Jump", &MoveJump);
    bcom.Func("Move_Next", &MoveNext);
    bcom.SquirrelFunc("Move_End", &MoveEnd);
    bcom.Func("GetMoveTag", &GetMoveTag);
    bcom.Func("SetReversalID", &SetReversalID);
    bcom.Func("Tutorial_GetSkillPos", &TutorialGetSkillPos);
    bcom.Func("GetStatus", &GetStatus);
    Sqrat::Class<CComUpdateSt> cls(vm);
    cls.Func("GetLevel", &CComUpdateSt::GetLevel)
        .Func("GetSkill", &CComUpdateSt::GetSkill)
        .Func("GetMove", &CComUpdateSt::GetMove)
        .Func("GetSkillTime", &CComUpdateSt::GetSkillTime)
        .Func("GetMoveTime", &CComUpdateSt::GetMoveTime)
        .Func("GetELenX", &CComUpdateSt::GetELenX)
        .Func("GetELenY", &CComUpdateSt::GetELenY)
        .Func("GetHPP", &CComUpdateSt::GetHPP)
        .Func("GetSPX", &CComUpdateSt::GetSPX)
        .Func("IsPMoveable", &CComUpdateSt::IsPMoveable)
        .Func("IsPBound", &CComUpdateSt::IsPBound)
        .Func("CheckPosState", &CComUpdateSt::CheckPosState)
        .Func("CheckPosState_Enemy", &CComUpdateSt::CheckPosState_Enemy)
        .Func("CheckPState", &CComUpdateSt::CheckPState)
        .Func("CheckEState", &CComUpdateSt::CheckEState)
        .Func("GetTobiTime", &CComUpdateSt::GetTobiTime)
        .Func("GetComJumpLen", &CComUpdateSt::GetComJumpLen)
        .Func("GetPlayerMuteki", &CComUpdateSt::GetPlayerMuteki);
    bcom.Bind("UpdateSt", cls);
    Sqrat::ConstTable consts(vm);
    // Each flag is registered under both prefixes, so _eComMoveFlag_HitNext and _eCMF_HitNext are
    // the same 4.
    for (const char* prefix : {"_eComMoveFlag_", "_eCMF_"}) {
        for (const ComConstant& c : kMoveFlags) {
            // Going through int32_t makes ButtonHold -2147483648 whatever the width of SQInteger,
            // the same 32 bits as in a signed flag word.
            consts.Const((std::string(prefix) + c.name).c_str(), SQInteger(int32_t(c.value)));
        }
    }
    for (const ComConstant& c : kOtherConstants) consts.Const(c.name, SQInteger(int32_t(c.value)));
    Sqrat::RootTable root(vm);
    root.Bind("BMvCoreConst", consts);
    root.Bind("BCom", bcom);
    return 1;
}
