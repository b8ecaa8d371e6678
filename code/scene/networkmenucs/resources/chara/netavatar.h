// A player's small character figure in the online lists, rooms and ranking rows: the character's
// avatar graphics from the online menu resources in the player's colours (a stock colour, or the
// custom mix of a base colour and part colours). Pattern set 0 is the large figure, set 1 the
// small one.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/resources/chara/netcharaslots.h"

class CNetworkAvatar {
public:
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    bool setUp = false;
    int32_t character = -1;
    CNetworkCharaRecord look;

    // Nothing when already set up for the character in a look of equal colours (the valid flag is
    // not compared). A character without avatar graphics sets up nothing drawable.
    void Setup(int32_t chara, const CNetworkCharaRecord& newLook);
    // The figure with its origin at (x, y) on the screen, or on a page's surface when one is given;
    // 1 when drawn, 0 for a pattern set other than 0 or 1 or without graphics.
    int32_t Draw(int32_t x, int32_t y, int32_t patternSet, uint32_t colour, int32_t layer,
                 const CharaSpriteSurface* surface = nullptr);
    void Release();
    void ReleaseCopy() { Release(); }

    // The borrowed graphics wearing the look.
    CNetworkCharaSpriteSlot figure;
};
