// The local player's own card beside the top menu: the card is built from the online profile into
// the first four slots of the player-card cache, one layout per slot, and the shared card popup
// shows the slot that suits the highlighted entry (entry 0 the casual-match card, 1 the rank-match
// card, 2 the player-match card, the others the plain card). A change of the highlighted entry
// switches the popup when the entry maps to another card.
#pragma once

#include <cstdint>

#include "code/scene_sub/playercard/playerboard.h"

class CNetworkPlayerProfile;
struct CNetworkCardData;

// The card layout written into the cache slot a popup shows.
[[nodiscard]] PlayerCardLayout CardPreviewLayoutOfPopup(int32_t popup);

// The local player's card as the online screens hand it around: the profile's card parts, its
// three shown lines and name as the title, the account with the warning flag and the rank.
[[nodiscard]] CNetworkCardData PlayerCardDataFrom(const CNetworkPlayerProfile& profile);
// A cleared card in the layout showing the card data: its parts, its name and three lines from the
// title block, the player's account and the warning colour of the name.
void FillPlayerBoardFrom(CPlayerBoard& board, const CNetworkCardData& data, PlayerCardLayout layout);
// Fills cache slots 0-3 with the local player's card and asks the cache for their pictures.
void BuildLocalPlayerCards();
// The same from a given profile (the local one in the game).
void BuildPlayerCardsFrom(const CNetworkPlayerProfile& profile);

class CNetworkCardPreview {
public:
    enum class State : int32_t { kClosed, kShown, kClosing };
    State state = State::kClosed;
    int32_t kind = 0;
    uint8_t open = 0;
    int32_t lastKind = 0;

    void Open(int32_t previewKind);
    // The kind the screen highlights now; the popup switches on the next update when it maps to
    // another card.
    void SetKind(int32_t previewKind) { kind = previewKind; }
    void Update();
    void Close();
    void Reset();
};
CNetworkCardPreview& GetNetworkCardPreview();
