// The board of one player's value per character (the value pages): its figure and the scrolling
// list of the characters with their values. The page that owns it gives it an owner value and
// its source list.
class CNetworkProfileBoardPanel {
public:
    // Clears the board, keeps the owner and sets its list up on the source (a value list of kind
    // 2, 338 px high; without a source the list stays empty).
    void Setup(int32_t boardOwner, const CNetworkCharaValueList* source);
    // The figure released and the list emptied; the owner stays.
    void Clear();

    int32_t owner = 0;
    CNetworkAvatar avatar;
    CNetworkPlayerList list;
};

// The board of one player's character against the others (the matchup page): two figures, the
// selection of the character compared, and the scrolling list of the opponents with their counts.
// The page that owns the board gives it an owner value, its source list and its data.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/ranking/playerlist.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"

class CNetworkProfileBoardPair {
public:
    // Clears the board, keeps the owner and the data, and sets its list up on the source (a count
    // list of kind 1, 335 px high; without a source the list stays empty).
    void Setup(int32_t boardOwner, const CNetworkCharaCountList* source, const void* boardData);
    void Clear();
    // As Clear, the owner kept.
    void ClearKeepOwner();

    int32_t owner = 0;
    const void* data = nullptr;
    CNetworkAvatar figures[2];
    // The compared character's row, -1 when cleared.
    int32_t selection = -1;
    CNetworkPlayerList list;
};
