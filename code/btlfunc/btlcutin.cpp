/*
 * Steps timed cut-in and fade requests and turns their remaining frames into alpha and progress. A
 * request runs through fade-in, hold and fade-out (phases 0 to 2) and rests in phase 3 once ended.
 * It must be initialised, given its lengths and started before Update has any effect. The
 * container steps a list of requests, dropping those that ended, and a fixed set of fades that
 * stay in place. All of it belongs to the current battle, and the save and load pairs carry it
 * through snapshots.
 */
#include "code/btlfunc/btlcutin.h"

#include <algorithm>
#include <cstring>

#include "code/btlfunc/btlboundeff.h"
#include "code/btlfunc/btleffect.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlside.h"

namespace {

// r.player is compared with a fighter's side, and the first matching active slot becomes the
// parent. Without a name or such a fighter nothing spawns.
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

// The counter is saved with the battle, so after a rollback Init hands out the same numbers again.
int32_t& CutInSequenceCounter()
{
    return Battle().cutInSequence;
}

void CUTIN_REQUEST::InitDefault()
{
    *this = CUTIN_REQUEST{};
    sequence = -1;
    player = 0;
    EnterPhase();
    pending = changed = 0;
    ended = 1;
}

void CUTIN_REQUEST::Init(int32_t playerNumber)
{
    InitDefault();
    player = playerNumber;
    sequence = CutInSequenceCounter()++;
}

void CUTIN_REQUEST::Start()
{
    ended = 0;
    phase = 0;
    EnterPhase();
    alpha = progress = 0.0f;
    // pending makes the first Update reload the phase length, so lengths changed after Start still
    // count, unless all three were zero and EnterPhase has already ended the request.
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

// The share of the phase still to run: hold 60 with 15 frames left gives 0.25.
float CUTIN_REQUEST::PhaseProgress() const
{
    const int32_t length = PhaseLength();
    return length == 0 ? 0.0f : float(left) / float(length);
}

int32_t CUTIN_REQUEST::NextPhase()
{
    const int32_t old = phase;
    if (phase < 3) ++phase;
    return old == 0 ? 0 : old - 1;
}

// Skips phases without a positive length, so hold 0 leads from fade-in straight to fade-out; if
// none is left, the request ends.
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

bool CUTIN_REQUEST::Update()
{
    if (ended) return false;
    if (pending) {
        EnterPhase();
        pending = 0;
    }
    bool result = false;
    // A phase change is acted on one Update later: the call entering the hold only sets changed,
    // the next spawns the effect and returns true. The end is not reported, as ended returns
    // first.
    if (changed) {
        if (phase == 1) SpawnHoldEffect(*this);
        changed = 0;
        result = true;
    }
    // With fadeIn 6, five Updates give 1/6 to 5/6 of full alpha and the sixth enters the hold.
    if (left <= 1) {
        if (left >= 1) --left;
        NextPhase();
        EnterPhase();
        changed = 1;
    } else {
        --left;
    }
    const float s = kind == 1 ? 0.5f : 1.0f;
    switch (phase) {
    case 0:
        progress = 0.0f;
        alpha = s * (1.0f - float(left) / float(fadeIn));
        break;
    case 1:
        alpha = s;
        // Progress stays at 1 until the last 30 hold frames, then falls: 15 left gives 0.5.
        progress = left < 30 ? float(left) / 30.0f : 1.0f;
        break;
    case 2:
        progress = 0.0f;
        alpha = s * float(left) / float(fadeOut);
        break;
    default: break;
    }
    return result;
}

// A running hold is cut to its 30-frame progress ramp. During fade-in the hold is skipped, and its
// effect with it; a fade-out just runs on.
void CUTIN_REQUEST::Finish()
{
    if (phase == 1) left = std::min(left, 30);
    else hold = 0;
}

uint32_t CUTIN_REQUEST::DrawColour() const
{
    // Alpha replaces the top byte of colour; 0.5 becomes 127 (0x7F).
    return (colour & 0x00FFFFFFu) | (uint32_t(uint8_t(int32_t(alpha * 255.0f))) << 24);
}

CBtlCutInBlackOut& CutInBlackOut()
{
    return Battle().cutIn;
}

void CBtlCutInBlackOut::Reset()
{
    requests.clear();
    for (CUTIN_REQUEST& f : fades) {
        f.InitDefault();
        f.fadeIn = 6;
        f.hold = 60;
        f.fadeOut = 6;
    }
}

void CBtlCutInBlackOut::Update()
{
    for (CUTIN_REQUEST& r : requests) r.Update();
    for (CUTIN_REQUEST& f : fades) f.Update();
    // Erasing shifts the later requests, so an index from SelectFrontCutInRequest does not outlive
    // this call.
    std::erase_if(requests, [](const CUTIN_REQUEST& r) { return r.ended != 0; });
}

void FinishCutInRequestsOfPlayer(int32_t player)
{
    for (CUTIN_REQUEST& r : CutInBlackOut().requests) {
        if (r.player == player) r.Finish();
    }
}

// Kind 255 wins at once; otherwise the lower kind wins, so kinds 2, 1, 2 give index 1. Within a
// kind the later request wins unless the earlier has more progress or alpha. An empty list gives
// -1.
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
            if (b.kind == r.kind) replace = !(b.progress > r.progress) && !(b.alpha > r.alpha);
            else replace = r.kind == 255 || b.kind >= r.kind;
        }
        if (!replace) continue;
        best = i;
        if (r.kind == 255) return best;
    }
    return best;
}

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
    // r is assigned only after this check, so a refused image leaves it untouched.
    if (nameBytes == 0 || loaded.phase < 0 || loaded.phase > 3) return 0;
    r = std::move(loaded);
    return 64 + nameBytes;
}

size_t SaveCutInState(bytes::ByteWriter& out, const CBtlCutInBlackOut& b)
{
    const size_t start = out.size();
    out.i32be(b.words[0]);
    out.u32be(uint32_t(b.requests.size()));
    for (size_t i = 1; i < b.words.size(); ++i) out.i32be(b.words[i]);
    for (const CUTIN_REQUEST& r : b.requests) SaveCutInRequest(out, r);
    for (const CUTIN_REQUEST& f : b.fades) SaveCutInRequest(out, f);
    return out.size() - start;
}

size_t LoadCutInState(CBtlCutInBlackOut& b, bytes::ByteReader& in)
{
    // A request needs at least 68 bytes: a count beyond what the image holds is corrupt.
    if (!in.has(56)) return 0;
    CBtlCutInBlackOut loaded;
    loaded.words[0] = in.i32be();
    const uint32_t n = in.u32be();
    for (size_t i = 1; i < loaded.words.size(); ++i) loaded.words[i] = in.i32be();
    // The product is taken in 64 bits: 63161284 * 68 would wrap to 16 in 32 bits and let resize
    // allocate for a corrupt count.
    if (uint64_t(n) * 68 > in.remaining()) return 0;
    size_t total = 56;
    loaded.requests.resize(n);
    for (CUTIN_REQUEST& r : loaded.requests) {
        r.InitDefault();
        const size_t used = LoadCutInRequest(r, in);
        if (used == 0) return 0;
        total += used;
    }
    for (CUTIN_REQUEST& f : loaded.fades) {
        const size_t used = LoadCutInRequest(f, in);
        if (used == 0) return 0;
        total += used;
    }
    b = std::move(loaded);
    return total;
}
