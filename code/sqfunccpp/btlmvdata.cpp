/*
 * Converts the move-script records to and from packed big-endian byte images, and binds those
 * records as classes that scripts can use. For the two fixed-size records, the writer and the
 * reader walk one shared list of member pointers, so the order of the listed fields is defined
 * once for both directions. The status stack has an image of variable length, in which objects
 * travel as battle ids and are looked up again on reading. Sizes are checked before the target is
 * changed, because the low-level put helpers do no checking of their own.
 */
#include "code/sqfunccpp/btlmvdata.h"

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "base/bytestream.h"

using namespace BtlMvFunc;
using bytes::ByteReader;
using bytes::StoreU16BE;
using bytes::StoreU32BE;

namespace {

// The 13 sixteen-bit words of MvStatus after its two 32-bit counters, in image order.
std::array<int16_t*, 13> StatusWords(MvStatus& s)
{
    // The order here is the image format: moving an entry changes writer and reader alike, and
    // images saved earlier would then load into the wrong fields. The pointers refer into `s`, so
    // the array must not outlive it. Together with three 16-bit and two 32-bit fields ahead of
    // them, the words make 6 + 8 + 26 = 40 bytes.
    return {&s.isUpdate, &s.isFrameUpdate, &s.DataPattern, &s.DataFrame, &s.isLanding, &s.DataDelayVal, &s.DataDelay,
            &s.flags,    &s.FrameID,       &s.Param0,      &s.Param1,    &s.Param2,    &s.Param3};
}

std::array<int16_t*, 7> HitWords(MvHitStatus& s)
{
    // Seven words of two bytes give the 14-byte image. Count sits fourth here although the script
    // binding names it last; only this order matters to the image.
    return {&s.Type, &s.PosState, &s.isDown, &s.Count, &s.isFirstUpdate, &s.isCatchFlag, &s.isMoveable};
}

// Takes the cursor by reference and moves it on, so successive calls pack values without padding.
// It has no bounds check: the caller must have made sure of the room first. The unsigned cast
// keeps the bit pattern, so -1 is stored as FF FF.
void Put16(uint8_t*& p, int16_t v)
{
    StoreU16BE(p, uint16_t(v));
    p += 2;
}
// The 32-bit counterpart of Put16, with the same duty on the caller to check the room beforehand.
void Put32(uint8_t*& p, int32_t v)
{
    StoreU32BE(p, uint32_t(v));
    p += 4;
}

}  // namespace

std::size_t WriteMvStatus(const MvStatus& status, std::span<uint8_t> out)
{
    // This one test covers every Put call below. A larger buffer is accepted, and its bytes past
    // the image stay untouched.
    if (out.size() < kMvStatusImageSize) return 0;
    // StatusWords needs a mutable record because the reader assigns through the same pointers, so
    // the const input is copied rather than cast.
    MvStatus s = status;
    uint8_t* p = out.data();
    // The fields land at offsets 0, 2, 4, 6 and 10, and the word list starts at 14. The 32-bit
    // counters are therefore not aligned to four bytes, and the record cannot be copied to the
    // image as one block.
    Put16(p, s.CharaNo);
    Put16(p, s.CallCount);
    Put16(p, s.FrameCallCount);
    Put32(p, s.MvCount);
    Put32(p, s.MvCountFrame);
    for (int16_t* w : StatusWords(s)) Put16(p, *w);
    return kMvStatusImageSize;
}

std::size_t ReadMvStatus(MvStatus& s, std::span<const uint8_t> in)
{
    // Checking the whole length up front means no read below can run short, so a refused image
    // never leaves a half-filled record.
    if (in.size() < kMvStatusImageSize) return 0;
    ByteReader r(in);
    s.CharaNo = r.i16be();
    s.CallCount = r.i16be();
    s.FrameCallCount = r.i16be();
    s.MvCount = r.i32be();
    s.MvCountFrame = r.i32be();
    // Must follow the same sequence as WriteMvStatus, since the image holds no field tags that
    // would reveal a shift.
    for (int16_t* w : StatusWords(s)) *w = r.i16be();
    return kMvStatusImageSize;
}

std::size_t WriteMvHitStatus(const MvHitStatus& status, std::span<uint8_t> out)
{
    if (out.size() < kMvHitStatusImageSize) return 0;
    // Copied for the same reason as in WriteMvStatus: HitWords hands out mutable pointers.
    MvHitStatus s = status;
    uint8_t* p = out.data();
    for (int16_t* w : HitWords(s)) Put16(p, *w);
    return kMvHitStatusImageSize;
}

std::size_t ReadMvHitStatus(MvHitStatus& s, std::span<const uint8_t> in)
{
    if (in.size() < kMvHitStatusImageSize) return 0;
    ByteReader r(in);
    for (int16_t* w : HitWords(s)) *w = r.i16be();
    return kMvHitStatusImageSize;
}

// Four bytes of count, then 8 for the object and 4 for the command word of each entry. A stack of
// depth 3 takes 4 + 36 = 40 bytes. Callers can use it to size the buffer for WriteStatusStack.
std::size_t StatusStackImageSize(const CBtlStatusStack& stack) { return 4 + 12 * stack.Depth(); }

std::size_t WriteStatusStack(const CBtlStatusStack& stack, std::span<uint8_t> out)
{
    const std::size_t size = StatusStackImageSize(stack);
    // Nothing is written unless the complete stack fits, so a caller never gets a truncated image.
    if (out.size() < size) return 0;
    uint8_t* p = out.data();
    Put32(p, int32_t(stack.Depth()));
    for (std::size_t i = 0; i < stack.Depth(); ++i) {
        const BTL_STATUS_ENTRY e = stack.Entry(i);
        // An entry may have no object; it is stored as id 0 and still takes its full 12 bytes,
        // which keeps the count and the offsets right.
        const uint32_t id = e.object ? e.object->id : 0;
        Put32(p, 0);  // the high half of the 64-bit object word
        Put32(p, int32_t(id));
        Put32(p, int32_t(e.word));
    }
    return size;
}

std::size_t ReadStatusStack(CBtlStatusStack& stack, std::span<const uint8_t> in)
{
    ByteReader r(in);
    const uint32_t count = r.u32be();
    // The ok() test has to come first: with fewer than 4 bytes, `in.size() - 4` would wrap to a
    // huge unsigned number. Dividing the remaining length, instead of multiplying the count, keeps
    // a large count from overflowing. With 40 bytes the limit is 36 / 12 = 3, so a count of 4 is
    // refused. Bytes after the last entry are allowed and not consumed.
    if (!r.ok() || count > (in.size() - 4) / 12) return 0;
    // Cleared only once the length is known to be good, so a refused record leaves the old entries
    // in place.
    stack.Clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t object = r.u64be();
        const uint32_t word = r.u32be();
        // A value above 32 bits, which includes negative ones read as unsigned, cannot be a battle
        // id. Without the test the cast would cut 0x100000005 down to 5 and could pick an
        // unrelated object.
        CHARA_DATA* o = object <= UINT32_MAX ? ResolveObject(uint32_t(object)) : nullptr;
        // Pushed even when the object is null, so the depth and the command word of the entry
        // survive. Entries go in by the order in which WriteStatusStack wrote them.
        stack.Push({o, word});
    }
    // The count is widened before the multiplication, so the product is computed in size_t and not
    // in 32 bits.
    return 4 + 12 * std::size_t(count);
}

// The quoted names are what scripts use, so renaming one breaks scripts that refer to it. Each
// binding carries its own member pointer, which is why the order within a chain may differ from
// memory order without effect on the images.
void RegisterMoveDataClasses(HSQUIRRELVM vm, Sqrat::Table& table)
{
    using Sqrat::Class;
    table.Bind("CCharaVector", Class<CCharaVector>(vm)
                                   .Var("x", &CCharaVector::x)
                                   .Var("y", &CCharaVector::y)
                                   .Var("addx", &CCharaVector::addx)
                                   .Var("addy", &CCharaVector::addy));
    table.Bind("CCharaPosition", Class<CCharaPosition>(vm).Var("x", &CCharaPosition::x).Var("y", &CCharaPosition::y));
    table.Bind("CCharaRect", Class<CCharaRect>(vm)
                                 .Var("sx", &CCharaRect::sx)
                                 .Var("sy", &CCharaRect::sy)
                                 .Var("ex", &CCharaRect::ex)
                                 .Var("ey", &CCharaRect::ey));
    table.Bind("CCharaPoint4", Class<CCharaPoint4>(vm)
                                   .Var("x0", &CCharaPoint4::x0)
                                   .Var("y0", &CCharaPoint4::y0)
                                   .Var("x1", &CCharaPoint4::x1)
                                   .Var("y1", &CCharaPoint4::y1)
                                   .Var("x2", &CCharaPoint4::x2)
                                   .Var("y2", &CCharaPoint4::y2)
                                   .Var("x3", &CCharaPoint4::x3)
                                   .Var("y3", &CCharaPoint4::y3));
    // Most fields are offered both as a variable and through a getter; FrameCallCount is available
    // as a variable only.
    table.Bind("MvStatus", Class<MvStatus>(vm)
                               .Var("CharaNo", &MvStatus::CharaNo)
                               .Var("CallCount", &MvStatus::CallCount)
                               .Var("FrameCallCount", &MvStatus::FrameCallCount)
                               .Var("isUpdate", &MvStatus::isUpdate)
                               .Var("MvCount", &MvStatus::MvCount)
                               .Var("MvCountFrame", &MvStatus::MvCountFrame)
                               .Var("isFrameUpdate", &MvStatus::isFrameUpdate)
                               .Var("isLanding", &MvStatus::isLanding)
                               .Var("DataPattern", &MvStatus::DataPattern)
                               .Var("DataFrame", &MvStatus::DataFrame)
                               .Var("DataDelayVal", &MvStatus::DataDelayVal)
                               .Var("DataDelay", &MvStatus::DataDelay)
                               .Var("flags", &MvStatus::flags)
                               .Var("FrameID", &MvStatus::FrameID)
                               .Var("Param0", &MvStatus::Param0)
                               .Var("Param1", &MvStatus::Param1)
                               .Var("Param2", &MvStatus::Param2)
                               .Var("Param3", &MvStatus::Param3)
                               .Func("GetCharaNo", &MvStatus::GetCharaNo)
                               .Func("GetCallCount", &MvStatus::GetCallCount)
                               .Func("GetMvCount", &MvStatus::GetMvCount)
                               .Func("GetMvCountFrame", &MvStatus::GetMvCountFrame)
                               .Func("IsUpdate", &MvStatus::IsUpdate)
                               .Func("IsFrameUpdate", &MvStatus::IsFrameUpdate)
                               .Func("GetDataPattern", &MvStatus::GetDataPattern)
                               .Func("GetDataFrame", &MvStatus::GetDataFrame)
                               .Func("GetFrameID", &MvStatus::GetFrameID)
                               .Func("IsLanding", &MvStatus::IsLanding)
                               .Func("GetDataDelayVal", &MvStatus::GetDataDelayVal)
                               .Func("GetDataDelay", &MvStatus::GetDataDelay)
                               .Func("GetFlags", &MvStatus::GetFlags)
                               .Func("GetParam0", &MvStatus::GetParam0)
                               .Func("GetParam1", &MvStatus::GetParam1)
                               .Func("GetParam2", &MvStatus::GetParam2)
                               .Func("GetParam3", &MvStatus::GetParam3));
    // IsDown is the only getter; the other words are reached as variables.
    table.Bind("MvHitStatus", Class<MvHitStatus>(vm)
                                  .Var("Type", &MvHitStatus::Type)
                                  .Var("PosState", &MvHitStatus::PosState)
                                  .Var("isDown", &MvHitStatus::isDown)
                                  .Var("isFirstUpdate", &MvHitStatus::isFirstUpdate)
                                  .Var("isCatchFlag", &MvHitStatus::isCatchFlag)
                                  .Var("isMoveable", &MvHitStatus::isMoveable)
                                  .Var("Count", &MvHitStatus::Count)
                                  .Func("IsDown", &MvHitStatus::IsDown));
    table.Bind("MvHitImpactInfo", Class<MvHitImpactInfo>(vm)
                                      .Var("type", &MvHitImpactInfo::type)
                                      .Var("d_state", &MvHitImpactInfo::d_state)
                                      .Var("atk_guard", &MvHitImpactInfo::atk_guard)
                                      .Var("atk_throw", &MvHitImpactInfo::atk_throw)
                                      .Var("def_guard", &MvHitImpactInfo::def_guard)
                                      .Var("kxt_break", &MvHitImpactInfo::kxt_break)
                                      .Var("armor_break", &MvHitImpactInfo::armor_break)
                                      .Var("counterhit", &MvHitImpactInfo::counterhit)
                                      .Var("counterhittmp", &MvHitImpactInfo::counterhittmp)
                                      .Var("vectortype", &MvHitImpactInfo::vectortype)
                                      .Var("flags", &MvHitImpactInfo::flags));
    table.Bind("MvHitEffectInfo", Class<MvHitEffectInfo>(vm).Var("vectortype", &MvHitEffectInfo::vectortype));
    table.Bind("MvInterruptInfo", Class<MvInterruptInfo>(vm)
                                      .Var("type", &MvInterruptInfo::type)
                                      .Var("Param0", &MvInterruptInfo::Param0)
                                      .Var("Param1", &MvInterruptInfo::Param1)
                                      .Var("Param2", &MvInterruptInfo::Param2)
                                      .Var("Param3", &MvInterruptInfo::Param3)
                                      .Var("Param4", &MvInterruptInfo::Param4));
    table.Bind("MvRecoverStatus",
               Class<MvRecoverStatus>(vm).Var("Type", &MvRecoverStatus::Type).Var("Stick", &MvRecoverStatus::Stick));
    table.Bind("MvRoundStatus", Class<MvRoundStatus>(vm)
                                    .Var("Time", &MvRoundStatus::Time)
                                    .Var("TimeUpdate", &MvRoundStatus::TimeUpdate)
                                    .Var("Round", &MvRoundStatus::Round)
                                    .Var("WinType", &MvRoundStatus::WinType)
                                    .Var("isKo", &MvRoundStatus::isKo)
                                    .Var("isMyKo", &MvRoundStatus::isMyKo)
                                    .Var("isWinRound", &MvRoundStatus::isWinRound)
                                    .Var("isLoseRound", &MvRoundStatus::isLoseRound)
                                    .Var("isExtraRound", &MvRoundStatus::isExtraRound)
                                    .Var("isFirstLoseRound", &MvRoundStatus::isFirstLoseRound)
                                    .Var("CharaMoveMode", &MvRoundStatus::CharaMoveMode));
    // Both bound members start at -1, so a script that sees a default instance reads -1 and not 0.
    // The `spare` word is left unbound.
    table.Bind("MvNetworkInfo", Class<MvNetworkInfo>(vm)
                                    .Var("NetworkVsMode", &MvNetworkInfo::NetworkVsMode)
                                    .Var("NetworkVsControlType", &MvNetworkInfo::NetworkVsControlType));
    // The word array itself is not bound; scripts can only ask through these functions and cannot
    // assign to it.
    table.Bind("MvStageStatus", Class<MvStageStatus>(vm)
                                    .Func("IsStoryBattle", &MvStageStatus::IsStoryBattle)
                                    .Func("IsTrainingBattle", &MvStageStatus::IsTrainingBattle)
                                    .Func("GetCpuChara", &MvStageStatus::GetCpuChara)
                                    .Func("GetPcChara", &MvStageStatus::GetPcChara)
                                    .Func("GetStartSide", &MvStageStatus::GetStartSide));
}
