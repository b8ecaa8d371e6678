/*
 * Carries out one command of a frame's list on the object that runs it. ExecEffectCommand picks
 * the handler by type, and the handler reads the command's number and operands, whose meaning
 * changes from type to type. Handlers find a held character through object links and return
 * quietly when there is none. Two things are shared between calls: the sound latch, which must be
 * cleared before each object's list, and the battle's random stream, where the number and order of
 * draws are part of the result.
 */
#include "code/btlfunc/effects/btleffectcmd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/hits/btldamage.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/objects/btlobjecttree.h"
#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/motion/btlpush.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace {

// One latch serves all objects: while it is set, PlayCommandSound returns early for any of them. A
// direct PlayListSound call ignores it.
int32_t g_soundLatch = 0;

// Turns h to the facing opposite to o's. If h already faces that way, neither its input nor its
// turn counter is touched, so the stored directions are mirrored only together with a real turn.
void FaceOpposite(CHARA_DATA& h, const CHARA_DATA& o, uint8_t turnCount)
{
    const uint8_t facing = o.facing ? 0 : 1;
    if (facing == h.facing) return;
    h.facing = facing;
    h.input.MirrorDirections();
    h.framesSinceTurn = turnCount;
}

void HeldCharaAction(CHARA_DATA& o, const CJudraEffect& c)
{
    // Most objects that run this command hold no one: an empty link needs no look-up.
    if (o.linked == 0) return;
    CHARA_DATA* h = ResolveObject(o.linked);
    if (!h) return;
    switch (c.number) {
    case 0: BoundEffStart(*h, c.params[0]); break;
    case 1: {
        int32_t damage = c.params[0];
        if (c.params[4] != 0) {
            // Scaled damage: the attacker side's combo runs (an empty hit), and the damage pass
            // applies the rules' levels, the rates and the combo scaling to it.
            SideComboSummary(o).AddHit(0, {}, false);
            BATTLE_VALUE_RECORD rec;
            ClearBattleValueRecord(rec);
            rec.attacker = &o;
            rec.target = h;
            rec.damage = damage;
            damage = rec.CalcDamage();
        }
        // The lock protects only the health: score, hit stops and sound below still follow. The
        // score call gets the full damage even when less health was left.
        if (!Battle().roundFlow.DamageLocked()) {
            h->health -= damage;
            if (h->health < 0) h->health = 0;
        }
        AddDamageScore(o, damage);
        chara::SetHitStop(o, c.params[2], false);
        chara::SetHitStop(*h, c.params[2], false);
        if (c.params[3] != 0) PlayListSound(nullptr, c.params[3]);
        break;
    }
    case 2: {
        h->facing = h->facing ? 0 : 1;
        h->input.MirrorDirections();
        h->framesSinceTurn = 0;
        break;
    }
    case 3: {
        if (Battle().roundFlow.DamageLocked()) break;
        // The root's own gauge, without the side and KXT-state rates of a hit's gain.
        CHARA_DATA* root = ResolveObject(h->owner);
        const int32_t amount = c.params[0];
        // The size is taken in 64 bits since the absolute value of INT32_MIN does not fit in 32;
        // it becomes INT32_MAX. The sign travels separately as the second argument.
        const int32_t size = int32_t(std::min<int64_t>(std::llabs(amount), INT32_MAX));
        (root ? *root : *h).gauge.Add(size, amount < 0 ? 1 : 0, true);
        break;
    }
    default: break;
    }
}

} // namespace

void ClearCommandSoundLatch()
{
    g_soundLatch = 0;
}

void PlayListSound(const CHARA_DATA* o, int32_t element)
{
    CBattleWorld& w = Battle();
    if (!o) {
        w.Services().sound->PlayListSound("normal_se", element);
        return;
    }
    w.Services().sound->PlayListSound(std::to_string(int(o->ownerSlot)), element);
}

void PlayPlayerListSound99(CHARA_DATA& o)
{
    CJudraEffect c{9, 1, {}};
    c.params[0] = 99;
    PlayCommandSound(o, c);
}

int PlayCommandSound(CHARA_DATA& o, const CJudraEffect& c)
{
    CBattleWorld& w = Battle();
    // Both exits come before any draw, so a held object or a set latch also changes how far the
    // random stream advances.
    if (o.held || g_soundLatch) return 1;
    // During a replay fast-forward the draws are still made, so the battle's random stream stays
    // the same as in normal play; only the playing is left out.
    const bool silent = IsBattleFastForwarding();
    const int32_t* p = c.params;
    switch (c.number) {
    case 0:
    case 1: {
        int32_t v = p[0];
        if (p[6] != 0 && p[5] != 255) {
            bool found = false;
            for (int slot = 0; slot < kFighterSlots && !found; ++slot) {
                PLAYER_DATA& f = w.Player(slot);
                found = f.IsActive() && &f != &o && f.side != o.side && f.charaNumber == p[5];
            }
            if (!found) return 1;
            // When a required opponent is found, the latch is set before the chance draw, so a
            // failed draw still silences later commands. Without that requirement (operand 5 is
            // 255) it is set only once the draw has passed.
            if (p[6] == 2) g_soundLatch = 1;
        }
        if (p[1] != 0) {
            const int32_t r = w.random.Next();
            // The remainder runs from 0 to 511 and passes up to and including operand 1, so 255
            // passes 256 times in 512.
            if (r % 512 > p[1]) return 1;
        }
        if (p[6] == 2) g_soundLatch = 1;
        if (p[2] > 0) v = p[0] + w.random.Next() % p[2];
        if (!silent) PlayListSound(c.number == 0 ? nullptr : &o, v);
        return 1;
    }
    case 2:
    case 3: {
        int32_t candidates[5];
        int n = 0;
        for (int i = 0; i < 5; ++i) {
            if (p[i] != -1) candidates[n++] = p[i];
        }
        if (n == 0) return 1;
        // A lone candidate still costs a draw. The silent value is sorted out afterwards, so
        // candidates 5 and 255 play element 5 about half the time.
        const int32_t v = candidates[w.random.Next() % n];
        if (v >= 255 || silent) return 1;
        PlayListSound(c.number == 2 ? nullptr : &o, v);
        return 1;
    }
    default: return 1;
    }
}

void SpawnScatteredEffects(CHARA_DATA& o, const CJudraEffect& c)
{
    CBattleWorld& w = Battle();
    const int32_t* p = c.params;
    const int32_t n = p[4] != 0 ? p[4] : 1;
    const int32_t count = p[5] != 0 ? p[5] : n;
    for (int32_t i = 0; i < count; ++i) {
        PL_EFFECT* e = AllocEffectObject();
        CJudraEffect d{c.type, 0, {}};
        // Without operand 5 the numbers run in sequence. With number 4, operand 4 = 3 and operand
        // 5 = 5, five effects each draw a number from 4 to 6.
        d.number = p[5] == 0 ? c.number + i : c.number + w.random.Next() % n;
        int32_t x, y;
        if (p[3] == 30000) {
            const int32_t r = w.random.Next() % std::max(p[2], 1);
            const int32_t a = w.random.Next() % 360;
            const float rad = float(a) * 0.017453292f;
            x = p[0] + int32_t(std::sin(rad) * float(r));
            y = p[1] + int32_t(std::cos(rad) * float(r));
        } else {
            x = p[0] + w.random.Next() % std::max(p[2], 1);
            y = p[1] + w.random.Next() % std::max(p[3], 1);
        }
        d.params[0] = x;
        d.params[1] = y;
        d.params[2] = p[6];
        d.params[3] = p[7];
        d.params[7] = p[8] + (p[9] != 0 ? w.random.Next() % p[9] : 0);
        d.params[8] = p[10];
        // A full pool is noticed only here, after the draws, so the random stream advances equally
        // whether or not an object was free.
        if (!e) continue;
        const SPAWN_START start = SpawnEffectObject(o, d, *e);
        if (!e->inUse) continue;
        e->objectClass = kObjClassEffect;
        e->player.data = o.player.data;
        e->patternTable = o.patternTable;
        chara::ChangePattern(*e, start.pattern, start.frame);
    }
}

int PlaceCapturedChara(CHARA_DATA& o, const CJudraEffect& c)
{
    const int32_t* p = c.params;
    // The link of the object's root comes first, so an effect can place the character its owner
    // holds; the position is still taken relative to the effect itself.
    CHARA_DATA* root = ResolveObject(o.owner);
    CHARA_DATA* h = root ? ResolveObject(root->linked) : nullptr;
    if (!h) h = ResolveObject(o.linked);
    if (!h) return 0;
    CHARA_DATA* holder = &o;
    FaceOpposite(*h, *holder, 0);
    const bool release = (p[3] & 0x1) != 0;
    const int32_t frame = release ? 0 : p[5];
    chara::ChangePattern(*h, c.number, frame);
    if (!(p[3] & 0x10)) {
        int32_t jx = 0, jy = 0;
        // Operand 4 from 1 to 5 picks body box slot 18 to 22 as the anchor point; a missing box
        // leaves it at 0, 0. On a release the same operand is the hit vector instead.
        if (!release && p[4] >= 1 && p[4] <= 5 && h->patternTable) {
            const CJudraFrame* f = h->patternTable->Frame(c.number, frame);
            const int slot = p[4] + 17;
            if (f && slot < f->BodyBoxCount() && f->bodySlots[size_t(slot)]) {
                jx = f->bodySlots[size_t(slot)]->x1;
                jy = f->bodySlots[size_t(slot)]->y1;
            }
        }
        const int32_t angleValue = p[2] % 10000;
        // A remainder from 0 to 9999 never has bit 0x4000 (16384), while a negative one does, so a
        // negative remainder keeps the old angle: 12345 sets 2345, -1 changes nothing.
        if (!(angleValue & 0x4000)) h->angle[2] = angleValue;
        h->angle[0] = jx;
        h->angle[1] = jy;
        // The first call already made the facings opposite, so this one acts only if the pattern
        // change turned the character; the turn counter is then 200.
        FaceOpposite(*h, *holder, 200);
        const int32_t s = h->facing == 1 ? -1 : 1;
        // With this bit the holder moves to the held character. The held one's offset is computed
        // after the holder's height is capped at the ground, so its world position stays the same.
        if (p[6] & 0x1) {
            const int32_t hx = chara::WorldX(*h), hy = chara::WorldY(*h);
            holder->posX = hx + s * (p[0] + jx) * 128;
            holder->posY = std::min(hy + (p[1] + jy) * 128, 0);
            h->posX = hx - holder->posX;
            h->posY = hy - holder->posY;
        } else {
            const int32_t ox = holder->facing == 1 ? -p[0] : p[0];
            // The offset mirrors with the holder's facing, the anchor with the held character's.
            // Holder facing right, operand 0 = 20, jx = 4, s = -1: (20 + 4) * 128 = 3072.
            h->posX = (ox - jx * s) * 128;
            h->posY = (p[1] - jy) * 128;
        }
        h->baseX = holder->posX;
        h->baseY = holder->posY;
    }
    if (release) {
        HIT_VECTOR_REQUEST request;
        request.vector = p[4];
        ReleaseCapturedChara(*h, *holder, request, 1);
    }
    return 1;
}

void ReleaseCapturedChara(CHARA_DATA& held, CHARA_DATA& holder, HIT_VECTOR_REQUEST request, int mode)
{
    // The base is folded in and cleared first, so the ground limit and the hit vector work on a
    // world position.
    held.posX += held.baseX;
    held.posY += held.baseY;
    held.baseX = held.baseY = 0;
    held.posY = std::min(held.posY, 0);
    request.ReleaseAndApply(&holder, held);
    request.facing = held.facing ? 0 : 1;
    request.Apply(held);
    if (mode != 0 && holder.IsFighter() && held.IsFighter() && holder.id <= ObjectId(kFighterSlots) &&
        held.id <= ObjectId(kFighterSlots)) {
        auto& rank = PositionBuffers().rank[0];
        int32_t& c = rank[size_t(holder.id - 1)];
        int32_t& d = rank[size_t(held.id - 1)];
        const bool left = holder.facing == 1;
        // In mode 1 a holder facing left ends with the higher rank of the two and one facing right
        // with the lower; other nonzero modes do the reverse. Facing left with ranks 0 and 1 gives
        // 1 and 0.
        const bool swap = mode == 1 ? ((left && c < d) || (!left && d < c)) : ((left && d < c) || (!left && c < d));
        if (swap) std::swap(c, d);
    }
    Battle().charaList.Add(held.id, true);
}

int ExecEffectCommand(CHARA_DATA& o, const CJudraEffect& c)
{
    // The result says that the type is known, not that something happened: type 14 returns 1 even
    // when no held character was found.
    switch (c.type) {
    case 1:
    case 101: SpawnOwnEffect(o, c); return 1;
    case 5: HeldCharaAction(o, c); return 1;
    case 6: return ExecObjectAction(o, c);
    case 8:
    case 108: SpawnCommonEffect(o, c); return 1;
    case 9: return PlayCommandSound(o, c);
    case 11:
    case 111: SpawnScatteredEffects(o, c); return 1;
    case 14: PlaceCapturedChara(o, c); return 1;
    default: return 0;
    }
}
