/*
 * Steps a cut-in request through fade-in (phase 0), hold (1), fade-out (2) and done (3), picks the
 * request in front, and writes and reads the blackout's state. A request is initialised, given its
 * lengths and then started; after that each Update uses up one frame of the current phase and
 * recomputes alpha and progress. The sequence counter and the blackout both belong to the current
 * battle. Loading builds everything in temporaries first, so a bad image changes nothing in the
 * blackout.
 */
#include "code/btlfunc/effects/btlcutin.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlside.h"

namespace {

// Attaches the request's named effect to the first active fighter that is on the request's side
// and is that side's active player. Without a name or such a fighter nothing is spawned.
void SpawnHoldEffect(const CUTIN_REQUEST& r)
{
    if (r.name.empty()) return;
    CBattleWorld& w = Battle();
    CHARA_DATA* chara = nullptr;
    for (int slot = 0; slot < kFighterSlots && !chara; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.IsActive() && p.side == r.player && IsSideActivePlayer(p)) chara = &p;
    }
    if (!chara) return;
    OBJECT_CREATE_REQUEST request;
    request.parent = chara;
    request.dataKind = r.effectOption;
    request.moveName = r.name;
    if (PL_EFFECT* e = CreateEffectObject(request)) e->objectFlags |= kObjFlagMoveTimeStop | kObjFlagNoCamera;
}

} // namespace

// Returned by reference because Init advances it.
int32_t& CutInSequenceCounter()
{
    return Battle().cutInSequence;
}

// Leaves the record idle: ended is set last, after EnterPhase has worked from the default lengths.
// The sequence -1 shows that no number was taken from the counter.
void CUTIN_REQUEST::InitDefault()
{
    *this = CUTIN_REQUEST{};
    sequence = -1;
    player = 0;
    EnterPhase();
    pending = changed = 0;
    ended = 1;
}

// Takes the next sequence number, which the blackout uses to tell a request from the others in its
// list. The request stays ended until Start.
void CUTIN_REQUEST::Init(int32_t playerNumber)
{
    InitDefault();
    player = playerNumber;
    sequence = CutInSequenceCounter()++;
}

// The lengths must be set before this call, and ended must be cleared before EnterPhase, which
// would otherwise jump straight to phase 3. If all three lengths are 0 the request is ended again
// on return.
void CUTIN_REQUEST::Start()
{
    ended = 0;
    phase = 0;
    EnterPhase();
    alpha = progress = 0.0f;
    // pending makes the first Update load left again, so a length of the current phase changed
    // after Start still counts.
    pending = changed = 1;
}

int32_t CUTIN_REQUEST::PhaseLength() const
{
    switch (phase) {
    case 0: return fadeIn;
    case 1: return hold;
    case 2: return fadeOut;
    default: return 0;
    }
}

// The share of the phase still to come: 1 when it is entered, falling towards 0. A zero length
// gives 0 instead of a division by zero.
float CUTIN_REQUEST::PhaseProgress() const
{
    const int32_t length = PhaseLength();
    return length == 0 ? 0.0f : float(left) / float(length);
}

// Moves on by one phase and stops at 3. It does not load left, so EnterPhase has to follow.
int32_t CUTIN_REQUEST::NextPhase()
{
    const int32_t old = phase;
    if (phase < 3) ++phase;
    return old == 0 ? 0 : old - 1;
}

// Loads left for the current phase and skips phases without frames. Lengths 0/60/6 from phase 0
// end in phase 1 with left 60. Reaching phase 3 marks the request ended, which also guarantees
// that the loop stops.
int32_t CUTIN_REQUEST::EnterPhase()
{
    if (ended) phase = 3;
    for (;;) {
        if (phase >= 3) {
            phase = 3;
            ended = 1;
            return left;
        }
        left = PhaseLength();
        if (left > 0) return left;
        NextPhase();
    }
}

// With lengths 6/60/6 the first call takes left from 6 to 5 and alpha becomes 1 - 5/6 = 1/6. The
// sixth call enters the hold with alpha 1, and the seventh returns true and spawns the hold
// effect.
bool CUTIN_REQUEST::Update()
{
    if (ended) return false;
    if (pending) {
        EnterPhase();
        pending = 0;
    }
    bool result = false;
    // The flag was set by Start or by the previous call, so a phase change is reported one update
    // after it happened.
    if (changed) {
        if (phase == 1) SpawnHoldEffect(*this);
        changed = 0;
        result = true;
    }
    // The last frame of a phase moves on at once, so the alpha below already belongs to the new
    // phase. The decrement matters at the very end, where EnterPhase returns without loading left
    // and it should rest at 0.
    if (left <= 1) {
        if (left >= 1) --left;
        NextPhase();
        EnterPhase();
        changed = 1;
    } else {
        --left;
    }
    // Kind 1 only dims the screen to half.
    const float s = kind == 1 ? 0.5f : 1.0f;
    switch (phase) {
    case 0:
        progress = 0.0f;
        alpha = s * (1.0f - PhaseProgress());
        break;
    case 1:
        alpha = s;
        // Full until the last 30 frames of the hold, then falling: left 15 gives 0.5.
        progress = left < 30 ? float(left) / 30.0f : 1.0f;
        break;
    case 2:
        progress = 0.0f;
        alpha = s * PhaseProgress();
        break;
    default: break;
    }
    return result;
}

// A running hold keeps at most 30 frames, the length of the progress ramp, so progress falls from
// 1 without a jump. Before the hold, its length becomes 0 and EnterPhase goes from the fade-in
// straight to the fade-out.
void CUTIN_REQUEST::Finish()
{
    if (phase == 1) left = std::min(left, 30);
    else hold = 0;
}

// Keeps the colour's lower 24 bits and replaces the top byte with alpha: 0.5 gives 127, or 0x7F.
uint32_t CUTIN_REQUEST::DrawColour() const
{
    return (colour & 0x00FFFFFFu) | (uint32_t(uint8_t(int32_t(alpha * 255.0f))) << 24);
}

CBtlCutInBlackOut& CutInBlackOut()
{
    return Battle().cutIn;
}

CUTIN_REQUEST CutInRequestRules::NewFade(int32_t kind)
{
    CUTIN_REQUEST r;
    r.Init(0);
    r.kind = kind;
    return r;
}

// ended is cleared first so that EnterPhase really enters phase 0 and loads left with 6, then set
// again so that Update ignores the record until it is started. Kind, colour and sequence stay as
// they were.
void CutInRequestRules::ResetFade(CUTIN_REQUEST& f)
{
    f.fadeIn = 6;
    f.hold = 60;
    f.fadeOut = 6;
    f.ended = 0;
    f.phase = 0;
    f.EnterPhase();
    f.alpha = f.progress = 0.0f;
    f.pending = f.changed = 0;
    f.ended = 1;
}

// Only shortens the requests; they leave the list later, when the blackout's update finds them
// ended. The fade records are not touched.
void FinishCutInRequestsOfPlayer(int32_t player)
{
    for (CUTIN_REQUEST& r : CutInBlackOut().requests) {
        if (r.player == player) r.Finish();
    }
}

// Walks the list once and keeps the best index so far. The first request of kind 255 wins
// immediately; otherwise the lower kind wins.
int SelectFrontCutInRequest(const std::vector<CUTIN_REQUEST>& requests)
{
    int best = -1;
    for (int i = 0; i < int(requests.size()); ++i) {
        const CUTIN_REQUEST& r = requests[size_t(i)];
        bool replace;
        if (best < 0) {
            replace = true;
        } else {
            const CUTIN_REQUEST& b = requests[size_t(best)];
            // Within one kind the earlier request stays only if its progress or its alpha is
            // strictly greater, so a tie goes to the later one.
            if (b.kind == r.kind) replace = !(b.progress > r.progress) && !(b.alpha > r.alpha);
            else replace = r.kind == 255 || b.kind >= r.kind;
        }
        if (!replace) continue;
        best = i;
        if (r.kind == 255) return best;
    }
    return best;
}

// Fourteen words and two floats make 64 bytes, and the name adds its length word and text, so a
// record has at least 68. LoadCutInRequest must read the same order.
size_t SaveCutInRequest(bytes::ByteWriter& out, const CUTIN_REQUEST& r)
{
    for (int32_t v : {r.pending, r.changed, r.ended, r.sequence, r.player, r.kind, r.phase, r.fadeIn, r.hold,
                      r.fadeOut, r.left, int32_t(r.colour), r.blend, r.effectOption}) {
        out.i32be(v);
    }
    // The two floats are copied in host order.
    out.bytes(&r.alpha, 4);
    out.bytes(&r.progress, 4);
    return 64 + WriteStateString(out, r.name);
}

// Reads into a temporary, so a failure leaves r alone, although the reader has moved on. An empty
// name still counts 4 bytes, so 0 can only mean failure.
size_t LoadCutInRequest(CUTIN_REQUEST& r, bytes::ByteReader& in)
{
    if (!in.has(64)) return 0;
    CUTIN_REQUEST loaded;
    for (int32_t* v : {&loaded.pending, &loaded.changed, &loaded.ended, &loaded.sequence, &loaded.player, &loaded.kind,
                       &loaded.phase, &loaded.fadeIn, &loaded.hold, &loaded.fadeOut, &loaded.left}) {
        *v = in.i32be();
    }
    loaded.colour = in.u32be();
    loaded.blend = in.i32be();
    loaded.effectOption = in.i32be();
    in.bytes(&loaded.alpha, 4);
    in.bytes(&loaded.progress, 4);
    const size_t nameBytes = ReadStateString(loaded.name, in);
    // A phase outside 0 to 3 would match no case in the stepping code.
    if (nameBytes == 0 || loaded.phase < 0 || loaded.phase > 3) return 0;
    r = std::move(loaded);
    return 64 + nameBytes;
}

namespace {

// The fourteen words of the block, in their order; the second is the request count.
constexpr size_t kCutInBlockWords = 14;

} // namespace

size_t SaveCutInState(bytes::ByteWriter& out, const CBtlCutInBlackOut& b)
{
    const size_t start = out.size();
    for (int32_t v : {b.active, int32_t(b.requests.size()), b.fadeInCounter, b.baseLayer, int32_t(b.fades[0] != nullptr),
                      int32_t(b.fades[1] != nullptr), int32_t(b.fades[2] != nullptr), b.renderFlag, b.loaded,
                      b.backgroundOn, b.fillAlpha, b.bgPrio[0], b.bgPrio[1], b.bgPrio[2]}) {
        out.i32be(v);
    }
    for (const CUTIN_REQUEST& r : b.requests) SaveCutInRequest(out, r);
    for (const auto& f : b.fades) {
        if (f) SaveCutInRequest(out, *f);
    }
    return out.size() - start;
}

size_t LoadCutInState(CBtlCutInBlackOut& b, bytes::ByteReader& in)
{
    if (!in.has(kCutInBlockWords * 4)) return 0;
    std::array<int32_t, kCutInBlockWords> words{};
    for (int32_t& v : words) v = in.i32be();
    // A request needs at least 68 bytes: a count beyond what the image holds is corrupt.
    const uint32_t n = uint32_t(words[1]);
    // The product is 64 bits wide so that a huge count cannot wrap, and the test comes before the
    // vector is allocated.
    if (uint64_t(n) * 68 > in.remaining()) return 0;
    size_t total = kCutInBlockWords * 4;
    std::vector<CUTIN_REQUEST> requests(n);
    for (CUTIN_REQUEST& r : requests) {
        r.InitDefault();
        const size_t used = LoadCutInRequest(r, in);
        if (used == 0) return 0;
        total += used;
    }
    std::array<std::unique_ptr<CUTIN_REQUEST>, 3> fades;
    for (size_t i = 0; i < fades.size(); ++i) {
        // A zero flag means that no record follows, and the blackout's own fade in that place will
        // be dropped.
        if (words[4 + i] == 0) continue;
        fades[i] = std::make_unique<CUTIN_REQUEST>();
        const size_t used = LoadCutInRequest(*fades[i], in);
        if (used == 0) return 0;
        total += used;
    }
    // The whole block read: only now does the blackout change.
    b.active = words[0];
    b.requests = std::move(requests);
    b.fadeInCounter = words[2];
    b.baseLayer = words[3];
    b.fades = std::move(fades);
    b.renderFlag = words[7];
    b.backgroundOn = words[9];
    b.fillAlpha = words[10];
    b.bgPrio = {words[11], words[12], words[13]};
    return total;
}
