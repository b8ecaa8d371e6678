/*
 * Exposes battle objects to Squirrel scripts: creating them, changing their flags and palettes,
 * testing their boxes against each other, and reading random numbers, angles and camera positions.
 * Callbacks that act on an object take it from Current() and return a neutral value when there is
 * none, while object results travel back as a CCharaData holding an id that is resolved again on
 * use. A box test runs through one pipeline: a script array becomes a BOX_SELECTION, Select picks
 * the slots, Point ties them to an object's pattern and frame, Box reads them, and WorldRect
 * places them for Overlap. CheckJudra and CheckJudra2 run that pipeline in one call, whereas
 * CBtlSqCheckRect keeps its place in the object list so that repeated Check calls step through the
 * hits. RegisterBMvEffTable publishes it all as the root table BMvEff.
 */
#include "code/sqfunccpp/btlsq_effobject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "code/btlfunc/effects/btleffect.h"
#include "code/sqfunccpp/btlhudsq.h"
#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/sqfunccpp/btlsq_efftools.h"
#include "code/sqfunccpp/sqconstants.h"
#include "code/squirrelfunc/sqslotread.h"

using BtlMvFunc::CCharaPosition;
using BtlMvFunc::CCharaRect;
using BtlMvFunc::CCharaVector;
using BtlSqCoreFunc::CCharaData;
using BtlSqEffObject::BOX_SELECTION;
using BtlSqEffObject::CBtlSqCheckRect;
using BtlSqEffObject::CPointStatus;
using namespace effscript;

namespace {

// Divisor that turns a raw draw into a fraction. It equals 2^31 - 1, and the arithmetic is done in
// double because a float cannot hold a 31-bit draw exactly.
constexpr double kRandomModulus = 2147483647.0;

// ---- Effect objects ------------------------------------------------------------------------------

// The pattern table a data type names: 0 the object's own, 1 the battle's shared effect data.
const CHARA_DATA* PatternOwner(const CHARA_DATA& o, int32_t dataType)
{
    // Other data types give nullptr, which ResolvePatternRef reports as -1 for a name. Integer
    // references never reach this choice.
    if (dataType == 0) return &o;
    if (dataType == 1) return &Battle().CommonEffectPlayer();
    return nullptr;
}

int GetPatternNum(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return -1;
    // An integer in "pat" comes back unchanged, so only a name is really looked up here. A missing
    // slot gives -1.
    return ResolvePatternRef(*o, args.GetSlot("pat"), SqGetIntSlot(args, "datatype", 0));
}

// Creates a child of the current object and returns its handle, or an empty CCharaData when any
// step fails. The start pattern is resolved before the object is made, so a bad name leaves no
// half-set-up object behind.
CCharaData CreateObject(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return {};
    OBJECT_CREATE_REQUEST request;
    request.parent = o;
    // Only the low eight bits survive the cast: a script value of 0x104 arrives as 4. Higher
    // object flags have to be set through SetObjectFlags afterwards.
    request.flags = uint8_t(SqGetIntSlot(args, "flags", 0));
    request.x = SqGetIntSlot(args, "x", 0);
    request.y = SqGetIntSlot(args, "y", 0);
    request.moveName = SqGetStdStringSlot(args, "mvname", "");
    request.dataKind = SqGetIntSlot(args, "datatype", 0);
    request.objectNumber = SqGetIntSlot(args, "id", 0);
    int32_t pattern = -1, frame = -1;
    const Sqrat::Object start = args.GetSlot("start_pat");
    if (!start.IsNull()) {
        pattern = ResolvePatternRef(*o, start, request.dataKind);
        if (pattern < 0) return {};  // a start pattern that names nothing creates nothing
        // The start frame is read only together with a start pattern; "start_frame" alone has no
        // effect.
        frame = SqGetIntSlot(args, "start_frame", -1);
    }
    PL_EFFECT* e = CreateEffectObject(request);
    if (e == nullptr) return {};
    if (pattern != -1 || frame != -1) chara::ChangePattern(*e, pattern, frame);
    // The handle carries the id instead of a pointer, so a script may keep it after the object is
    // gone and Resolve decides later whether it still names something.
    return CCharaData{1, e->id};
}

// Finds the index of the frame carrying an id. A negative pattern means the one now playing, which
// is how GetFrameIDNum uses it; an object without a pattern table ends up with a null pattern and
// the result -1.
int GetFrameIDNum_Pat(int pattern, int id)
{
    CHARA_DATA* o = Current();
    if (o == nullptr) return -1;
    const CJudraPattern* p = pattern < 0 ? o->currentPattern : (o->patternTable ? o->patternTable->Pattern(pattern) : nullptr);
    return FrameIndexOfId(p, id);
}
int GetFrameIDNum(int id) { return GetFrameIDNum_Pat(-1, id); }

// Runs one frame command {type, no, param[12]} on the current object as a pattern frame would.
int StdCall(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    CJudraEffect command;
    command.type = SqGetIntSlot(args, "type", 0);
    // Type 0 counts as no command and is reported as not run, the same result as a missing "type"
    // slot.
    if (command.type == 0) return 0;
    command.number = SqGetIntSlot(args, "no", 0);
    // Parameters the script leaves out or gives as non-integers keep the values that CJudraEffect
    // starts with.
    ReadIntegerParams(args.GetSlot("param"), command.params);
    ExecEffectCommand(*o, command);
    return 1;
}

int SetObjectFlagsFn(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    SetObjectFlags(*o, uint32_t(SqGetIntSlot(args, "flags", 0)));
    return 1;
}
int CheckObjectFlags(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    // Returns the matching bits, not 0 or 1. With flags 12 asked and only bit 4 set on the object
    // the result is 4, so scripts should test for nonzero.
    return int(o->objectFlags & uint32_t(SqGetIntSlot(args, "flags", 0)));
}
int EraseObjectFlags(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    ClearObjectFlags(*o, uint32_t(SqGetIntSlot(args, "flags", 0)));
    return 1;
}
int ObjProcFlags_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    // The mask limits scripts to the four low bits, the ones that have _ObjProcFlag constants;
    // other bits of processFlags cannot be set or cleared from here.
    o->processFlags |= uint32_t(SqGetIntSlot(args, "flags", 0)) & 15u;
    return 1;
}
int ObjProcFlags_Erase(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    o->processFlags &= ~(uint32_t(SqGetIntSlot(args, "flags", 0)) & 15u);
    return 1;
}
int ObjType_Set(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    // Fighters are refused, so the object type can be changed on effects only.
    if (o == nullptr || args.GetType() != OT_TABLE || !o->IsEffect()) return 0;
    o->objectType = SqGetIntSlot(args, "type", 1);
    return 1;
}
void SetExist(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return;
    // Combines "level" with the existing bits according to "mode". With existFlags 768 and level
    // 512, mode 1 leaves 768, mode 2 gives 256, mode 3 gives 256, and mode 0 or an unknown mode
    // replaces the word with 512.
    const uint32_t level = uint32_t(SqGetIntSlot(args, "level", 0));
    switch (SqGetIntSlot(args, "mode", 0)) {
    case 1: o->existFlags |= level; break;
    case 2: o->existFlags &= ~level; break;
    case 3: o->existFlags ^= level; break;
    default: o->existFlags = level; break;
    }
}
void SetObjectRender(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return;
    // The mode is stored once for the whole battle, not per object, so a later call from another
    // object replaces it. Type 1 also records the caller's side; an unknown type leaves the
    // previous mode in place.
    OBJECT_RENDER_MODE& m = Battle().scriptWords.renderMode;
    switch (SqGetIntSlot(args, "type", 0)) {
    case 0: m = {0, -1, -1}; break;
    case 1: m = {1, o->side, 0}; break;
    case 2: m = {1, -1, -1}; break;
    default: break;
    }
}

// Writes one palette word into the object and, when deep, into its whole child tree. The walk is
// bounded by the pool size, so a child list that loops cannot hold the frame.
void SetPaletteWord(CHARA_DATA& o, int word, int32_t value, bool deep)
{
    // An explicit stack replaces recursion, so a deep child tree costs heap memory and not call
    // depth.
    std::vector<CHARA_DATA*> pending{&o};
    for (size_t visited = 0; !pending.empty() && visited <= size_t(kObjectCount); ++visited) {
        CHARA_DATA* c = pending.back();
        pending.pop_back();
        c->paletteSlots[size_t(word)] = value;
        if (!deep) break;
        for (ObjectId child : c->children) {
            // Ids that no longer resolve are skipped, and the starting object is never queued a
            // second time.
            if (CHARA_DATA* d = ResolveObject(child); d != nullptr && d != &o) pending.push_back(d);
        }
    }
}
void SetPaletteSlot(int slot, int deep)
{
    // Word 0 of paletteSlots is the one GetPaletteSlot reads back; SetOtherPalette writes word 1.
    if (CHARA_DATA* o = Current()) SetPaletteWord(*o, 0, slot, deep != 0);
}
int GetPaletteSlot()
{
    CHARA_DATA* o = Current();
    return o ? o->paletteSlots[0] : 0;
}
void SetOtherPalette(int number, int deep)
{
    if (CHARA_DATA* o = Current()) SetPaletteWord(*o, 1, number, deep != 0);
}
int GetMyObjectCount()
{
    CHARA_DATA* o = Current();
    // Counts the ids in the direct child list without resolving them; grandchildren are not
    // included.
    return o ? int(o->children.size()) : 0;
}
void SetDefaultExtendedEffectDrawing(int flag)
{
    if (CHARA_DATA* o = Current()) o->scriptWords.extendedEffectDrawing = flag != 0 ? 1 : 0;
}

// ---- Box queries ---------------------------------------------------------------------------------

using Rect = std::array<int32_t, 4>;

// The world rectangle of a box read in pixels: mirrored by facing, scaled to position units and
// moved to the object's position.
Rect WorldRect(const CHARA_DATA& o, const int32_t b[4], bool mirror)
{
    // Mirroring negates the two x edges and also swaps them, so the left edge stays smaller than
    // the right, as Overlap requires. Box {10, -80, 30, 0} on a mirrored object at (12800, 0)
    // gives x from -30 to -10 pixels, hence {8960, -10240, 11520, 0}.
    const int32_t x1 = mirror ? -b[2] : b[0], x2 = mirror ? -b[0] : b[2];
    const int32_t wx = chara::WorldX(o), wy = chara::WorldY(o);
    return {x1 * 128 + wx, b[1] * 128 + wy, x2 * 128 + wx, b[3] * 128 + wy};
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap. Both must be
// ordered left to right and top to bottom.
bool Overlap(const Rect& s, const Rect& t) { return s[1] < t[3] && t[0] < s[2] && t[1] < s[3] && s[0] < t[2]; }

// Reads [kind, first, count] from a script array; false when it is not an array.
bool ReadSelection(Sqrat::Object value, int32_t& kind, int32_t& first, int32_t& count)
{
    // The outputs are written only on success, so callers must not read them after false. Elements
    // that are missing from a short array count as 0, and a count of 0 later means the rest of the
    // bank.
    if (value.GetType() != OT_ARRAY) return false;
    SQ_ObjectArray a(value);
    Sqrat::Object item;
    int32_t v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (a.GetAt(item, i)) v[i] = SqObjectToInt(item, 0);
    }
    kind = v[0];
    first = v[1];
    count = v[2];
    return true;
}

// Whether a candidate of the object list takes part in a box test of `source`.
bool IsCandidate(const CHARA_DATA& c, const CHARA_DATA& source, int32_t flags)
{
    // Filters by relation to the source before any box is read. Bit 1 admits fighters of the other
    // side, 2 its objects, 4 fighters of the same side and 8 objects of the same side; 9 therefore
    // means opposing fighters plus friendly objects. The source never hits itself.
    if (&c == &source) return false;
    // 3840 is 256 + 512 + 1024 + 2048, so with bit 16 a candidate drops out when any one of its
    // four box-disabling bits is set.
    if ((flags & 16) && (c.existFlags & 3840u)) return false;
    if (c.objectClass >= 1 && c.objectClass < kObjClassEffectMin) return false;
    const bool same = c.side == source.side;
    if (c.IsFighter()) {
        const PLAYER_DATA* p = c.GetRootPlayer();
        // A fighter whose root player has this flag is left out whatever the side bits say.
        if (p != nullptr && (p->playerFlags & 4u)) return false;
        return ((flags & 4) && same) || ((flags & 1) && !same);
    }
    return ((flags & 8) && same) || ((flags & 2) && !same);
}

std::vector<Rect> SourceRects(const BOX_SELECTION& s)
{
    std::vector<Rect> rects;
    // A source that no longer exists gives an empty list, and the tests that follow then find
    // nothing.
    const CHARA_DATA* o = ResolveObject(s.object);
    if (o == nullptr) return rects;
    int32_t b[4];
    for (int32_t j = 0; j < s.count; ++j) {
        if (s.Box(j, b)) rects.push_back(WorldRect(*o, b, o->facing == 1));
    }
    return rects;
}

// The target selection pointed at a candidate, tested against the source rectangles.
bool TestCandidate(const std::vector<Rect>& sources, BOX_SELECTION& dst, const CHARA_DATA& c, Rect* hit)
{
    // Re-points the selection at each candidate, so the same slot numbers are read from that
    // candidate's current pattern and frame. The caller's dst is changed by this.
    dst.Point(c);
    int32_t b[4];
    for (const Rect& s : sources) {
        for (int32_t j = 0; j < dst.count; ++j) {
            if (!dst.Box(j, b)) continue;
            const Rect t = WorldRect(c, b, c.facing == 1);
            if (Overlap(s, t)) {
                // Reports the target's whole world rectangle, not the area shared with the source.
                // The output stays untouched when nothing overlaps.
                if (hit) *hit = t;
                return true;
            }
        }
    }
    return false;
}

// One source selection against one target selection over the whole object list.
CHARA_DATA* CoreTest(const CHARA_DATA& source, const BOX_SELECTION& src, BOX_SELECTION dst, int32_t flags)
{
    // Takes dst by value, since TestCandidate re-points it for each candidate. Source rectangles
    // are built once before the loop, and the first hit in list order wins, with no regard to
    // distance.
    if (src.count == 0 || dst.count == 0 || flags == 0) return nullptr;
    const std::vector<Rect> sources = SourceRects(src);
    const CHARA_LIST& list = Battle().charaList;
    for (int i = 0; i < list.count; ++i) {
        CHARA_DATA* c = list.Valid(i);
        if (c == nullptr || !IsCandidate(*c, source, flags)) continue;
        if (TestCandidate(sources, dst, *c, nullptr)) return c;
    }
    return nullptr;
}

BOX_SELECTION SelectionOn(const CHARA_DATA& o, int32_t kind, int32_t first, int32_t count)
{
    BOX_SELECTION s;
    s.Select(first, count, kind);
    s.Point(o);
    return s;
}

CCharaData CheckJudra(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return {};
    int32_t sk, sf, sc, dk, df, dc;
    if (!ReadSelection(args.GetSlot("src"), sk, sf, sc) || !ReadSelection(args.GetSlot("dst"), dk, df, dc)) return {};
    BOX_SELECTION dst;
    dst.Select(df, dc, dk);
    // The default of 1 tests fighters of the other side only. The target selection is left
    // unpointed here because it has no object until a candidate is tried.
    CHARA_DATA* hit = CoreTest(*o, SelectionOn(*o, sk, sf, sc), dst, SqGetIntSlot(args, "flags", 1));
    return hit ? CCharaData{1, hit->id} : CCharaData{};
}

std::vector<BOX_SELECTION> ReadSelections(Sqrat::Object value, const CHARA_DATA* on)
{
    std::vector<BOX_SELECTION> out;
    if (value.GetType() != OT_ARRAY) return out;
    SQ_ObjectArray a(value);
    Sqrat::Object item;
    for (int i = 0; i < a.GetSize(); ++i) {
        int32_t k, f, c;
        // Malformed entries are dropped and the rest are kept, so the result can be shorter than
        // the script's array.
        if (!a.GetAt(item, i) || !ReadSelection(item, k, f, c)) continue;
        BOX_SELECTION s;
        s.Select(f, c, k);
        if (on) s.Point(*on);
        out.push_back(s);
    }
    return out;
}

CCharaData CheckJudra2(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return {};
    const int32_t flags = SqGetIntSlot(args, "flags", 1);
    // Targets are parsed once with no object attached; sources are pointed at the current object
    // straight away because their rectangles are read from it.
    const std::vector<BOX_SELECTION> dsts = ReadSelections(args.GetSlot("dst"), nullptr);
    CHARA_DATA* result = nullptr;
    for (const BOX_SELECTION& src : ReadSelections(args.GetSlot("src"), o)) {
        for (const BOX_SELECTION& dst : dsts) {
            if (CHARA_DATA* hit = CoreTest(*o, src, dst, flags)) {
                result = hit;
                // Leaves only the loop over targets. The next source is still tried, and a hit
                // there replaces this one, so the result belongs to the last source that hit
                // anything.
                break;
            }
        }
    }
    return result ? CCharaData{1, result->id} : CCharaData{};
}

// Returns one box of the current object in the form chosen by "flags". Without bits 1 and 2 the
// result is in world units; bit 4 turns off mirroring by facing.
CCharaRect GetJudraRect(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return {};
    SQ_ObjectArray check(args.GetSlot("check"));
    if (check.GetType() != OT_ARRAY) return {};
    int32_t kind, first, unused;
    ReadSelection(check, kind, first, unused);
    // A kind outside the four selects nothing, and the read then finds the push box slot.
    if (kind < 0 || kind > 3) kind = first = 0;
    const BOX_SELECTION s = SelectionOn(*o, kind, first, 1);
    const int32_t flags = SqGetIntSlot(args, "flags", 0);
    const bool noMuki = (flags & 4) != 0;
    int32_t b[4];
    // An absent or empty box is reported through sx, so scripts should compare sx with
    // _Judra_Error before using the rectangle.
    if (!s.Box(0, b)) return CCharaRect{kJudraError, 0, 0, 0};
    const bool mirrorByFacing = !noMuki && o->facing == 1;
    // Bit 2 gives an offset from the object in position units and is tested before bit 1, so it
    // wins when both are set. Box {10, -80, 30, 0} on an object with facing 1 becomes {-3840,
    // -10240, -1280, 0}.
    if (flags & 2) {
        const int32_t x1 = mirrorByFacing ? -b[2] : b[0], x2 = mirrorByFacing ? -b[0] : b[2];
        return {x1 * 128, b[1] * 128, x2 * 128, b[3] * 128};
    }
    if (flags & 1) {
        if (noMuki) return {b[0], b[1], b[2], b[3]};
        return {-b[2], b[1], -b[0], b[3]};
    }
    const Rect r = WorldRect(*o, b, mirrorByFacing);
    return {r[0], r[1], r[2], r[3]};
}

int IsAttackRect()
{
    CHARA_DATA* o = Current();
    if (o == nullptr || (o->existFlags & kExistNoAttackJudra) || o->attackBoxMark == 0) return 0;
    // Tells apart two states with attack boxes present: 2 while hits remain and 1 once hitsLeft is
    // 0. The result 0 means no box is marked or the object's attack boxes are switched off.
    return o->hitsLeft != 0 ? 2 : 1;
}
int IsKuraiRect()
{
    CHARA_DATA* o = Current();
    return o != nullptr && !(o->existFlags & kExistNoKuraiJudra) && o->hurtBoxMark != 0 ? 1 : 0;
}

// ---- Random numbers and geometry -----------------------------------------------------------------

int Random() { return Battle().random.Next(); }
// Rounding to float can bring a draw close to the modulus up to exactly 1.0, so callers must not
// rely on the result staying below 1.
float Random_F() { return float(double(Battle().random.Next()) / kRandomModulus); }
// The cast cuts off the fraction. A draw of 1073741823 with n = 10 gives 4.99..., hence 4.
int Random_Limit(int n) { return int(double(Battle().random.Next()) / kRandomModulus * double(n)); }
// Doubling the fraction and taking away 1 centres the range on zero: a draw of 0 gives -n, and
// larger draws rise towards n.
float Random_FAbs(int n) { return float((2.0 * double(Battle().random.Next()) / kRandomModulus - 1.0) * double(n)); }

// Picks a point in a rectangle, given either as a CCharaRect in "rect" or as separate edge slots.
// When "rect" is present but holds something else, the edges stay 0 and the separate slots are not
// consulted.
CCharaPosition Random_PointRect(Sqrat::Object args)
{
    int32_t sx = 0, sy = 0, ex = 0, ey = 0;
    if (args.GetType() == OT_TABLE) {
        const Sqrat::Object rect = args.GetSlot("rect");
        if (!rect.IsNull()) {
            if (const CCharaRect* r = rect.GetType() == OT_INSTANCE ? rect.Cast<CCharaRect*>() : nullptr) {
                sx = r->sx, sy = r->sy, ex = r->ex, ey = r->ey;
            }
        } else {
            sx = SqGetIntSlot(args, "sx", 0), sy = SqGetIntSlot(args, "sy", 0);
            ex = SqGetIntSlot(args, "ex", 0), ey = SqGetIntSlot(args, "ey", 0);
        }
    }
    CRandomGenerator& g = Battle().random;
    // The draws are separate statements so that x always takes the first and y the second; two are
    // used up even for an empty rectangle, which keeps the sequence predictable.
    const double a = g.Next();
    // Widening to 64 bits keeps ex - sx from overflowing when the edges lie far apart. With sx =
    // -100, ex = 300 and a draw of 1073741823, 400 * 0.4999... is cut to 199 and x becomes 99.
    const int32_t x = sx + int32_t(double(int64_t(ex) - sx) * a / kRandomModulus);
    const double b = g.Next();
    const int32_t y = sy + int32_t(double(int64_t(ey) - sy) * b / kRandomModulus);
    return {x, y};
}

CCharaPosition Random_PointRad(Sqrat::Object args)
{
    const bool table = args.GetType() == OT_TABLE;
    const int32_t rx = table ? SqGetIntSlot(args, "radx", 0) : 0;
    const int32_t ry = table ? SqGetIntSlot(args, "rady", 0) : 0;
    // Returns before drawing, so a call without radii does not advance the random sequence.
    if (rx == 0 && ry == 0) return {};
    const double theta = 2.0 * (double(Battle().random.Next()) / kRandomModulus * 3.14159265);
    // The point lies on the ellipse itself, not inside it. Angle 0 gives (0, -rady) and a quarter
    // turn gives (radx, 0), matching the angles that MeasureVector reports.
    return {int32_t(std::sin(theta) * rx), int32_t(-std::cos(theta) * ry)};
}

CPointStatus GetPointStatus(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return {};
    // The slots are tried in the order target, position, charavector, points, and the first usable
    // one decides. A target handle that no longer resolves falls through to the next slot. Only
    // the first two are measured from the current object.
    const int32_t px = chara::WorldX(*o), py = chara::WorldY(*o);
    const Sqrat::Object target = args.GetSlot("target");
    if (target.GetType() == OT_INSTANCE) {
        if (const CCharaData* r = target.Cast<CCharaData*>()) {
            if (const CHARA_DATA* t = r->IsDone != 0 ? r->Resolve() : nullptr)
                return BtlSqEffObject::MeasureVector(chara::WorldX(*t) - px, chara::WorldY(*t) - py);
        }
    }
    const Sqrat::Object position = args.GetSlot("position");
    if (position.GetType() == OT_INSTANCE) {
        if (const CCharaPosition* p = position.Cast<CCharaPosition*>()) return BtlSqEffObject::MeasureVector(p->x - px, p->y - py);
    }
    const Sqrat::Object vector = args.GetSlot("charavector");
    if (vector.GetType() == OT_INSTANCE) {
        if (const CCharaVector* v = vector.Cast<CCharaVector*>()) return BtlSqEffObject::MeasureVector(v->x, v->y);
    }
    const Sqrat::Object points = args.GetSlot("points");
    if (points.GetType() == OT_INSTANCE) {
        // Here the vector's fields serve as two points, from (x, y) to (addx, addy).
        if (const CCharaVector* v = points.Cast<CCharaVector*>()) return BtlSqEffObject::MeasureVector(v->addx - v->x, v->addy - v->y);
    }
    return {};
}

CPointStatus GetAngle_FromVector(Sqrat::Object args)
{
    if (args.GetType() != OT_TABLE) return {};
    return BtlSqEffObject::MeasureVector(SqGetIntSlot(args, "x", 0), SqGetIntSlot(args, "y", 0));
}

CCharaVector GetVector_FromAngle(Sqrat::Object args)
{
    float angle = 0.0f;
    int32_t speed = 100;
    if (args.GetType() == OT_TABLE) {
        const Sqrat::Object a = args.GetSlot("angle");
        // Integers are accepted as well as floats, since a script may write a whole angle such as
        // 1 without a decimal point.
        if (a.GetType() == OT_FLOAT || a.GetType() == OT_INTEGER) angle = a.Cast<float>();
        speed = SqGetIntSlot(args, "speed", 100);
    }
    const float r = angle * 3.1415927f;
    // Inverse of MeasureVector, with angles in units of pi and 0 along negative y. At the default
    // speed of 100, angle 0.5 gives (100, 0) and angle 1 gives (0, 100). The fractions are cut
    // off, so slow diagonal speeds lose some length.
    return {int32_t(std::sin(r) * float(speed)), int32_t(std::cos(r) * float(-speed)), 0, 0};
}

// The camera element of a position-flag word: 2 the view camera, else 4 the display camera, else
// the true camera.
const CBtlCamera_Element& CameraOf(int32_t flags)
{
    // Returns a reference into the shared battle camera, so the element must not be held as a
    // snapshot.
    CBtlCamera& c = GetBattleCamera();
    if (flags & 2) return c.view;
    if (flags & 4) return c.current;
    return c.goal;
}

CCharaPosition GetCameraPosition(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return {};
    int32_t flags = SqGetIntSlot(args, "flags", 0);
    const CBtlCamera_Element& e = CameraOf(flags);
    int32_t x = SqGetIntSlot(args, "x", 0) + e.x, y = SqGetIntSlot(args, "y", 0) + e.y;
    // Bit 4096 stands for a full conversion to the object's pixel space, so it switches on the
    // relative and mirrored steps. On its own, 2048 does nothing here, because mirroring sits
    // inside the relative branch.
    if (flags & 4096) flags |= 256 | 2048;
    if (flags & 256) {
        x -= chara::WorldX(*o);
        y -= chara::WorldY(*o);
        if ((flags & 2048) && o->facing == 1) x = -x;
        if (flags & 4096) {
            // The shift undoes the factor 128 of WorldRect and rounds towards negative infinity,
            // so -200 becomes -2. A camera at x 12800 seen from an object at 10240 with facing 1
            // gives 2560, then -2560, then -20.
            x >>= 7;
            y >>= 7;
        }
    }
    return {x, y};
}

CCharaRect GetCameraRect(Sqrat::Object args)
{
    CHARA_DATA* o = Current();
    if (o == nullptr || args.GetType() != OT_TABLE) return {};
    const int32_t flags = SqGetIntSlot(args, "flags", 0);
    const CBtlCamera_Element& e = CameraOf(flags);
    // Bit 512 asks the battle camera for the element's rectangle; without it the element supplies
    // its own.
    const WORLD_RECT w = (flags & 512) ? GetBattleCamera().GetCameraRect(e) : e.GetRect();
    CCharaRect r{w.left, w.top, w.right, w.bottom};
    // Both this test and the next include 4096, so that bit alone gives edges relative to the
    // object, mirrored by facing and converted to pixels.
    if (flags & (256 | 4096)) {
        const int32_t px = chara::WorldX(*o), py = chara::WorldY(*o);
        r = {r.sx - px, r.sy - py, r.ex - px, r.ey - py};
    }
    if ((flags & (2048 | 4096)) && o->facing == 1) {
        r.sx = -r.sx;
        r.ex = -r.ex;
    }
    if (flags & 4096) r = {r.sx >> 7, r.sy >> 7, r.ex >> 7, r.ey >> 7};
    return r;
}

// ---- Constants -----------------------------------------------------------------------------------

constexpr NamedConstant kObjectConstants[] = {
    {"_ObjFlags_EraseParentDamage", 1}, {"_ObjFlags_ParentMove", 4}, {"_ObjFlags_FromParentStop", 8},
    {"_ObjFlags_EraseParentPatChange", 32}, {"_ObjFlags_NoGround", 64}, {"_ObjFlags_ParentMuki", 4096},
    {"_ObjFlags_MukiXPosMove", 8192}, {"_ObjFlags_PatChangeNoLanding", 0x4000}, {"_ObjFlags_ToParentHitBack", 0x8000},
    {"_ObjFlags_RenderShadow", 0x10000}, {"_ObjFlags_ToParentHitStatus", 0x40000}, {"_ObjFlags_ToParentStop", 0x80000},
    {"_ObjFlags_NoRenderOrder", 0x100000}, {"_ObjFlags_NoRenderBlackOut", 0x200000},
    {"_ObjFlags_MoveTimeStop", 0x400000}, {"_ObjFlags_NoCamera", 0x800000}, {"_ObjFlags_MoveTimeStopAll", 0x10000000},
    {"_ObjFlags_NoRender", 0x20000000}, {"_ObjFlags_NoRenderOrderPlus", 0x40000000},
    {"_ObjProcFlags_EraseParentNull", 1}, {"_ObjProcFlags_EraseChangeParentMv", 2}, {"_ObjProcFlag_UnEraseDamageEx", 4},
    {"_ObjProcFlag_EraseParentDelete", 8}, {"_ObjType_FireBall", 2}, {"_ObjType_Blade", 3}, {"_Exist_NoCamera", 1},
    {"_Exist_NoWall", 2}, {"_Exist_NoKasanariJudra", 256}, {"_Exist_NoKuraiJudra", 512}, {"_Exist_NoAttackJudra", 1024},
    {"_Exist_NoEtcJudra", 2048}, {"_Exist_NoJudra", 3840}, {"_ExistMode_Set", 0}, {"_ExistMode_Add", 1},
    {"_ExistMode_Erase", 2}, {"_ExistMode_Reverse", 3}, {"_DataType_Me", 0}, {"_DataType_Player", 1},
    {"_DataType_Parent", 2},
    // Box queries.
    {"_Judra_Kasanari", 0}, {"_Judra_Kurai", 1}, {"_Judra_Etc", 2}, {"_Judra_Attack", 3}, {"_Judra_Error", kJudraError},
    {"_HC_EnemyPc", 1}, {"_HC_EnemyObj", 2}, {"_HC_FavourPc", 4}, {"_HC_FavourObj", 8},
    {"_HC_WithoutNoJudraFlagObj", 16}, {"_JudraFlag_Tool", 1}, {"_JudraFlag_Offset", 2},
    {"_JudraFlag_NoMukiChange", 4},
    // Camera positions.
    {"_GetPos_TrueCamera", 1}, {"_GetPos_ViewCamera", 2}, {"_GetPos_DispCamera", 4}, {"_GetPos_Offset", 256},
    {"_GetPos_TypeWall", 512}, {"_GetPos_TypeScreen", 1024}, {"_GetPos_NoMuki", 2048}, {"_GetPos_ToolOffset", 4096},
};

}  // namespace

// ---- Shared helpers ------------------------------------------------------------------------------

namespace effscript {

// Null when no object is current, so callers have to test the result before using it.
CHARA_DATA* Current() { return BattleStatusStack().Current(); }

CHARA_DATA* RootOf(CHARA_DATA* o)
{
    if (o == nullptr) return nullptr;
    // An object whose root id does not resolve acts as its own root, so the result is null only
    // for a null argument.
    CHARA_DATA* r = ResolveObject(o->root);
    return r != nullptr ? r : o;
}

int32_t ResolvePatternRef(const CHARA_DATA& o, const Sqrat::Object& value, int32_t dataType)
{
    // Numbers are taken as they are, without a range check and whatever the data type. Only
    // strings go through the owner's pattern names.
    if (value.GetType() == OT_INTEGER) return value.Cast<int32_t>();
    if (value.GetType() != OT_STRING) return -1;
    const CHARA_DATA* owner = PatternOwner(o, dataType);
    if (owner == nullptr) return -1;
    const std::string name = value.Cast<std::string>();
    // The name search is entered only when the owner has a pattern source of one kind or the
    // other.
    if (name.empty() || (owner->patternTable == nullptr && owner->player.data == nullptr)) return -1;
    return chara::FindPatternByName(*owner, name);
}

int32_t FrameIndexOfId(const CJudraPattern* p, int32_t id)
{
    if (p == nullptr) return -1;
    for (int i = 0; i < p->FrameCount(); ++i) {
        const CJudraFrame* f = p->Frame(i);
        // When several frames carry the same id, the lowest index is returned; null frames are
        // passed over.
        if (f != nullptr && f->afid == id) return i;
    }
    return -1;
}

void ReadIntegerParams(const Sqrat::Object& value, std::span<int32_t> out)
{
    SQ_ObjectArray params(value);
    if (params.GetType() != OT_ARRAY) return;
    const int n = std::min(params.GetSize(), int(out.size()));
    Sqrat::Object item;
    for (int i = 0; i < n; ++i) {
        // Entries that are not integers leave the caller's value in place, and elements beyond the
        // end of out are ignored. For [5, "x", 7] only positions 0 and 2 are written.
        if (params.GetAt(item, i) && item.GetType() == OT_INTEGER) out[size_t(i)] = item.Cast<int32_t>();
    }
}

CHARA_DATA* ReadCharaData(const Sqrat::Object& value)
{
    if (value.GetType() != OT_INSTANCE) return nullptr;
    const CCharaData* r = value.Cast<CCharaData*>();
    // Three conditions must hold: the instance is a real CCharaData, its creation succeeded, and
    // the object still exists. Callers see null for any other case.
    return r != nullptr && r->IsDone != 0 ? r->Resolve() : nullptr;
}

}  // namespace effscript

// ---- Measured vectors ----------------------------------------------------------------------------

CPointStatus BtlSqEffObject::MeasureVector(int32_t dx, int32_t dy)
{
    CPointStatus s;
    // A zero vector has no direction, so it returns the default status before the division by L.
    if (dx == 0 && dy == 0) return s;
    // Scaling down keeps the squares small enough for float. For (3000, 4000) the length is 5, and
    // the distance becomes 5000 again below.
    const float X = float(dx) / 1000.0f, Y = float(dy) / 1000.0f;
    const float L = std::sqrt(X * X + Y * Y);
    float a = 0.0f;
    if (std::fabs(L) >= 0.00001f) {
        // acos covers only half a turn, so negative Y is reflected into the other half, and adding
        // 0.5 moves the zero direction to negative y. The angle is in units of pi: (1000, 0) gives
        // 0.5, (0, 1000) gives 1, (-1000, 0) gives 1.5 and (0, -1000) gives 2, which stays 2
        // because the wrap test is strict.
        a = float(std::acos(double(X / L)) / 3.1415927410125732);
        if (Y < 0.0f) a = 2.0f - a;
        a += 0.5f;
        if (a > 2.0f) a -= 2.0f;
    }
    s.distance = int32_t(L * 1000.0f);
    s.distance_x = dx < 0 ? -dx : dx;
    s.distance_y = dy < 0 ? -dy : dy;
    s.pos_x = dx;
    s.pos_y = dy;
    s.angle = a;
    return s;
}

// ---- Box selections ------------------------------------------------------------------------------

void BOX_SELECTION::Select(int32_t f, int32_t n, int32_t kind)
{
    // Cleared first, so a refused selection has no boxes; Box then returns false and the hit tests
    // leave early.
    count = 0;
    // Scripts pass first slots of 0 or more; a negative one would read before the bank, so it
    // selects nothing.
    if (f < 0 || kind < 0 || kind > 3) return;
    // Fits a request into a bank of the given size. A start past the end goes back to 0, and a
    // count that is zero, negative or too long becomes the rest of the bank. For kind 1, start 6
    // with count 5 is cut to two boxes.
    auto take = [&](int32_t size) {
        const int32_t start = f < size ? f : 0;
        first = start;
        count = (n <= 0 || n + start > size) ? size - start : n;
    };
    // Body slots are shared out as 0 for kind 0, 1 to 8 for kind 1 and 9 to 24 for kind 2; kind 3
    // has its own attack bank. The offset is added after take, which works with numbers local to
    // the kind, so start 6 of kind 1 ends at slot 7.
    switch (kind) {
    case 0: bank = 0, first = 0, count = 1; break;
    case 1: bank = 0, take(8), first += 1; break;
    case 2: bank = 0, take(16), first += 9; break;
    default: bank = 1, take(8); break;
    }
}

void BOX_SELECTION::Point(const CHARA_DATA& o)
{
    // Copies the id, pattern and frame as they are now. Boxes read later still come from that
    // frame even if the object has moved on, so the selection must be pointed again to follow an
    // animation.
    object = o.id;
    pattern = o.player.pattern;
    frame = o.player.frame;
}

// Reads the j-th selected box in unmirrored pixels. It returns false, leaving out untouched, when
// the index, object, frame or slot is absent, so callers simply skip that entry.
bool BOX_SELECTION::Box(int32_t j, int32_t out[4]) const
{
    if (j < 0 || j >= count) return false;
    const CHARA_DATA* o = ResolveObject(object);
    // The object's own pattern table takes precedence over the player's data.
    const CJudraData* data = o ? (o->patternTable ? o->patternTable : o->player.data) : nullptr;
    const CJudraFrame* f = data ? data->Frame(pattern, frame) : nullptr;
    if (f == nullptr) return false;
    const std::vector<CJudraBox*>& slots = bank == 1 ? f->attackSlots : f->bodySlots;
    const int32_t slot = first + j;
    if (slot < 0 || slot >= int32_t(slots.size()) || slots[size_t(slot)] == nullptr) return false;
    const CJudraBox& b = *slots[size_t(slot)];
    // A box without width or height counts as absent, so it neither hits nor gets hit.
    if (b.x1 == b.x2 || b.y1 == b.y2) return false;
    out[0] = b.x1, out[1] = b.y1, out[2] = b.x2, out[3] = b.y2;
    return true;
}

// ---- CCheckRect ----------------------------------------------------------------------------------

void CBtlSqCheckRect::SetPlayer()
{
    // Makes the current object the source and notes its pattern and frame. Call SetSrc after it,
    // since that is what has the source rectangles rebuilt.
    CHARA_DATA* o = Current();
    if (o == nullptr) return;
    source = o->id;
    src.Point(*o);
}

void CBtlSqCheckRect::SetSrc(Sqrat::Object selection)
{
    int32_t k, f, c;
    // A malformed selection or unknown kind keeps the previous one, while a negative first slot is
    // accepted and selects nothing, which makes Check return 0.
    if (!ReadSelection(selection, k, f, c) || k < 0 || k > 3) return;
    const BOX_SELECTION kept = src;
    src.Select(f, c, k);
    src.object = kept.object, src.pattern = kept.pattern, src.frame = kept.frame;
    // The rectangles are rebuilt at the next Check, not here. They also hold the source's position
    // at that time, so SetSrc must be called again after the source moves.
    sourceDirty = 1;
}

void CBtlSqCheckRect::SetDst(Sqrat::Object selection)
{
    int32_t k, f, c;
    if (!ReadSelection(selection, k, f, c) || k < 0 || k > 3) return;
    // Needs no object and no rebuild, because TestCandidate points dst at each candidate. The scan
    // position is kept, so the new selection applies to the remaining objects only.
    dst.Select(f, c, k);
}

void CBtlSqCheckRect::Reset()
{
    // Starts the scan over while keeping the selections and the cached source rectangles.
    hitId = 0;
    scanPosition = scanCounter = 0;
}

// Advances to the next object that is hit and returns 1, or 0 at the end of the list. With hits at
// positions 1 and 4 of six, the first call stops with scanPosition 2, the second with 5, and the
// third returns 0. Later calls find nothing more until Reset, unless the list grows.
int CBtlSqCheckRect::Check()
{
    // Clearing the last hit first means GetCharaData cannot return an old object after a failed
    // call.
    hitId = 0;
    const CHARA_DATA* o = ResolveObject(source);
    if (o == nullptr || src.count == 0 || dst.count == 0 || flags == 0) return 0;
    if (sourceDirty) {
        sourceRects = SourceRects(src);
        sourceDirty = 0;
    }
    const CHARA_LIST& list = Battle().charaList;
    while (scanPosition < list.count) {
        CHARA_DATA* c = list.Valid(scanPosition);
        // Moved on before the test, so a hit returns with the scan already past it and the next
        // call does not report the same object again.
        ++scanPosition;
        ++scanCounter;
        Rect hit{};
        if (c != nullptr && IsCandidate(*c, *o, flags) && TestCandidate(sourceRects, dst, *c, &hit)) {
            hitId = c->id;
            hitRect = hit;
            return 1;
        }
    }
    return 0;
}

CCharaData CBtlSqCheckRect::GetCharaData() const
{
    // Resolved again on each request, because the object may have been removed since Check found
    // it.
    return ResolveObject(hitId) != nullptr ? CCharaData{1, hitId} : CCharaData{};
}

// ---- Registration --------------------------------------------------------------------------------

void RegisterEffObjectFunctions(HSQUIRRELVM vm, Sqrat::Table& t)
{
    // These names are what scripts call, so renaming a C++ function is harmless while changing a
    // string breaks scripts.
    t.Func("CreateObject", &CreateObject)
        .Func("GetPatternNum", &GetPatternNum)
        .Func("GetFrameIDNum", &GetFrameIDNum)
        .Func("GetFrameIDNum_Pat", &GetFrameIDNum_Pat)
        .Func("StdCall", &StdCall)
        .Func("SetObjectFlags", &SetObjectFlagsFn)
        .Func("CheckObjectFlags", &CheckObjectFlags)
        .Func("EraseObjectFlags", &EraseObjectFlags)
        .Func("ObjProcFlags_Set", &ObjProcFlags_Set)
        .Func("ObjProcFlags_Erase", &ObjProcFlags_Erase)
        .Func("ObjType_Set", &ObjType_Set)
        .Func("SetExist", &SetExist)
        .Func("SetObjectRender", &SetObjectRender)
        .Func("SetPaletteSlot", &SetPaletteSlot)
        .Func("GetPaletteSlot", &GetPaletteSlot)
        .Func("SetOtherPalette", &SetOtherPalette)
        .Func("GetMyObjectCount", &GetMyObjectCount)
        .Func("SetDefaultExtendedEffectDrawing", &SetDefaultExtendedEffectDrawing)
        .Func("CheckJudra", &CheckJudra)
        .Func("CheckJudra2", &CheckJudra2)
        .Func("GetJudraRect", &GetJudraRect)
        .Func("IsAttackRect", &IsAttackRect)
        .Func("IsKuraiRect", &IsKuraiRect)
        .Func("Random", &Random)
        .Func("Random_F", &Random_F)
        .Func("Random_Limit", &Random_Limit)
        .Func("Random_FAbs", &Random_FAbs)
        .Func("Random_PointRect", &Random_PointRect)
        .Func("Random_PointRad", &Random_PointRad)
        .Func("GetPointStatus", &GetPointStatus)
        .Func("GetAngle_FromVector", &GetAngle_FromVector)
        .Func("GetVector_FromAngle", &GetVector_FromAngle)
        .Func("GetCameraPosition", &GetCameraPosition)
        .Func("GetCameraRect", &GetCameraRect);
    // The script constants repeat the numbers tested in the code above, such as the kinds in
    // Select and the bits in IsCandidate, so both must change together.
    RegisterConstants(vm, kObjectConstants);
}

void RegisterEffClasses(HSQUIRRELVM vm, Sqrat::Table& t)
{
    // GetPointStatus and GetAngle_FromVector return this type by value, and Sqrat needs the class
    // registered in the VM to hand such an instance to a script.
    t.Bind("CPointStatus", Sqrat::Class<CPointStatus>(vm)
                               .Var("distance", &CPointStatus::distance)
                               .Var("distance_x", &CPointStatus::distance_x)
                               .Var("distance_y", &CPointStatus::distance_y)
                               .Var("pos_x", &CPointStatus::pos_x)
                               .Var("pos_y", &CPointStatus::pos_y)
                               .Var("angle", &CPointStatus::angle));
    // Scripts are expected to call SetPlayer, SetSrc, SetDst and SetFlags first, and then
    // alternate Check with GetCharaData until Check returns 0.
    t.Bind("CCheckRect", Sqrat::Class<CBtlSqCheckRect>(vm)
                             .Func("SetPlayer", &CBtlSqCheckRect::SetPlayer)
                             .Func("SetSrc", &CBtlSqCheckRect::SetSrc)
                             .Func("SetDst", &CBtlSqCheckRect::SetDst)
                             .Func("SetFlags", &CBtlSqCheckRect::SetFlags)
                             .Func("Reset", &CBtlSqCheckRect::Reset)
                             .Func("Check", &CBtlSqCheckRect::Check)
                             .Func("GetCharaData", &CBtlSqCheckRect::GetCharaData));
}

int RegisterBMvEffTable(HSQUIRRELVM vm)
{
    // Without a VM nothing is registered and 0 is returned; otherwise the result is 1.
    if (vm == nullptr) return 0;
    Sqrat::Table t(vm);
    // The groups all fill the same table, so a name used in two of them would end up in one slot.
    RegisterEffObjectFunctions(vm, t);
    RegisterEffBattleFunctions(vm, t);
    RegisterEffScreenFunctions(vm, t);
    RegisterEffHudFunctions(vm, t);
    RegisterEffClasses(vm, t);
    Sqrat::RootTable root(vm);
    root.Bind("BMvEff", t);
    // Squirrel looks up constants while compiling; binding the constant table to a root slot also
    // lets scripts read the values at run time.
    root.Bind("BMvConst", Sqrat::ConstTable(vm));
    return 1;
}
