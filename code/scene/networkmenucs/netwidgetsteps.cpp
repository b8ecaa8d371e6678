#include "code/scene/networkmenucs/netwidgetsteps.h"

#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/matching/waitingbattle.h"
#include "code/scene/networkmenucs/ranking/rankingcaptions.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/chara/netmycharapanel.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/scene_sub/netwidgets/netfixedtexts.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/nethelpicon.h"
#include "code/scene_sub/netwidgets/netillustswitcher.h"
#include "code/scene_sub/netwidgets/netmenubackground.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netpopupset.h"
#include "code/scene_sub/netwidgets/netresulteffect.h"
#include "code/scene_sub/netwidgets/netsearchbanner.h"
#include "code/scene_sub/netwidgets/netslidecursors.h"
#include "network/room/networkroom.h"

namespace {

// The network parts (page dots, talk bubble, owner mark) are cut from the new network icons 0
// sheet of its group.
void ShareNetworkPartsSheet()
{
    SetNetworkPartsTexture(GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kNewIcons0));
}

void ForgetNetworkPartsSheet()
{
    SetNetworkPartsTexture(nullptr);
}

// The widget animation managers group: the widgets' shared animation managers are marked set up (a
// manager set up before is finalised first by its own mark).
void MarkWidgetAnimeManagers()
{
    MarkConfigWindowAnimes();
    MarkNetworkHelpBarIconAnimeLoaded();
    MarkNetworkMyCharacterPanelAnimeLoaded();
}

void ReleaseWidgetAnimeManagers()
{
    ReleaseConfigWindowAnimes();
    ReleaseNetworkHelpBarIconAnime();
    ReleaseNetworkMyCharacterPanelAnime();
}

// The menu animation group: the online and room backgrounds, the header's sets and the replay
// viewer's background are built from the online menu animation file in slot 1; they point into that
// file's data, so they are released before the slot is freed.
void BuildOnlineMenuSets()
{
    CPaniData* data = &GetNetworkMenuResourceData().animations[1].data;
    CNetworkMenuBackground::Get().Load(data);
    CNetworkMenuHeader::Get().Build(data);
    CReplayViewerBackground::Get().Load(data);
    LoadNetworkWinEffect(data);
    LoadNetworkLoseEffect(data);
    BuildNetworkCaptionWindows(data);
}

void ReleaseOnlineBackgrounds()
{
    CNetworkMenuBackground::Get().Release();
    CReplayViewerBackground::Get().Release();
}

// The room's win and lose marks point into the same file's data.
void ReleaseRoomResultEffects()
{
    ReleaseNetworkWinEffect();
    ReleaseNetworkLoseEffect();
}

void ReleaseOnlineMenuSets()
{
    ReleaseOnlineBackgrounds();
    CNetworkMenuHeader::Get().Release();
    ReleaseRoomResultEffects();
    ReleaseNetworkCaptionWindows();
}

// The list and member cursor groups: the cursor animation data of slot 3 fills the ranking and
// replay cursors' managers, then the member cursors take the same data. The managers keep the data
// object, not its file, so the second load of the slot by the member cursors leaves them valid.
CPaniData* CursorAnimationData()
{
    return &GetNetworkMenuResourceData().animations[3].data;
}

void LoadListCursorAnimes()
{
    // The replay set of slot 2 holds the replay list's background and filter strip.
    CNetworkMenuResourceData& resources = GetNetworkMenuResourceData();
    BuildNetworkReplayListWindows(resources.animations[2].loaded != 0 ? &resources.animations[2].data : nullptr);
    LoadReplayCursorAnime(CursorAnimationData());
    LoadRankingCursorAnime(CursorAnimationData());
}

void ReleaseListCursorAnimes()
{
    ReleaseNetworkReplayListWindows();
    ReleaseReplayCursorAnime();
    ReleaseRankingCursorAnime();
}

void StoreMemberCursorData()
{
    SetMemberCursorAnimeData(CursorAnimationData());
}

// The window animation group: the searching banner is built from the window animations of slot 4.
void LoadBannerAnimes()
{
    LoadSearchingBanner(&GetNetworkMenuResourceData().animations[4].data);
}

// The waiting battle is the online menus' background search: the matching goes on looking while
// the player fights the computer.
NetworkSearchBannerInputs BackgroundSearchInputs()
{
    NetworkSearchBannerInputs in;
    in.searchKind = 1;
    in.searchFlag = IsWaitingBattleRunning();
    // A room wait: the member plays the waiting training (the room screen's training button) while
    // the room goes on without it.
    in.roomWait = GetNetworkRoom().Flags().inTraining != 0 &&
                  GetRoomInRoomWindows().training.kind == CPlayerMatchStartTrainingWait::Kind::kAskFirst;
    return in;
}

// The fixed texts of the room and battle windows: "player_match.csv" rows and the battle label
// table of "battle.csv".
const char* FixedTextRow(NetworkFixedTextTable table, int32_t row)
{
    const CNetworkMenuTexts& texts = GetNetworkMenuResourceData().texts;
    if (table == NetworkFixedTextTable::Battle) return texts.MenuInfo(MenuInfoFileId::Battle).Text(0, row);
    return texts.Table(NetworkTextTableId::PlayerMatch).Text(row);
}

// The kept and the new menu background groups: the menu background of the current background
// character, or of a character chosen anew. The switcher's loader writes a slot, so it ends before
// the slots are freed.
void ShowKeptMenuBackground()
{
    ShowSelectedMenuBackground(true);
}

void ShowNewMenuBackground()
{
    ShowSelectedMenuBackground(false);
}

void FreeMenuBackgroundSlots()
{
    GetNetworkMenuSelectStageBGThread().Join();
    FreeNetworkMenuBackgrounds();
}

// The selected illustration group: the illustration of the selected character (its loader ends
// before the slots go).
void ReleaseIllustrations()
{
    GetNetworkIllustLoadThread().Join();
    ResetNetworkIllustSlots();
}

const char* HolderKeyGuideRow(int32_t row)
{
    return GetNetworkMenuResourceData().texts.Table(NetworkTextTableId::Key).Cell(row);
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
    hooks.Group(NetworkResourceGroup::NewIconSheet0) = {&ShareNetworkPartsSheet, &ForgetNetworkPartsSheet};
    hooks.Group(NetworkResourceGroup::WidgetAnimeManagers) = {&MarkWidgetAnimeManagers, &ReleaseWidgetAnimeManagers};
    hooks.Group(NetworkResourceGroup::MenuAnimation) = {&BuildOnlineMenuSets, &ReleaseOnlineMenuSets};
    hooks.Group(NetworkResourceGroup::ListCursors) = {&LoadListCursorAnimes, &ReleaseListCursorAnimes};
    hooks.Group(NetworkResourceGroup::MemberCursors) = {&StoreMemberCursorData, &ReleaseMemberCursorAnime};
    hooks.Group(NetworkResourceGroup::WindowAnimation) = {&LoadBannerAnimes, &ReleaseSearchingBanner};
    hooks.Group(NetworkResourceGroup::KeptMenuBackground) = {&ShowKeptMenuBackground, &FreeMenuBackgroundSlots};
    hooks.Group(NetworkResourceGroup::NewMenuBackground) = {&ShowNewMenuBackground, &FreeMenuBackgroundSlots};
    hooks.Group(NetworkResourceGroup::RandomMenuBackground) = {&LoadRandomMenuBackground, &ReleaseRandomMenuBackground};
    hooks.Group(NetworkResourceGroup::SelectedIllustration) = {&LoadSelectedIllustIntoFreeSlot, &ReleaseIllustrations};
    // The scene's partial release keeps the header but not the backgrounds built beside it.
    hooks.sceneRelease.push_back(&ReleaseOnlineBackgrounds);
    hooks.sceneRelease.push_back(&ReleaseRoomResultEffects);
    // The caption windows point into the menu's animation set, which the scene's release frees.
    hooks.sceneRelease.push_back(&ReleaseNetworkCaptionWindows);
    SetNetworkKeyGuideRowReader(&HolderKeyGuideRow);
    // The full release frees every texture without the per-group steps: the widgets forget the
    // parts sheet with it. The scene's partial release keeps that sheet.
    hooks.fullRelease.push_back(&ForgetNetworkPartsSheet);
    // A card keeps no animation of its own, so the popups have nothing to restart.
    NetworkPopupCardCache cards;
    cards.isLoaded = &IsNetworkPlayerBoardLoaded;
    cards.draw = &DrawPopupCard;
    SetNetworkPopupCardCache(cards);
    NetworkSearchBannerSource banner;
    banner.inputs = &BackgroundSearchInputs;
    SetNetworkSearchBannerSource(banner);
    SetNetworkFixedTextReader(&FixedTextRow);
}
