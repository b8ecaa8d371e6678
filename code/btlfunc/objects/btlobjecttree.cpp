/*
 * Keeps the links between battle objects consistent when objects gain, lose or change a parent or
 * leave the battle. Links are ids turned into pointers by ResolveObject, and 0 means no link. A
 * parent's child list may hold zeroed slots, which AddChild fills again, with childCount kept
 * beside it. Erasing recurses through EraseChildren and Erase, and the survivors pass to the
 * grandparent or go free, so an object's own parent link must stand until its children are dealt
 * with.
 */
#include "code/btlfunc/objects/btlobjecttree.h"

#include <algorithm>
#include <vector>

#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/world/btlglobals.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

namespace {

CHARA_LIST_ENTRY* EntryOf(const CHARA_DATA& o)
{
    CHARA_LIST& list = Battle().charaList;
    for (int i = 0; i < list.count; ++i) {
        if (list.entries[size_t(i)].object == o.id) return &list.entries[size_t(i)];
    }
    return nullptr;
}

} // namespace

namespace chara {

// Takes an effect out of the battle; a fighter is left untouched. The links are undone before
// ResetState, since the steps here still read the owner, parent and counter key.
void Erase(CHARA_DATA& o)
{
    if (o.IsFighter()) return;
    ApplyStartCorrection(o, SideComboSummary(o));
    EraseChildren(o, kObjFlagEraseParentPatChange, kProcFlagEraseParentDelete);
    // Must come before DetachFromParent, which clears o.parent: the children that move with o are
    // handed to that parent.
    DetachChildren(o);
    if (CHARA_DATA* owner = ResolveObject(o.owner)) owner->LowerObjectCounter(o.objectCountKey);
    DetachFromParent(o);
    CBattleWorld& w = Battle();
    for (int i = 0; i < w.charaList.count; ++i) {
        if (CHARA_DATA* c = w.charaList.Valid(i)) {
            // Ids belong to pool slots and are used again, so an id left here would later point at
            // an unrelated object.
            if (c->lastDamaged == o.id) c->lastDamaged = 0;
            if (c->lastCaught == o.id) c->lastCaught = 0;
            if (c->lastHit == o.id) c->lastHit = 0;
        }
    }
    CHARA_LIST_ENTRY* entry = EntryOf(o);
    o.ResetState(kObjClassEffectReset);
    // The entry is only flagged and keeps its place, so the indexes of a walk over the list stay
    // valid.
    if (entry) entry->flags |= kCharaListRemoved;
}

} // namespace chara

// Reuses the first zeroed slot before growing the list: {5, 0, 9} with child 12 becomes {5, 12,
// 9}. The child's own parent field is left to the caller, and a child added twice takes two slots.
void AddChild(CHARA_DATA& parent, CHARA_DATA& child)
{
    auto slot = std::find(parent.children.begin(), parent.children.end(), ObjectId(0));
    if (slot != parent.children.end()) *slot = child.id;
    else parent.children.push_back(child.id);
    ++parent.childCount;
}

// Zeroes every slot holding this id and returns how many there were, 0 if the parent does not
// resolve. The object's own link is cleared either way.
int DetachFromParent(CHARA_DATA& o)
{
    int emptied = 0;
    if (CHARA_DATA* p = ResolveObject(o.parent)) {
        for (ObjectId& slot : p->children) {
            if (slot != o.id) continue;
            slot = 0;
            if (p->childCount > 0) --p->childCount;
            ++emptied;
        }
    }
    o.parent = 0;
    return emptied;
}

// Changes the parent while keeping the world position: world x 10 under a parent at 120 gives posX
// -110 and baseX 120. With a null parent the base is folded back into the position. The old
// parent's list is not touched, so the caller clears that slot first.
void ReparentObject(CHARA_DATA& o, CHARA_DATA* newParent)
{
    if (newParent) {
        AddChild(*newParent, o);
        o.parent = newParent->id;
        const int32_t wx = chara::WorldX(o), wy = chara::WorldY(o);
        const int32_t px = chara::WorldX(*newParent), py = chara::WorldY(*newParent);
        o.posX = wx - px;
        o.posY = wy - py;
        o.baseX = px;
        o.baseY = py;
        return;
    }
    o.objectFlags &= ~kObjFlagParentMove;
    o.posX = AddWrap32(o.posX, o.baseX);
    o.posY = AddWrap32(o.posY, o.baseY);
    o.baseX = o.baseY = 0;
    o.parent = 0;
}

void DetachChildren(CHARA_DATA& o)
{
    CHARA_DATA* grandParent = ResolveObject(o.parent);
    for (ObjectId& slot : o.children) {
        CHARA_DATA* c = ResolveObject(slot);
        if (!c) continue;
        slot = 0;
        if (o.childCount > 0) --o.childCount;
        c->parent = 0;
        if (!(c->objectFlags & kObjFlagParentMove)) continue;
        // An object must not become its own parent, so a link that leads back to the child sets it
        // free instead.
        if (c->processFlags & kProcFlagEraseParentNull) ReparentObject(*c, nullptr);
        else ReparentObject(*c, grandParent == c ? nullptr : grandParent);
    }
}

void EraseChildren(CHARA_DATA& o, uint32_t objectFlagMask, uint32_t processFlagMask)
{
    // Damage extension: bit 8 of the running as-flags override, else, with a current frame, bit 30
    // of the frame's status flags or the object's bound-flag byte.
    bool damageEx = false;
    if (o.overrides.asFlags.Active())
        damageEx = (o.overrides.asFlags.value & 0x100) != 0;
    else if (o.currentFrame)
        damageEx = o.boundFlag != 0 || (o.currentFrame->state && (o.currentFrame->state->asf0 & (1u << 30)) != 0);
    // Works on a copy, because erasing a child zeroes its slot in o.children and may add the
    // child's own children to that list.
    const std::vector<ObjectId> children = o.children;
    for (ObjectId id : children) {
        CHARA_DATA* c = ResolveObject(id);
        if (!c || c == &o || KindOf(*c) != 2) continue;
        if (!(c->objectFlags & objectFlagMask) && !(c->processFlags & processFlagMask)) continue;
        if (objectFlagMask == 0x4020 && (c->objectFlags & 0x4020) == 0x4020) continue;
        if (damageEx && (c->processFlags & kProcFlagUnEraseDamageEx)) continue;
        {
            // The inner block ends this guard's life before Erase resets the child it was built
            // on.
            CBtlStatusStack_Auto onStack(*c);
            Battle().Scripts().CallMoveEvent(*c, "LastUpdate");
        }
        chara::Erase(*c);
    }
}

void VanishByCommand(CHARA_DATA& o)
{
    // The mark lets a second call do nothing, so the owner's counter is lowered once.
    if (o.killByte) return;
    o.killByte = 1;
    EraseChildren(o, kObjFlagEraseParentPatChange, kProcFlagEraseParentDelete);
    DetachChildren(o);
    if (CHARA_DATA* owner = ResolveObject(o.owner)) owner->LowerObjectCounter(o.objectCountKey);
}
