#include "code/btlfunc/camera/btldrawprio.h"

#include <algorithm>
#include <array>
#include <span>

#include "code/btlfunc/world/btlglobals.h"

namespace {

// Fighters share the near and far bands only among player slots 0-3.
constexpr int kBandSlots = 4;

int16_t EffectPriority(const CHARA_DATA& o, int kind)
{
    const CHARA_DATA* parent = ResolveObject(o.parent);
    switch (kind) {
    case 1: return 147;
    case 2: return 82;
    case 23: return parent ? int16_t(parent->drawPriority + 1) : o.drawPriority;
    case 24: return parent ? int16_t(parent->drawPriority - 1) : o.drawPriority;
    case 25: return 15;
    case 26: return 148;
    case 27: return 460;
    case 28: return 74;
    default: break;
    }
    if (kind >= 3 && kind <= 12) return int16_t(149 - kind);
    return int16_t(kind + 70);  // 13-22
}

} // namespace

int SetPrio(CHARA_DATA& o, int kind, int plus)
{
    o.priorityKind = uint16_t(kind);
    if (o.IsFighter()) {
        CBattleWorld& w = Battle();
        if (kind == kCharaPrioNear || kind == kCharaPrioFar) {
            for (int slot = 0; slot < kBandSlots; ++slot) {
                PLAYER_DATA& other = w.Player(slot);
                if (&other == &o || !other.inUse) continue;
                if (kind == kCharaPrioNear && other.drawPriority >= o.drawPriority) {
                    other.drawPriority = int16_t(std::max(101, other.drawPriority - 7));
                } else if (kind == kCharaPrioFar && other.drawPriority <= o.drawPriority) {
                    other.drawPriority = int16_t(std::min(128, other.drawPriority + 7));
                }
            }
            o.drawPriority = kind == kCharaPrioNear ? 131 : 98;
        }
    } else if (o.IsEffect() && kind >= 1 && kind <= 28) {
        o.drawPriority = EffectPriority(o, kind);
        if (plus != 0) o.drawPriority = int16_t(std::max(o.drawPriority + plus, 0));
    }
    return 0;
}

void FollowParentPrio(CHARA_DATA& o)
{
    // Runs for every object every frame; only the two parent-relative kinds read the parent, so
    // the kind is tested before the parent is looked up.
    const bool above = o.priorityKind == kCharaPrioAboveParent;
    if (!o.IsEffect() || !(above || o.priorityKind == kCharaPrioBelowParent)) return;
    const CHARA_DATA* parent = ResolveObject(o.parent);
    if (!parent) return;
    o.drawPriority = int16_t(parent->drawPriority + (above ? 1 : -1));
}

void SortDrawOrder()
{
    // A counting sort over the 2,000 buckets: equal to inserting every object at the head of its
    // bucket, so within a bucket a later list entry gets the lower rank. The list is resolved once:
    // the ranking reads the objects and buckets gathered here, not every listed record again, and
    // the lowest and highest bucket used, so that only that range is cleared and summed (the
    // buckets are scratch: those outside it are never read).
    CBattleWorld& w = Battle();
    auto& objects = w.sortObjects;
    auto& bucketOf = w.sortObjectBuckets;
    int valid = 0;
    uint16_t lowest = kDrawPriorityBuckets - 1, highest = 0;
    for (int i = 0; i < w.charaList.count; ++i) {
        if (CHARA_DATA* o = w.charaList.Valid(i, w)) {
            const auto bucket = uint16_t(std::clamp<int>(o->drawPriority, 0, kDrawPriorityBuckets - 1));
            objects[size_t(valid)] = o;
            bucketOf[size_t(valid)] = bucket;
            lowest = std::min(lowest, bucket);
            highest = std::max(highest, bucket);
            ++valid;
        }
    }
    // A few objects (a plain fight) are ranked directly, without clearing and summing the buckets:
    // the rank is the count of objects in lower buckets plus those later in the list in its own.
    constexpr int kDirectRanking = 32;
    if (valid <= kDirectRanking) {
        for (int a = 0; a < valid; ++a) {
            int32_t rank = 0;
            for (int b = 0; b < valid; ++b) {
                const uint16_t ba = bucketOf[size_t(a)], bb = bucketOf[size_t(b)];
                if (bb < ba || (bb == ba && b > a)) ++rank;
            }
            objects[size_t(a)]->sortOrder = rank;
        }
        return;
    }
    const auto used = std::span(w.sortBuckets).subspan(lowest, size_t(highest - lowest) + 1);
    std::fill(used.begin(), used.end(), 0u);
    for (int k = 0; k < valid; ++k) ++w.sortBuckets[bucketOf[size_t(k)]];
    uint32_t end = 0;
    for (uint32_t& b : used) {
        end += b;
        b = end;  // one past the last rank of the bucket
    }
    for (int k = 0; k < valid; ++k) objects[size_t(k)]->sortOrder = int32_t(--w.sortBuckets[bucketOf[size_t(k)]]);
}
