#include "code/scene/networkmenucs/resources/netwidgetsteps.h"

#include "code/scene/networkmenucs/resources/netmenuresource.h"
#include "code/scene/networkmenucs/resources/netplayerboardcache.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/scene_sub/netwidgets/nethelpicon.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netpopupset.h"

namespace {

// The network parts (page dots, talk bubble, owner mark) are cut from the new network icons 0
// sheet of group 2.
void ShareNetworkPartsSheet()
{
    SetNetworkPartsTexture(GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kNewIcons0));
}

void ForgetNetworkPartsSheet()
{
    SetNetworkPartsTexture(nullptr);
}

// Group 13: the widgets' shared animation managers are marked set up (a manager set up before is
// finalised first by its own mark).
void MarkWidgetAnimeManagers()
{
    MarkConfigWindowAnimes();
    MarkNetworkHelpBarIconAnimeLoaded();
}

void ReleaseWidgetAnimeManagers()
{
    ReleaseConfigWindowAnimes();
    ReleaseNetworkHelpBarIconAnime();
}

// Group 14: the header's sets are built from the online menu animation file in slot 1; they point
// into that file's data, so they are released before the slot is freed.
void BuildHeaderSets()
{
    CNetworkMenuHeader::Get().Build(&GetNetworkMenuResourceData().animations[1].data);
}

void ReleaseHeaderSets()
{
    CNetworkMenuHeader::Get().Release();
}

// The popups show cards of the card cache once they are loaded.
void DrawPopupCard(int32_t slot, int32_t x, int32_t y, int32_t alpha, int32_t layer)
{
    if (!IsNetworkPlayerBoardLoaded(slot)) return;
    CPlayerBoard& card = GetNetworkPlayerBoardCache().cards[size_t(slot)];
    card.x = x;
    card.y = y;
    card.alpha = alpha;
    card.priority = layer;
    card.Draw();
}

}  // namespace

void InstallNetworkWidgetResourceSteps()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    NetworkResourceModuleHooks& hooks = GetNetworkResourceModuleHooks();
    hooks.groups[2] = {&ShareNetworkPartsSheet, &ForgetNetworkPartsSheet};
    hooks.groups[13] = {&MarkWidgetAnimeManagers, &ReleaseWidgetAnimeManagers};
    hooks.groups[14] = {&BuildHeaderSets, &ReleaseHeaderSets};
    // The full release frees every texture without the per-group steps: the widgets forget the
    // parts sheet with it. The scene's partial release keeps that sheet.
    hooks.fullRelease.push_back(&ForgetNetworkPartsSheet);
    // A card keeps no animation of its own, so the popups have nothing to restart.
    NetworkPopupCardCache cards;
    cards.isLoaded = &IsNetworkPlayerBoardLoaded;
    cards.draw = &DrawPopupCard;
    SetNetworkPopupCardCache(cards);
}
