#include "code/btlfunc/objects/btlside.h"

#include <algorithm>
#include <cstdlib>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlmath.h"
#include "code/btlfunc/objects/btlroutine.h"

namespace {

// "_Exist_NoAttackJudra".
constexpr uint32_t kExistNoAttackJudra = 1024;

template <class Fn>
void ForEachValidEntry(Fn&& fn)
{
    CBattleWorld& w = Battle();
    for (int i = 0; i < w.charaList.count; ++i) {
        if (CHARA_DATA* o = w.charaList.Valid(i, w)) {
            if (!fn(*o)) return;
        }
    }
}

template <class Fn>
void ForEachValidFighterEntry(Fn&& fn)
{
    CBattleWorld& w = Battle();
    for (int16_t i : w.charaList.FighterEntries()) {
        if (CHARA_DATA* o = w.charaList.Valid(i, w)) {
            if (!fn(*o)) return;
        }
    }
}

bool SideIsPresent(const CHARA_DATA& o) { return !chara::IsAbsent(o); }

} // namespace

SIDE_TEAM_INFO& SideTeamInfo(int side)
{
    return Battle().sideTeams[size_t(side & 1)];
}

PLAYER_DATA* GetActivePlayerOfSide(int side)
{
    int slot = side;
    if (side < 2) {
        const SIDE_TEAM_INFO& t = SideTeamInfo(side);
        if (t.teamMode == 1) {
            if (t.activeMember < 0 || t.activeMember >= int(t.memberSlots.size())) return nullptr;
            slot = t.memberSlots[size_t(t.activeMember)];
        }
    }
    if (slot < 0 || slot >= kFighterSlots) return nullptr;
    return &Battle().Player(slot);
}

PLAYER_DATA* GetSideActivePlayer(const CHARA_DATA* object)
{
    return object ? GetActivePlayerOfSide(object->side) : nullptr;
}

bool IsSideActivePlayer(const CHARA_DATA& object)
{
    return object.IsFighter() && GetSideActivePlayer(&object) == &object;
}

bool IsStandbyPartner(const CHARA_DATA& object)
{
    if (!object.IsFighter()) return false;
    const PLAYER_DATA* p = object.GetRootPlayer();
    return p && (p->playerFlags & 4);
}

namespace {

// A fighter that can be some object's nearest enemy (FindNearestEnemy): the side's active player,
// present.
bool IsEnemyCandidate(CHARA_DATA& c)
{
    return c.IsFighter() && GetSideActivePlayer(&c) == &c && SideIsPresent(c);
}

// The nearest of the candidates `each` hands over (in list order) that is not the object and on
// another side; the first of equally near ones.
template <class Each>
CHARA_DATA* NearestOf(Each&& each, const CHARA_DATA& object, int mode, int32_t limit)
{
    CHARA_DATA* best = nullptr;
    int64_t bestDistance = -1;
    each([&](CHARA_DATA& c) {
        if (&c == &object || c.side == object.side) return;
        int64_t d;
        if (mode == 1) {
            const float dx = float(chara::WorldX(object)) * 0.001f - float(chara::WorldX(c)) * 0.001f;
            const float dy = float(chara::WorldY(object)) * 0.001f - float(chara::WorldY(c)) * 0.001f;
            d = int64_t(1000.0f * float(btlmath::Sqrt(double(dx * dx + dy * dy))));
        } else {
            d = std::llabs(int64_t(chara::WorldX(object)) - chara::WorldX(c));
        }
        if (limit != 0 && d > limit) return;
        if (bestDistance < 0 || d < bestDistance) {
            best = &c;
            bestDistance = d;
        }
    });
    return best;
}

} // namespace

CHARA_DATA* FindNearestEnemy(const CHARA_DATA& object, int mode, int32_t limit)
{
    // Only a side's active fighter qualifies: the fighter entries, in list order, are enough.
    const auto each = [](auto&& visit) {
        ForEachValidFighterEntry([&](CHARA_DATA& c) {
            if (IsEnemyCandidate(c)) visit(c);
            return true;
        });
    };
    return NearestOf(each, object, mode, limit);
}

ENEMY_CANDIDATES FindEnemyCandidates()
{
    ENEMY_CANDIDATES found;
    ForEachValidFighterEntry([&](CHARA_DATA& c) {
        if (!IsEnemyCandidate(c)) return true;
        if (found.count == ENEMY_CANDIDATES::kCapacity) {
            found.complete = false;
            return false;
        }
        found.fighters[size_t(found.count++)] = &c;
        return true;
    });
    for (uint8_t side = 0; side < 2; ++side) {
        int enemies = 0;
        for (int i = 0; i < found.count; ++i) {
            if (found.fighters[size_t(i)]->side == side) continue;
            ++enemies;
            found.enemyOfSide[side] = found.fighters[size_t(i)];
        }
        found.enemyOfSideFixed[side] = enemies <= 1;
        if (enemies > 1) found.enemyOfSide[side] = nullptr;
    }
    return found;
}

CHARA_DATA* NearestEnemyByDistance(const ENEMY_CANDIDATES& candidates, const CHARA_DATA& object)
{
    if (!candidates.complete) return FindNearestEnemy(object, 0, 0);
    const auto each = [&](auto&& visit) {
        for (int i = 0; i < candidates.count; ++i) visit(*candidates.fighters[size_t(i)]);
    };
    // Asked for every object every frame: the mode and limit are constants here, so the planar
    // distance and the limit test drop out of the loop.
    return NearestOf(each, object, 0, 0);
}

CHARA_DATA* GetSpawnTarget(const CHARA_DATA& object, int32_t& distance)
{
    distance = 0;
    CHARA_DATA* target = nullptr;
    if (const CHARA_DATA* hit = ResolveObject(object.lastHit)) target = GetSideActivePlayer(hit);
    else target = FindNearestEnemy(object, 0, 0);
    if (target) distance = int32_t(std::llabs(int64_t(chara::WorldX(object)) - chara::WorldX(*target)));
    return target;
}

void SendGeneralInterrupt(int side, int32_t value)
{
    ForEachValidEntry([&](CHARA_DATA& c) {
        if (c.IsFighter() && (side < 0 || c.side == side) && IsSideActivePlayer(c)) {
            int32_t info = value;
            chara::CallScriptWithArg(c, "GeneralInterrupt", ScriptArgKind::InterruptInfo, &info);
        }
        return true;
    });
}

bool IsSideKxtGainAllowed(int side)
{
    CBattleWorld& w = Battle();
    if (w.g.CharaMoveMode != 0 || w.roundFlow.state != 0 || w.roundFlow.koDelay != 0) return false;
    // Any listed object with its limit byte set stops the gain, and so does the side's active
    // fighter with its round word set or in a knock-back. The tests only read, so their order does
    // not matter: the whole list is walked for the limit byte alone (asked for every fighter each
    // frame), and the side's active fighter, a fighter-slot object, is found among the fighter entries.
    bool allowed = true;
    ForEachValidEntry([&](CHARA_DATA& c) {
        if (c.overrides.limitByte) allowed = false;
        return allowed;
    });
    if (!allowed) return false;
    ForEachValidFighterEntry([&](CHARA_DATA& c) {
        if (c.IsFighter() && c.side == side && IsSideActivePlayer(c)) {
            const PLAYER_DATA* p = c.GetRootPlayer();
            if ((p && p->roundWords[1] != 0) || chara::IsInKnockBack(c)) allowed = false;
        }
        return allowed;
    });
    return allowed;
}

namespace {

// The local rectangle that starts at the origin and widens by every present box of the slots.
WORLD_RECT UnionBoxes(const CHARA_DATA& o, const std::vector<CJudraBox*>& slots, size_t first, size_t last)
{
    int32_t l = 0, t = 0, r = 0, b = 0;
    for (size_t i = first; i < std::min(last, slots.size()); ++i) {
        const CJudraBox* box = slots[i];
        if (!box) continue;
        l = std::min<int32_t>(l, box->x1);
        t = std::min<int32_t>(t, box->y1);
        r = std::max<int32_t>(r, box->x2);
        b = std::max<int32_t>(b, box->y2);
    }
    return BoxToWorldRect(o, l, t, r, b);
}

bool HasAnyBox(const std::vector<CJudraBox*>& slots)
{
    return std::any_of(slots.begin(), slots.end(), [](const CJudraBox* b) { return b != nullptr; });
}

} // namespace

int PredictIncomingHit(const CHARA_DATA& object)
{
    if (!object.currentFrame) return -1;
    const WORLD_RECT own = UnionBoxes(object, object.currentFrame->bodySlots, 1, 9);
    int answer = 0;
    ForEachValidEntry([&](CHARA_DATA& s) {
        if (s.IsFighter() || s.side == object.side || s.hitsLeft == 0 || s.hitStop != 0) return true;
        if (chara::IsAbsent(s) || (s.existFlags & kExistNoAttackJudra)) return true;
        if (!s.currentFrame || !HasAnyBox(s.currentFrame->attackSlots)) return true;
        int32_t vx = s.ownMotion.vx + s.decayMotion[0].vx;
        int32_t vy = s.ownMotion.vy + s.decayMotion[0].vy;
        if (std::abs(vx) <= 100 || std::abs(vy) > 2000) return true;
        WORLD_RECT t = UnionBoxes(s, s.currentFrame->attackSlots, 0, s.currentFrame->attackSlots.size());
        if (t.top < -45000 || t.bottom < -45000) return true;  // yields -1: no hit
        const int32_t axs = s.ownMotion.ax + s.decayMotion[0].ax;
        const int32_t ays = s.ownMotion.ay + s.decayMotion[0].ay;
        int result = 0;
        for (int i = 0; i < 60; ++i) {
            t.left += vx; t.right += vx; t.top += vy; t.bottom += vy;
            vx += axs;
            vy += ays;
            const bool touch = t.top < own.bottom && own.left < t.right && own.top < t.bottom && t.left < own.right &&
                               std::min(t.right - own.left, own.right - t.left) != 0;
            if (touch) {
                result = i;
                break;
            }
        }
        if (result > 0) {
            answer = result;
            return false;
        }
        return true;
    });
    return answer;
}
