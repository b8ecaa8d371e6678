/*
 * Measures a move frame by frame from a plain view of the battle and turns the numbers into texts
 * and a saved image. ObserveDispFrame builds the view from the battle world, Update runs the move
 * count and a separate advantage count on it, and Texts formats both. Saving and loading handle
 * the same fields in the same order, so a new field has to go into both and into the fixed size.
 * Update expects one view per counted frame, taken for the side that Create was given.
 */
#include "code/btlfunc/training/btldispframe.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/motion/btlstop.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "base/bytestream.h"

namespace {

constexpr uint32_t kFrameDisplayWhite = 0xFFFFFFFFu;
constexpr uint32_t kFrameDisplayGrey = 0xFF808080u;
// Bits of the object flags that keep an effect out of the projectile scan.
constexpr uint32_t kProjectileExcludedFlags = 0xF00;
// The action lock: bit 31 of the frame's state flags, bit 2 of a running state-flag override.
constexpr uint32_t kFrameActionLock = 0x80000000u;
constexpr uint32_t kOverrideActionLock = 0x4u;
// The attack's guard word: the guards that stop it.
constexpr uint32_t kAttackGuardStand = 0x1, kAttackGuardAir = 0x2, kAttackGuardCrouch = 0x4;
// Stop-list keys asked besides the fighter's own: any stop, and the whole-battle stop.
constexpr int32_t kStopAllKeys[] = {int16_t(0xFFFF), kFullStopId};

// The two words order their bits differently: crouch is 4 in the attack word but 2 in the marks,
// and air is the reverse, so the value cannot simply be copied. An attack with none of the three
// bits gets a mark of its own, which keeps it apart from 0, where no attack has been seen.
int32_t GuardMarksOf(uint32_t guardFlags)
{
    int32_t marks = 0;
    if (guardFlags & kAttackGuardStand) marks |= kDispGuardStand;
    if (guardFlags & kAttackGuardCrouch) marks |= kDispGuardCrouch;
    if (guardFlags & kAttackGuardAir) marks |= kDispGuardAir;
    return marks != 0 ? marks : kDispGuardNone;
}

// Such an attack counts as not yet active until the opponent has the damage bit; being unable to
// act is not enough.
bool Waits(uint32_t guardFlags, int32_t busy)
{
    return (guardFlags & kDispThroughExceptBound) != 0 && (busy & kDispBusyDamage) == 0;
}

// A finished result is white and goes before the running count, which is grey. When both are 0, as
// for the start-up of a move without an attack, the text is empty.
std::string CountText(int32_t result, int32_t running, uint32_t& colour)
{
    char text[16] = "";
    colour = kFrameDisplayWhite;
    if (result != 0) {
        std::snprintf(text, sizeof text, "%dF", result);
    } else if (running >= 1) {
        std::snprintf(text, sizeof text, "%dF", running);
        colour = kFrameDisplayGrey;
    }
    return text;
}

} // namespace

void CBtlTM_DispFrame::Create(int32_t localSide)
{
    *this = CBtlTM_DispFrame{};
    side = localSide;
}

void CBtlTM_DispFrame::Update(const DISP_FRAME_VIEW& view)
{
    if (side < 0) return;
    const int32_t busy = view.opponentBusy;
    const bool free = view.localFree;
    auto known = [this](ObjectId id) { return std::find(projectiles.begin(), projectiles.end(), id) != projectiles.end(); };

    // Objects that already attack while the side is free belong to an earlier move.
    if (free) {
        for (const DISP_FRAME_VIEW::Attacker& a : view.projectiles) {
            // The test keeps an object that stays out for many free frames from being listed again
            // on each of them.
            if (!known(a.id)) projectiles.push_back(a.id);
        }
    }
    const bool localActive = view.localAttack && !Waits(view.localGuardFlags, busy);

    bool projectileWaits = false;
    if (localActive) {
        // The character's own attack goes before its projectiles, of which only the first in list
        // order is read. Frames without an attack leave the marks alone, so they stay on show
        // after the move.
        guardMarks = GuardMarksOf(view.localGuardFlags);
    } else if (!view.projectiles.empty()) {
        const uint32_t flags = view.projectiles.front().guardFlags;
        projectileWaits = Waits(flags, busy);
        if (!projectileWaits) guardMarks = GuardMarksOf(flags);
    }

    // A decided round only keeps a new measurement from starting; one already running goes on to
    // its end.
    if (phase == 0 && !free && !view.roundOver) {
        // The next block runs in the same call, so the first frame that is not free already
        // counts: two busy frames and an attack on the third give a start-up of 3.
        phase = 1;
        startUp = total = startUpCount = totalCount = 0;
        guardMarks = 0;
        advantage = kNoAdvantage;
        advantageCount = 0;
    }
    if (phase == 1) {
        if (busy != 0) advantageArmed = 1;
        if (free) {
            // The free frame itself is not counted, as the counts are taken over before anything
            // is added.
            startUp = startUpCount;
            total = totalCount;
            phase = 0;
            projectiles.clear();
        } else {
            // Raised before the start-up is read from it, so the start-up includes the first
            // active frame. Held frames add nothing, which keeps hit stop out of both numbers.
            if (!view.localHeld) totalCount = std::min(totalCount + 1, kCountCap);
            if (startUpCount == 0 && localActive) {
                // A count of 0 also means that no attack has come out yet, so later active frames
                // cannot overwrite the first.
                startUpCount = totalCount;
            } else if (startUpCount == 0 && !projectileWaits &&
                       std::any_of(view.projectiles.begin(), view.projectiles.end(),
                                   [&](const DISP_FRAME_VIEW::Attacker& a) { return !known(a.id); })) {
                startUpCount = totalCount;
            }
        }
    }

    // Advantage: from the first frame the opponent is busy until both sides are free again;
    // positive when the local side was free first.
    if (!advantageArmed) {
        if (busy == 0) return;
        advantageArmed = 1;
    }
    if (free && busy == 0) {
        // Two frames free while the opponent is still busy give +2; three frames busy after the
        // opponent has recovered give -3.
        advantage = advantageCount;
        advantageArmed = 0;
    } else if (free) {
        ++advantageCount;
    } else if (busy != 0) {
        // While both are busy the count starts over, so only the frames after the last such frame
        // matter.
        advantageCount = 0;
    } else {
        --advantageCount;
    }
}

std::vector<CBtlTM_DispFrame::Text> CBtlTM_DispFrame::Texts() const
{
    std::vector<Text> out;
    uint32_t colour = kFrameDisplayWhite;
    std::string text = CountText(startUp, startUpCount, colour);
    out.push_back({150, text, colour});
    text = CountText(total, totalCount, colour);
    out.push_back({174, text, colour});
    // This line is left out altogether without a result, while the others are added even when
    // empty. The list therefore has three or four items, and a row is identified by lineY rather
    // than by index.
    if (advantage != kNoAdvantage) {
        char buffer[16];
        // The signed format would print zero as +0F.
        if (advantage == 0) std::snprintf(buffer, sizeof buffer, "0F");
        else std::snprintf(buffer, sizeof buffer, "%+dF", advantage);
        out.push_back({198, buffer, kFrameDisplayWhite});
    }
    std::string marks;
    if (guardMarks & kDispGuardNone) {
        marks = "- - -";
    } else if (guardMarks != 0) {
        marks = std::string(1, (guardMarks & kDispGuardCrouch) ? 'L' : '-') + ' ' +
                ((guardMarks & kDispGuardStand) ? 'H' : '-') + ' ' + ((guardMarks & kDispGuardAir) ? 'A' : '-');
    }
    out.push_back({222, marks, kFrameDisplayWhite});
    return out;
}

size_t SaveFrameDisplayState(const CBtlTM_DispFrameHolder& holder, std::span<uint8_t> out)
{
    const CBtlTM_DispFrame& d = holder.display;
    if (out.size() < holder.StateSize()) return 0;
    bytes::SpanWriter w(out);
    w.i32be(holder.visible ? 1 : 0);
    w.i32be(d.shown ? 1 : 0);
    for (int32_t v : {d.side, d.phase, d.startUp, d.total, d.startUpCount, d.totalCount}) w.i32be(v);
    w.i32be(d.advantageArmed ? 1 : 0);
    w.i32be(d.advantage);
    w.i32be(d.advantageCount);
    w.u32be(uint32_t(d.projectiles.size()));
    for (ObjectId id : d.projectiles) w.u32be(id);
    w.i32be(d.guardMarks);
    return w.ok() ? w.position() : 0;
}

size_t LoadFrameDisplayState(CBtlTM_DispFrameHolder& holder, std::span<const uint8_t> in)
{
    bytes::ByteReader r(in);
    auto flag = [&r](uint8_t& out) {
        const int32_t v = r.i32be();
        // The check below uses the whole word, not this byte, so 256 is refused instead of passing
        // as 0.
        out = uint8_t(v);
        return r.ok() && (v == 0 || v == 1);
    };
    // Everything is read into a fresh holder that replaces the caller's only at the end, so each
    // early return leaves the caller's state as it was.
    CBtlTM_DispFrameHolder next;
    CBtlTM_DispFrame& d = next.display;
    if (!flag(next.visible) || !flag(d.shown)) return 0;
    d.side = r.i32be();
    d.phase = r.i32be();
    d.startUp = r.i32be();
    d.total = r.i32be();
    d.startUpCount = r.i32be();
    d.totalCount = r.i32be();
    if (!r.ok() || (d.phase != 0 && d.phase != 1) || !flag(d.advantageArmed)) return 0;
    d.advantage = r.i32be();
    d.advantageCount = r.i32be();
    const uint32_t n = r.u32be();
    // The ids and the closing guard word must fit in what is left.
    if (!r.ok() || r.remaining() < 4 || n > (r.remaining() - 4) / 4) return 0;
    // The count was checked against the remaining bytes first, so a corrupt one cannot cause a
    // huge allocation. With 16 bytes left, 4 are kept for the guard word and at most 3 ids fit.
    d.projectiles.resize(n);
    for (ObjectId& id : d.projectiles) id = r.u32be();
    d.guardMarks = r.i32be();
    if (!r.ok()) return 0;
    holder = std::move(next);
    return r.position();
}

DISP_FRAME_VIEW ObserveDispFrame(int side)
{
    DISP_FRAME_VIEW v;
    CBattleWorld& w = Battle();
    const CHARA_DATA* local = SideCurrentCharacter(side);
    const CHARA_DATA* opponent = SideCurrentCharacter(1 - side);
    // Without an opponent, or with one of another class, the busy bits stay 0 and it counts as
    // free.
    if (opponent != nullptr && opponent->objectClass == kObjClassFighter) {
        if (opponent->held != 0 || opponent->boundFlag != 0) v.opponentBusy |= kDispBusyDamage;
        if (!chara::IsMoveAble(*opponent)) v.opponentBusy |= kDispBusyCannotAct;
    }
    // An attack box on the current frame; its guard word comes from the frame's attack data.
    auto attacking = [](const CHARA_DATA& o) { return chara::HasAttackFlags(o); };
    auto guardFlags = [](const CHARA_DATA& o) {
        // A running override replaces the frame's guard word completely, even where the frame has
        // no attack data.
        if (o.overrides.atkGuardFlags.Active()) return o.overrides.atkGuardFlags.value;
        return o.currentFrame && o.currentFrame->attack ? AttackGuardFlags(*o.currentFrame->attack) : 0u;
    };
    if (local != nullptr) {
        // An override of the state flags likewise replaces the frame's own, and the lock sits on a
        // different bit in each.
        const uint32_t lock = local->overrides.asFlags.Active()
                                  ? (local->overrides.asFlags.value & kOverrideActionLock)
                                  : (local->currentFrame && local->currentFrame->state
                                         ? local->currentFrame->state->asf0 & kFrameActionLock
                                         : 0u);
        v.localFree = chara::IsMoveAble(*local) && lock == 0;
        v.localHeld = local->hitStop != 0;
        for (int32_t key : kStopAllKeys) v.localHeld = v.localHeld || w.stopList.IsStopped(key, 0) != 0;
        // A stop key of 0 means the fighter has no key of its own, so the list is not asked about
        // it.
        v.localHeld = v.localHeld || (local->stopKey != 0 && w.stopList.IsStopped(local->stopKey, 0) != 0);
        v.localAttack = attacking(*local);
        v.localGuardFlags = v.localAttack ? guardFlags(*local) : 0;
    }
    for (int i = 0; i < w.charaList.count; ++i) {
        const CHARA_DATA* o = w.charaList.Valid(i);
        // Effects enter the view only while their attack is active, so for Update a shot is new
        // from its first attacking frame, not from the moment it appears.
        if (o == nullptr || o->objectClass < kObjClassEffectMin || o->side != side ||
            (o->objectFlags & kProjectileExcludedFlags) != 0 || !attacking(*o)) {
            continue;
        }
        v.projectiles.push_back({o->id, guardFlags(*o)});
    }
    v.roundOver = w.roundFlow.winType != 0;
    return v;
}
