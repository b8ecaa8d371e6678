// The holder of a player's character as the online menus show it: which character and which look
// (colour number and six custom colour values) it stands for, with two sprite slots.
//
// Least form: the slots remember character and look; the sprite drawing from the loaded character
// data sets is not built yet, so a set holder draws nothing.
#pragma once

#include <cstdint>

#include "network/profile/networkprofile.h"

class CNetworkCharaSpriteSlot {
public:
    bool set = false;
    int32_t charaNo = -1;
    CNetworkCharaRecord look;
    int32_t currentMotion = 0;
    int32_t appliedMotion = -1;

    // Nothing when the slot shows this character in a look of equal colours already.
    void Set(int32_t chara, const CNetworkCharaRecord& look, int32_t tableSide);
    void Release();
    void Reset();
    void Clear()
    {
        Release();
        Reset();
    }
    void Step() {}
    [[nodiscard]] bool Shows(int32_t chara, const CNetworkCharaRecord& other) const;
};

class CNetworkCharaSlots {
public:
    bool set = false;
    int32_t charaNo = -1;
    CNetworkCharaRecord look;
    CNetworkCharaSpriteSlot first;
    CNetworkCharaSpriteSlot second;

    CNetworkCharaSlots() { Reset(); }

    void Set(int32_t chara, const CNetworkCharaRecord& newLook, int32_t tableSide);
    void Clear();
    void Reset();
    void ClearAndReset()
    {
        Clear();
        Reset();
    }
    // Once a frame: the set slots' animations advance.
    void RefreshPending();
};
