// The tree of battle objects: a child follows its parent (position, facing), an owner counts the
// objects it made, and erasing an effect erases the children that ask for it, detaches the rest and
// clears every reference to it.
#pragma once

#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"

// Object flags of the link to a parent: move with it, take its facing (or the opposite one), and
// mirror the position with the owner's turn.
constexpr uint32_t kObjFlagParentMove = 0x4;
constexpr uint32_t kObjFlagMukiInvert = 0x800;
constexpr uint32_t kObjFlagParentMuki = 0x1000;
constexpr uint32_t kObjFlagMukiXPosMove = 0x2000;
// Process flags of erasing: a child whose parent is erased loses the link, survives while the
// parent's damage extension runs, or is erased with it.
constexpr uint32_t kProcFlagEraseParentNull = 1;
constexpr uint32_t kProcFlagUnEraseDamageEx = 4;
constexpr uint32_t kProcFlagEraseParentDelete = 8;

namespace chara {

void Erase(CHARA_DATA& o);

} // namespace chara

void AddChild(CHARA_DATA& parent, CHARA_DATA& child);
int DetachFromParent(CHARA_DATA& o);
void ReparentObject(CHARA_DATA& o, CHARA_DATA* newParent);
void DetachChildren(CHARA_DATA& o);
void EraseChildren(CHARA_DATA& o, uint32_t objectFlagMask, uint32_t processFlagMask);
void VanishByCommand(CHARA_DATA& o);
