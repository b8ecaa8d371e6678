#include "code/scene/networkmenucs/topmenu/netcardpreview.h"

#include <cstdio>
#include <cstring>

#include "code/scene/networkmenucs/netmenurecords.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "network/profile/networkprofile.h"

namespace {

constexpr int32_t kPreviewSlots = 4;
// In the order of the popups: the plain card, the rank match's, the player match's, the casual
// match's.
constexpr PlayerCardLayout kPopupLayouts[kPreviewSlots] = {
    PlayerCardLayout::kPlainPopup,
    PlayerCardLayout::kRankMatchPopup,
    PlayerCardLayout::kPlayerMatchPopup,
    PlayerCardLayout::kCasualMatchPopup,
};

}  // namespace

PlayerCardLayout CardPreviewLayoutOfPopup(int32_t popup)
{
    return popup >= 0 && popup < kPreviewSlots ? kPopupLayouts[popup] : kPopupLayouts[0];
}

CNetworkCardData PlayerCardDataFrom(const CNetworkPlayerProfile& profile)
{
    uint8_t kinds[3] = {};
    int32_t values[3][3] = {};
    for (size_t line = 0; line < 3; ++line) {
        kinds[line] = profile.shownKinds[line];
        for (size_t v = 0; v < 3; ++v) values[line][v] = int32_t(profile.shownValues[line][v]);
    }
    CNetworkCardTitle title;
    // The profile's name is a fixed field: it is read up to its end even without a terminator.
    char name[sizeof profile.name + 1] = {};
    std::memcpy(name, profile.name, sizeof profile.name);
    title.Set(kinds, values, name);
    // A player who leaves many matches shows the warning colour on the name plate.
    CNetworkPlayerNameRef player;
    player.Set(profile.accountId, profile.CheckCounterRatio(), false, false);
    CNetworkPlayerSlotRef slot;
    slot.Set(player, profile.stored.rank, profile.stored.subRank, 0);
    CNetworkCardData card;
    card.Set(profile.cardValues, title, slot, 0);
    return card;
}

void FillPlayerBoardFrom(CPlayerBoard& card, const CNetworkCardData& data, PlayerCardLayout layout)
{
    card.Clear();
    card.layout = layout;
    card.frameId = data.parts[0];
    card.panelId = data.parts[1];
    card.charaId = data.parts[2];
    card.baseId = data.parts[3];
    std::snprintf(card.name, sizeof card.name, "%s", data.title.text);
    for (size_t line = 0; line < 3; ++line) {
        card.lineKind[line] = data.title.kinds[line];
        for (size_t v = 0; v < 3; ++v) card.lineValue[line][v] = data.title.values[line][v];
    }
    card.userId = data.player.player.name.userId;
    card.redName = data.player.player.name.warning;
}

void BuildPlayerCardsFrom(const CNetworkPlayerProfile& profile)
{
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    const CNetworkCardData data = PlayerCardDataFrom(profile);
    for (int32_t slot = 0; slot < kPreviewSlots; ++slot) {
        // A card the loader thread is still reading is left to it: it holds the same player.
        const int32_t loadState = cache.states[size_t(slot)].load(std::memory_order_acquire);
        if (loadState == kBoardQueued || loadState == kBoardLoading) continue;
        ReleaseNetworkPlayerBoard(slot);
        FillPlayerBoardFrom(cache.cards[size_t(slot)], data, CardPreviewLayoutOfPopup(slot));
        RequestNetworkPlayerBoard(slot);
    }
}

void BuildLocalPlayerCards()
{
    BuildPlayerCardsFrom(GetLocalProfile());
}

void CNetworkCardPreview::Open(int32_t previewKind)
{
    Reset();
    kind = lastKind = previewKind;
    GetNetworkMenuPopupSet().Open(previewKind);
    BuildLocalPlayerCards();
    open = 1;
    state = State::kShown;
}

void CNetworkCardPreview::Update()
{
    if (state != State::kShown || kind == lastKind) return;
    lastKind = kind;
    // The set switches only when the kind maps to another popup.
    GetNetworkMenuPopupSet().RequestSwitch(kind);
}

void CNetworkCardPreview::Close()
{
    open = 0;
    GetNetworkMenuPopupSet().RequestClose();
    state = State::kClosing;
}

void CNetworkCardPreview::Reset()
{
    state = State::kClosed;
    kind = 0;
    open = 0;
    lastKind = 0;
}

CNetworkCardPreview& GetNetworkCardPreview()
{
    static CNetworkCardPreview preview;
    return preview;
}
