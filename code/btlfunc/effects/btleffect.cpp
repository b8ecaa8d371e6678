/*
 * Turns effect commands and create requests into live effect objects drawn from a fixed pool, and
 * keeps the list of those in play. A creator takes a pool object, the spawn core resets, lists,
 * links and places it, and only then are pattern data attached and the first pattern started,
 * because the pattern change needs the data in place. List slots hold the pool index plus one, so
 * 0 marks a hole; removal leaves holes, which are closed later. Resetting an effect also unlists
 * it, so a reset has to come before the listing. The rest covers saving the list, flag changes,
 * the battle reset and the end of looping effects.
 */
#include "code/btlfunc/effects/btleffect.h"

#include <array>
#include <vector>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobjecttree.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "network/rollback/objnum.h"

// ---- the effect list ----

namespace {

// Object ids are one-based and effects start after kFirstEffectIndex other objects, so the id
// kFirstEffectIndex + 1 gives pool index 0.
int PoolIndexOf(const PL_EFFECT& e)
{
    return int(e.id) - 1 - kFirstEffectIndex;
}

} // namespace

// Holes below count are not reused here, so a list with holes can still refuse; the spawn core
// compacts a full list before it appends.
bool PL_EFFECT_LIST::Append(const PL_EFFECT& e)
{
    if (count >= kEffectListCapacity) return false;
    slots[size_t(count++)] = uint16_t(PoolIndexOf(e) + 1);
    return true;
}

// Zeroes the slot instead of shifting the rest, so the positions of the other effects hold while a
// loop walks the list. Removing 7 from {5, 7, 9} leaves {5, 0, 9} with count 3; removing 9 next
// leaves {5, 0} with count 2. An effect that is not listed only has inUse cleared.
void PL_EFFECT_LIST::Remove(PL_EFFECT& e)
{
    const uint16_t ref = uint16_t(PoolIndexOf(e) + 1);
    for (int i = 0; i < count; ++i) {
        if (slots[size_t(i)] != ref) continue;
        slots[size_t(i)] = 0;
        if (i == count - 1) --count;
        break;
    }
    e.inUse = 0;
}

// Closes the holes and keeps the order of the effects, which is why each hole takes the next
// filled slot after it and not the last one. {5, 0, 0, 9, 4} becomes {5, 9, 4} with count 3.
void PL_EFFECT_LIST::Compact()
{
    int last = -1;
    int search = 0;
    for (int i = 0; i < count; ++i) {
        if (slots[size_t(i)] != 0) {
            last = std::max(last, i);
            continue;
        }
        // The search position stays ahead of the hole and never moves back, so the whole pass
        // reads the list about once however many holes it has.
        search = std::max(search, i + 1);
        while (search < count && slots[size_t(search)] == 0) ++search;
        if (search >= count) continue;
        slots[size_t(i)] = slots[size_t(search)];
        slots[size_t(search)] = 0;
        last = std::max(last, i);
    }
    count = last + 1;
}

void PL_EFFECT_LIST::ReleaseAll()
{
    for (int i = 0; i < count; ++i) {
        PL_EFFECT* e = At(i);
        // The slot is emptied before the reset because ResetState calls Remove; with no match left
        // there, Remove cannot lower count while this loop runs on it.
        slots[size_t(i)] = 0;
        if (e) e->ResetState(kObjClassEffectReset);
    }
    count = 0;
}

void PL_EFFECT_LIST::CopyFrom(const PL_EFFECT_LIST& other)
{
    count = other.count;
    slots = other.slots;
}

// Leaves the cursor one past the returned effect, so the caller passes the same variable back to
// go on. Count is read again at each step, so effects appended during the walk are reached too.
PL_EFFECT* PL_EFFECT_LIST::NextEffect(int& cursor) const
{
    if (cursor < 0) cursor = 0;
    while (cursor < count) {
        PL_EFFECT* e = At(cursor++);
        if (e) return e;
    }
    return nullptr;
}

// Holes are written as 0, so every effect keeps its list position after a load. A count of 3 takes
// 16 bytes: the count and three slots of four bytes each.
void PL_EFFECT_LIST::SaveState(bytes::ByteWriter& out) const
{
    // The count and the slots in one block: the writer grows once, not once per slot.
    uint8_t* p = out.reserve(4 * (size_t(count) + 1));
    bytes::StoreU32BE(p, uint32_t(count));
    for (int i = 0; i < count; ++i) bytes::StoreU32BE(p + 4 * (size_t(i) + 1), slots[size_t(i)]);
}

bool PL_EFFECT_LIST::LoadState(bytes::ByteReader& in)
{
    const uint32_t n = in.u32be();
    if (!in.ok() || n > uint32_t(kEffectListCapacity)) return false;
    // Reads into a local array and commits only after every reference has passed its range check,
    // so a short or bad input leaves the list as it was. Slots past the loaded count become 0.
    std::array<uint16_t, kEffectListCapacity> loaded{};
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t ref = in.u32be();
        if (!in.ok() || ref > uint32_t(kEffectPoolSize)) return false;
        loaded[i] = uint16_t(ref);
    }
    count = int32_t(n);
    slots = loaded;
    return true;
}

// ---- CHARA_LIST::Add ----

bool CHARA_LIST::Add(ObjectId object, bool removeFirst)
{
    CBattleWorld& w = Battle();
    if (removeFirst) {
        // Old entries are blanked in place, not closed up, so the indices of the others hold; the
        // object then goes to the end of the list.
        for (int i = 0; i < count; ++i) {
            if (entries[size_t(i)].object == object) entries[size_t(i)] = CHARA_LIST_ENTRY{};
        }
    }
    // A full list refuses the object rather than writing past its end; the refusal is logged.
    if (!Append(object, kCharaListAdded)) {
        w.Services().core->WriteBattleLogLine("CHARA_LIST full: object not listed", false);
        return false;
    }
    // Wraps to 1 instead of overflowing, and moves only when an object was really added.
    changeSerial = changeSerial == INT32_MAX ? 1 : changeSerial + 1;
    return true;
}

// ---- the pool and the spawn core ----

PL_EFFECT* AllocEffectObject()
{
    return Battle().AcquireEffect();
}

namespace {

// The stored inputs are mirrored only when the facing really changes, since mirroring them for an
// unchanged facing would swap their directions. Facing and requested facing are set together so
// that no turn is left outstanding.
void SetSpawnFacing(CHARA_DATA& e, uint8_t facing)
{
    const bool changed = facing != e.facing;
    e.facing = e.requestedFacing = facing;
    if (changed) {
        e.input.MirrorDirections();
        e.rawInput.MirrorDirections();
    }
    e.framesSinceTurn = 200;
}

// A spawner facing of 128 to 255 is negative as a signed byte and asks for the opposite of the
// effect's present facing. The result then depends on e, so a second call after applying the first
// flips it back.
uint8_t SpawnerFacing(const CHARA_DATA& spawner, const CHARA_DATA& e)
{
    if (int8_t(spawner.facing) < 0) return uint8_t(e.facing ? 0 : 1);
    return spawner.facing;
}

void SetupFromOwnData(PL_EFFECT& e, const CHARA_DATA& spawner)
{
    e.objectClass = kObjClassEffect;
    e.ownerSlot = spawner.ownerSlot;
    e.dataOwner = spawner.dataOwner;
    e.player.data = spawner.player.data;
    e.patternTable = spawner.patternTable;
}

// Leaves ownerSlot as the spawn core copied it from the spawner; only the data and its owner mark
// change to the common set.
void SetupFromCommonData(PL_EFFECT& e)
{
    CBattleWorld& w = Battle();
    PLAYER_DATA& sys = w.CommonEffectPlayer();
    e.objectClass = kObjClassCommonEffect;
    e.dataOwner = 254;
    e.player.data = sys.patternTable;
    e.patternTable = sys.patternTable;
}

} // namespace

// A refusal returns {-1, -1} with inUse cleared. Callers test both, because a command's own number
// may be negative for an object that was created.
SPAWN_START SpawnEffectObject(CHARA_DATA& spawner, const CJudraEffect& c, PL_EFFECT& e)
{
    CBattleWorld& w = Battle();
    e.ResetState(kObjClassEffectReset);
    // The list can only be full while holes wait for the next collision pass: close them first.
    if (w.effectList.count >= kEffectListCapacity) w.effectList.Compact();
    e.inUse = 1;
    if (!w.effectList.Append(e)) {
        e.inUse = 0;
        w.Services().core->WriteBattleLogLine("effect list full: effect not created", false);
        return {-1, -1};
    }
    SPAWN_START start{c.number, 0};
    // For types 101 to 999 the number is relative to the spawner's pattern: number 3 from a
    // spawner in pattern 40 starts pattern 43.
    if (c.type >= 101 && c.type <= 999) start.pattern += spawner.player.pattern;

    e.parent = spawner.id;
    AddChild(spawner, e);
    // The parent is the direct spawner, while owner and root come from the spawner's own owner. An
    // effect thrown by another effect thus belongs to the same owner as that effect; a spawner
    // whose owner does not resolve becomes the root itself.
    CHARA_DATA* root = ResolveObject(spawner.owner);
    if (!root) root = &spawner;
    e.owner = root->id;
    e.root = root->id;
    e.lastHit = root->lastHit;
    e.setupByte = root->setupByte;
    e.parentMoveUniqueId = spawner.moveUniqueId;
    e.paletteSlots = spawner.paletteSlots;
    e.side = spawner.side;
    e.ownerSlot = spawner.ownerSlot;
    e.dataOwner = spawner.dataOwner;
    e.stopKeyByte = spawner.stopKeyByte;
    e.stopKey = spawner.stopKey;

    e.changeKind = 1;
    e.drawPriority = 100;
    spawner.priorityKind = 0;

    SetSpawnFacing(e, SpawnerFacing(spawner, e));
    e.angle[2] = c.params[7];
    e.scaleX = e.scaleY = 1.0f;

    // Two parameters form one flag word: params[2] = 0x10 and params[3] = 0x80 give 0x800010,
    // which is kObjFlagPlaceOnView with kObjFlagNoCamera.
    const uint32_t flags = (uint32_t(c.params[3]) << 16) | uint32_t(c.params[2]);
    e.objectFlags = flags;
    if (flags & kObjFlagAddSpawnerAngle) e.angle[2] += spawner.angle[2];
    if (flags & kObjFlagParentStopAlt) e.objectFlags |= kObjFlagParentMove;
    if (flags & kObjFlagLowDrawPriority) e.drawPriority = 74;
    // The facing flags apply in this order, each on the result of the one before. Side 1 with the
    // invert flag ends at 0, and the parent flag, coming last, replaces both.
    if (flags & kObjFlagFacingFromSide) SetSpawnFacing(e, uint8_t(spawner.side & 1));
    if (flags & kObjFlagMukiInvert) SetSpawnFacing(e, uint8_t(e.facing ? 0 : 1));
    if (flags & kObjFlagParentMuki) SetSpawnFacing(e, SpawnerFacing(spawner, e));
    e.objectCountKey = uint16_t(c.params[8]);

    if (flags & kObjFlagPlaceScreenGrid) {
        // Grid column 128 is x = 0 and each step is 256 units, so column 130 gives 512. The early
        // return skips the spawner offset and the parent base below.
        e.posX = (c.params[0] - 128) * 256;
        e.posY = c.params[1] * 256;
        e.objectFlags |= kObjFlagPlaceFromPosition;
        SetSpawnFacing(e, 0);
        // Joins the character list at its next rebuild.
        return start;
    }

    const bool spawnerLeft = spawner.facing == 1;
    // Offsets are in pixels of 128 units and mirror with the spawner's facing, not the effect's:
    // 20 becomes 2,560, or -2,560 for a spawner with facing 1.
    int32_t x = chara::WorldX(spawner) + (spawnerLeft ? -c.params[0] * 128 : c.params[0] * 128);
    int32_t y = chara::WorldY(spawner) + c.params[1] * 128;
    if (flags & kObjFlagPlaceTargetDistance) {
        int32_t distance = 0;
        const CHARA_DATA* target = GetSpawnTarget(spawner, distance);
        x = 0;
        if (target) {
            const int32_t dx = chara::WorldX(*target) - chara::WorldX(spawner);
            x = dx < 0 ? -std::abs(dx) : std::abs(dx);
        }
    } else if (flags & kObjFlagPlaceEdgeFront) {
        // The edge follows the effect's final facing, so the facing flags above must already have
        // been applied. The front and behind flags pass opposite values for the same facing.
        x = w.camera.GetViewEdge(e.facing == 0 ? 1 : 0);
    } else if (flags & kObjFlagPlaceEdgeBehind) {
        x = w.camera.GetViewEdge(e.facing == 1 ? 1 : 0);
    } else if (flags & kObjFlagPlaceOnView) {
        x = c.params[0] * 128;
        y = c.params[1] * 128;
        if (!(flags & kObjFlagNoCamera)) {
            x += w.camera.view.x;
            y += w.camera.view.y;
        }
    }
    // Replaces only y, with a height that ignores the spawner, whichever branch above chose x.
    if (flags & kObjFlagPlaceHeight) y = c.params[1] * 128;
    if (flags & kObjFlagPlaceFromPosition) {
        x = spawner.posX + c.params[0] * 128;
        SetSpawnFacing(e, 0);
    }
    e.posX = x;
    e.posY = y;
    e.baseX = e.baseY = 0;
    // Tests the object's flags and not the local word, because kObjFlagParentStopAlt added
    // kObjFlagParentMove only there. The world point stays the same: x = 3,560 with the spawner at
    // 1,000 is kept as base 1,000 and offset 2,560.
    if (e.objectFlags & kObjFlagParentMove) {
        e.baseX = chara::WorldX(spawner);
        e.baseY = chara::WorldY(spawner);
        e.posX -= e.baseX;
        e.posY -= e.baseY;
    }
    w.charaList.Add(e.id, false);
    return start;
}

PL_EFFECT* SpawnOwnEffect(CHARA_DATA& spawner, const CJudraEffect& command)
{
    PL_EFFECT* e = AllocEffectObject();
    if (!e) return nullptr;
    const SPAWN_START start = SpawnEffectObject(spawner, command, *e);
    if (start.pattern < 0 && !e->inUse) return nullptr;
    SetupFromOwnData(*e, spawner);
    chara::ChangePattern(*e, start.pattern, start.frame);
    return e;
}

PL_EFFECT* SpawnCommonEffect(CHARA_DATA& spawner, const CJudraEffect& command)
{
    // Checked before a pool object is taken, so a battle without common data leaves the pool
    // untouched.
    if (!Battle().CommonEffectPlayer().patternTable) return nullptr;
    PL_EFFECT* e = AllocEffectObject();
    if (!e) return nullptr;
    const SPAWN_START start = SpawnEffectObject(spawner, command, *e);
    if (start.pattern < 0 && !e->inUse) return nullptr;
    SetupFromCommonData(*e);
    chara::ChangePattern(*e, start.pattern, start.frame);
    return e;
}

PL_EFFECT* SpawnCommonEffectAt(CHARA_DATA& spawner, int32_t pattern, int32_t worldX, int32_t worldY)
{
    // Type 8 lies outside 101 to 999, so the pattern number is used as given, and the zero
    // parameters set no placement flags. The spawner's position is then overwritten with the world
    // point.
    CJudraEffect command{8, pattern, {}};
    PL_EFFECT* e = SpawnCommonEffect(spawner, command);
    if (!e) return nullptr;
    e->baseX = e->baseY = 0;
    e->posX = worldX;
    e->posY = worldY;
    return e;
}

PL_EFFECT* CreateEffectObject(const OBJECT_CREATE_REQUEST& r)
{
    if (!r.parent) return nullptr;
    CBattleWorld& w = Battle();
    PL_EFFECT* e = AllocEffectObject();
    if (!e) return nullptr;
    int32_t x = r.x, y = r.y;
    // Unless flag 2 says pixels, the units are reduced to whole pixels because the spawn core
    // multiplies by 128 again: 2,600 becomes 20 and ends as 2,560.
    if (!(r.flags & 2)) {
        x >>= 7;
        y >>= 7;
    }
    if (r.dataKind != 0 && r.dataKind != 1) return nullptr;
    CJudraEffect command{1, 0, {}};
    command.params[0] = x;
    command.params[1] = y;
    const SPAWN_START start = SpawnEffectObject(*r.parent, command, *e);
    if (start.pattern < 0 && !e->inUse) return nullptr;
    if (r.dataKind == 0) {
        SetupFromOwnData(*e, *r.parent);
    } else {
        SetupFromCommonData(*e);
        e->ownerSlot = 0;
    }
    e->objectNumber = r.objectNumber;
    chara::ChangePattern(*e, 0, 0);
    if (!r.moveName.empty() && chara::RequestMove(*e, r.moveName.c_str(), 0) && !r.parent->currentMove.name.empty()) {
        e->pendingMove.words[CMvRequest::kMoveActionWord] = r.parent->currentMove.words[CMvRequest::kMoveActionWord];
    }
    // A new unique effect erases the other active unique ones of the same move. Both of its names
    // are compared, since the move just requested may still be pending.
    if (r.unique == 1) {
        for (int i = 0; i < w.effectList.count; ++i) {
            PL_EFFECT* other = w.effectList.At(i);
            if (!other || other == e || !other->IsActive() || other->unique != 1) continue;
            const std::string& name = other->currentMove.name;
            if (name == e->currentMove.name || name == e->pendingMove.name) chara::Erase(*other);
        }
        e->unique = 1;
    }
    return e;
}

// ---- flag operations ----

void SetObjectFlags(CHARA_DATA& o, uint32_t f)
{
    // An effect that already follows its parent is skipped, as rebasing it again would shift its
    // offset a second time.
    if ((f & kObjFlagParentMove) && o.IsEffect() && !(o.objectFlags & kObjFlagParentMove)) {
        if (CHARA_DATA* p = ResolveObject(o.parent)) {
            // The effect keeps its place on screen and moves with its parent from here on.
            o.RebasePosition(*p);
            o.objectFlags |= kObjFlagParentMove;
        }
    }
    uint32_t bits = f & kObjFlagSettableMask;
    if (!bits) return;
    // Bits outside the settable mask are dropped without notice, and a fighter loses the
    // effect-only ones too: 0x41 sets 0x41 on an effect but only 0x40 on a fighter.
    if (o.IsFighter()) bits &= ~kObjFlagEffectOnlyMask;
    o.objectFlags |= bits;
}

void ClearObjectFlags(CHARA_DATA& o, uint32_t f)
{
    if ((f & kObjFlagParentMove) && o.IsEffect()) o.objectFlags &= ~kObjFlagParentMove;
    o.objectFlags &= ~(f & kObjFlagSettableMask);
}

// ---- the system object's data ----

void SetCommonEffectData(const CJudraData* data)
{
    // The spawn of a common effect takes a null patternTable to mean that there is no common data,
    // so passing null here turns those effects off.
    PLAYER_DATA& sys = Battle().CommonEffectPlayer();
    sys.patternTable = data;
    sys.player.data = data;
}

// ---- reset ----

void ResetBattleEffects()
{
    CBattleWorld& w = Battle();
    w.effectCursor = 0;
    for (int i = 0; i < kEffectPoolSize; ++i) {
        PL_EFFECT& e = w.Effect(i);
        e.ResetState(kObjClassEffectReset);
        e.unique = 0;
    }
    // The resets above already unlisted the effects but may leave holes, so the list is emptied
    // outright.
    w.effectList.count = 0;
    w.effectList.slots.fill(0);
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = w.Player(slot);
        if (p.IsActive()) chara::DetachAllChildren(p);
    }
    // The numbers handed to the battle's dynamic objects go back with them.
    ReleaseGroupOne();
}

// ---- PL_EFFECT ----

void PL_EFFECT::ResetState(int32_t objectClassValue)
{
    inUse = 0;
    unique = 0;
    CHARA_DATA::ResetState(objectClassValue);
    objectType = 1;
    // Remove finds the slot through the id, so the base reset before it has to leave the id
    // intact.
    Battle().effectList.Remove(*this);
}

bool PL_EFFECT::OnPatternStep(CJudraAnimStep& step)
{
    // Most effect frames carry no IF record: those have nothing to test, whatever the step did.
    if (!currentFrame || currentFrame->ifSlots.empty()) return false;
    // True only when the same pattern has come round to frame 0 again, not on its first start. An
    // IF record of type 2 with a non-zero params[2] on that frame then ends the effect instead of
    // letting it loop.
    const bool restarted = step.frameChanged && !step.patternChanged && player.frame == 0;
    if (!restarted) return false;
    for (const CJudraIfRecord* c : currentFrame->ifSlots) {
        if (c && c->type == 2 && c->params[2] != 0) {
            step.patternEnded = 1;
            chara::Erase(*this);
            inUse = 0;
            break;
        }
    }
    return false;
}
