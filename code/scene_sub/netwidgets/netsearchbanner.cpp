/*
 * Draws the caption of a running match search or room wait from one shared banner object, which
 * holds two animation managers, a loaded flag and the installed input source. Loading fills the
 * managers and raises the flag; stepping needs the flag, while drawing uses it only for the
 * animation. Each update or draw asks the source for fresh inputs, and drawing then turns them
 * into a label kind, a centred x and a text row.
 */
#include "code/scene_sub/netwidgets/netsearchbanner.h"

#include "code/scene_sub/netwidgets/netfixedtexts.h"
#include "code/scene_sub/scenehelpers.h"
#include "network/match/matchnotice.h"
#include "network/match/netmatchwords.h"

namespace {

constexpr int32_t kBannerLayer = 1200;
constexpr int32_t kBannerAnimeY = 26;
constexpr int32_t kLabelIndent = 32;
// Label kind 0 (a kind-2 search), 1 (a kind-1 search) and 2 (the room wait).
constexpr BattleCsvTextPair kLabelPairs[3] = {BattleCsvTextPair::KindTwoSearch, BattleCsvTextPair::KindOneSearch,
                                              BattleCsvTextPair::RoomWait};

struct SearchingBanner {
    CPaniData_AnimeManager searching;
    CPaniData_AnimeManager stop;
    std::atomic<bool> loaded{false};
    NetworkSearchBannerSource source;
};

SearchingBanner& Banner()
{
    static SearchingBanner banner;
    return banner;
}

}  // namespace

NetworkSearchBannerInputs CurrentNetworkSearchBannerInputs()
{
    const SearchingBanner& b = Banner();
    // With no source installed the defaults apply: no search and no room wait, so nothing is
    // shown.
    NetworkSearchBannerInputs in = b.source.inputs != nullptr ? b.source.inputs() : NetworkSearchBannerInputs{};
    // The background notice overlay in its searching state is the search still looking.
    in.searchRunning = GetMatchNotice().state == MatchNotice::kSearching;
    return in;
}

namespace {

void BuildBannerAnime(CPaniData_AnimeManager& manager, CPaniData* data, const char* name, int32_t first)
{
    if (CPaniData_Anime* anime = AddNamedAnime(manager, data, name, 0)) {
        AddNumberedFrames("network_search%03d", *anime, first, 4, 30);
        anime->SetView(1);
    }
}

}  // namespace

void SetNetworkSearchBannerSource(const NetworkSearchBannerSource& source)
{
    Banner().source = source;
}

void LoadSearchingBanner(CPaniData* windowData)
{
    // A reload must start from empty managers, or the animations would be added a second time.
    ReleaseSearchingBanner();
    SearchingBanner& b = Banner();
    BuildBannerAnime(b.searching, windowData, "Searching", 0);
    BuildBannerAnime(b.stop, windowData, "Stop", 100);
    b.loaded.store(true, std::memory_order_release);
}

void ReleaseSearchingBanner()
{
    SearchingBanner& b = Banner();
    if (!b.loaded.load(std::memory_order_acquire)) return;
    // The flag falls before the managers are emptied, so a check made from here on no longer finds
    // the banner loaded.
    b.loaded.store(false, std::memory_order_release);
    b.searching.Finalize();
    b.stop.Finalize();
}

bool IsSearchingBannerLoaded()
{
    return Banner().loaded.load(std::memory_order_acquire);
}

CPaniData_AnimeManager& SearchingBannerAnime(bool running)
{
    return running ? Banner().searching : Banner().stop;
}

// A flagged search of kind 1 or 2 comes before the room wait, even when it has stopped looking:
// kind 1, not running, with a room wait gives label 1 and running false. Any other kind falls
// through to the room wait.
int32_t SearchingBannerLabelKind(const NetworkSearchBannerInputs& in, bool onlineBattle, bool* running)
{
    if (running != nullptr) *running = false;
    if (onlineBattle) return -1;
    if (in.searchFlag && (in.searchKind == 2 || in.searchKind == 1)) {
        if (running != nullptr) *running = in.searchRunning;
        return in.searchKind == 2 ? 0 : 1;
    }
    if (in.roomWait) {
        if (running != nullptr) *running = true;
        return 2;
    }
    return -1;
}

int32_t SearchingBannerLabelRow(int32_t labelKind, bool running)
{
    if (labelKind < 0 || labelKind > 2) return -1;
    // The stopped text sits one row below the running one: label 1 gives row 3 running and 4
    // stopped.
    return int32_t(kLabelPairs[labelKind]) + (running ? 0 : 1);
}

void UpdateSearchingBanner()
{
    if (!IsSearchingBannerLoaded() || IsOnlineBattle()) return;
    const NetworkSearchBannerInputs in = CurrentNetworkSearchBannerInputs();
    const bool animated = (in.searchFlag && in.searchKind == 1) || in.roomWait;
    if (!animated) return;
    Banner().searching.Update();
    Banner().stop.Update();
}

void DrawSearchingBanner()
{
    bool running = false;
    const int32_t kind = SearchingBannerLabelKind(CurrentNetworkSearchBannerInputs(), IsOnlineBattle(), &running);
    if (kind >= 0) DrawSearchingPanelCentred(kind, running);
}

void DrawSearchingPanelCentred(int32_t labelKind, bool running)
{
    int32_t x = 624;
    // Centres indent and text together on 640: a text 200 wide gives 640 - 232 / 2 = 524, so the
    // text spans 556 to 756. The fallback 624 is the same sum with no text.
    if (labelKind >= 0 && labelKind <= 2) x = 640 - (GetBattleCsvTextWidth(running, kLabelPairs[labelKind]) + kLabelIndent) / 2;
    DrawSearchingPanel(labelKind, x, running);
}

void DrawSearchingPanel(int32_t labelKind, int32_t x, bool running)
{
    SearchingBanner& b = Banner();
    if (b.loaded.load(std::memory_order_acquire)) {
        CPaniData_AnimeManager& manager = SearchingBannerAnime(running);
        if (CPaniData_Anime* anime = manager.GetCAnime(running ? "Searching" : "Stop")) {
            anime->SetPosition(x, kBannerAnimeY);
            anime->SetPrio(kBannerLayer);
        }
        manager.Render();
    }
    // The text does not depend on the loaded flag, so it is drawn even without the animations.
    if (labelKind >= 0 && labelKind <= 2) DrawBattleCsvText(x + kLabelIndent, running, kLabelPairs[labelKind]);
}
