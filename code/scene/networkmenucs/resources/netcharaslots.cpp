/*
 * Remembers which character and look a holder stands for, and refills only when one of them
 * changes. The holder's Set compares first, then empties everything and hands the pair to its
 * first slot, which makes the same comparison for itself. The second slot is only emptied and
 * stepped here.
 */
#include "code/scene/networkmenucs/resources/netcharaslots.h"

namespace {

// Equal colours: the colour number and the six values; the valid flag does not count.
bool SameColours(const CNetworkCharaRecord& a, const CNetworkCharaRecord& b)
{
    if (a.colourSlot != b.colourSlot) return false;
    for (int i = 0; i < 6; ++i)
        if (a.colourValues[i] != b.colourValues[i]) return false;
    return true;
}

}  // namespace

bool CNetworkCharaSpriteSlot::Shows(int32_t chara, const CNetworkCharaRecord& other) const
{
    return set && charaNo == chara && SameColours(look, other);
}

void CNetworkCharaSpriteSlot::Set(int32_t chara, const CNetworkCharaRecord& newLook, int32_t /*tableSide*/)
{
    // Shows also needs the set mark, so a slot that was just reset does not match, even for
    // character -1 with a cleared look.
    if (Shows(chara, newLook)) return;
    Clear();
    set = true;
    charaNo = chara;
    look = newLook;
}

void CNetworkCharaSpriteSlot::Release()
{
    look.Clear();
}

void CNetworkCharaSpriteSlot::Reset()
{
    set = false;
    charaNo = -1;
    look.Clear();
    currentMotion = 0;
    appliedMotion = -1;
}

void CNetworkCharaSlots::Set(int32_t chara, const CNetworkCharaRecord& newLook, int32_t tableSide)
{
    if (set && charaNo == chara && SameColours(look, newLook)) return;
    Clear();
    Reset();
    set = true;
    charaNo = chara;
    look = newLook;
    first.Set(chara, newLook, tableSide);
}

void CNetworkCharaSlots::Clear()
{
    first.Clear();
    second.Clear();
    look.Clear();
}

void CNetworkCharaSlots::Reset()
{
    set = false;
    charaNo = -1;
    look.Clear();
    first.Clear();
    second.Clear();
}

void CNetworkCharaSlots::RefreshPending()
{
    if (!set) return;
    if (first.set) first.Step();
    if (second.set) second.Step();
}
