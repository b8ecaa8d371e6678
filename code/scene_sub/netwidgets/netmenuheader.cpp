#include "code/scene_sub/netwidgets/netmenuheader.h"

#include <array>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr int32_t kHeaderSetCount = 28;
constexpr int32_t kHoldState = 28;
constexpr int32_t kBackgroundLayer = 100;
constexpr int32_t kTitleLayer = 101;
constexpr int32_t kHeaderCentreX = 640;
constexpr int32_t kHeaderCentreY = 360;

// One animation manager with its background and (for titled kinds) its title animation; the
// background of the ranking-like kinds starts at a label of its own.
struct HeaderSet {
    CPaniData_AnimeManager manager;
    CPaniData_Anime* background = nullptr;
    CPaniData_Anime* title = nullptr;
    const char* label = nullptr;
};

struct HeaderSets {
    bool built = false;
    std::array<HeaderSet, kHeaderSetCount> sets;
};

HeaderSets& Sets()
{
    static HeaderSets sets;
    return sets;
}

HeaderSet& Set(int32_t index)
{
    return Sets().sets[size_t(index)];
}

struct FrameRun {
    int32_t first;
    int32_t count;
    int32_t ticks;
};

CPaniData_Anime* AddAnime(HeaderSet& set, CPaniData* data, const char* name, const char* pattern,
                          std::vector<FrameRun> runs, int32_t layer, const char* label = nullptr)
{
    CPaniData_Anime* anime = AddNamedAnime(set.manager, data, name, 0);
    if (anime == nullptr) return nullptr;
    if (label != nullptr) anime->AddTag(label);
    for (const FrameRun& run : runs) AddNumberedFrames(pattern, *anime, run.first, run.count, run.ticks);
    anime->AddEnd(true);
    anime->SetPrio(layer);
    return anime;
}

void Centre(CPaniData_Anime* anime)
{
    if (anime != nullptr) anime->SetPosition(kHeaderCentreX, kHeaderCentreY);
}

// Rewound, placed at the centre and, with a label, moved to it (index 0 when it is missing).
void Rewind(CPaniData_Anime* anime, const char* label)
{
    if (anime == nullptr) return;
    anime->Reset();
    Centre(anime);
    if (label == nullptr) return;
    const int32_t index = anime->FindTag(label);
    anime->SetFrameIndex(index < 0 ? 0 : index);
}

void RewindSet(HeaderSet& set)
{
    Rewind(set.background, set.label);
    Rewind(set.title, nullptr);
}

bool Ended(const CPaniData_Anime* anime)
{
    return anime == nullptr || anime->stopped != 0;
}

// The unfold, stay and fold runs of a background or a title.
const std::vector<FrameRun> kUnfold = {{0, 3, 8}, {100, 1, 8}};
const std::vector<FrameRun> kStay = {{100, 1, 8}};
const std::vector<FrameRun> kFoldBackground = {{100, 1, 8}, {111, 2, 8}};
const std::vector<FrameRun> kFoldTitle = {{100, 1, 8}, {101, 2, 8}};

struct TitledKind {
    int32_t openState;
    const char* backgrounds[3];
    const char* titles[3];  // null: no title
    const char* titlePattern;
    const char* foldPattern;
};

constexpr const char* kListBg = "network_listbg%03d";
constexpr const char* kPlayerMatchBg = "network_header%03d";
constexpr const char* kPlayerMatchBackgrounds[3] = {"Network_Header_OpenPlayerMatch_Menu_Bg",
                                                   "Network_Header_WaitPlayerMatch_Menu_Bg",
                                                   "Network_Header_ClosePlayerMatch_Menu_Bg"};

const TitledKind kTitledKinds[] = {
    {4,
     {"Network_Header_OpenCasualMatch_Bg", "Network_Header_WaitCasualMatch_Bg", "Network_Header_CloseCasualMatch_Bg"},
     {"Network_Header_OpenCasualMatch_Title", "Network_Header_WaitCasualMatch_Title", "Network_Header_CloseCasualMatch_Title"},
     "header_casual%03d",
     kListBg},
    {7,
     {"Network_Header_OpenRankMatch_Bg", "Network_Header_WaitRankMatch_Bg", "Network_Header_CloseRankMatch_Bg"},
     {"Network_Header_OpenRankMatch_Title", "Network_Header_WaitRankMatch_Title", "Network_Header_CloseRankMatch_Title"},
     "header_rank%03d",
     kListBg},
    {10,
     {kPlayerMatchBackgrounds[0], kPlayerMatchBackgrounds[1], kPlayerMatchBackgrounds[2]},
     {"Network_Header_OpenPlayerMatch_Menu_CreateTitle", "Network_Header_WaitPlayerMatch_Menu_CreateTitle",
      "Network_Header_ClosePlayerMatch_Menu_CreateTitle"},
     "header_play_m%03d",
     kPlayerMatchBg},
    {13,
     {kPlayerMatchBackgrounds[0], kPlayerMatchBackgrounds[1], kPlayerMatchBackgrounds[2]},
     {"Network_Header_OpenPlayerMatch_Menu_SearchTitle", "Network_Header_WaitPlayerMatch_Menu_SearchTitle",
      "Network_Header_ClosePlayerMatch_Menu_SearchTitle"},
     "header_play_s%03d",
     kPlayerMatchBg},
    {16, {kPlayerMatchBackgrounds[0], kPlayerMatchBackgrounds[1], kPlayerMatchBackgrounds[2]}, {nullptr, nullptr, nullptr}, nullptr, kPlayerMatchBg},
};

// The ranking-like kinds: one background name with an open, wait and close label each, and a
// title that alone decides when a step has ended.
struct BoardKind {
    int32_t openState;
    const char* background;
    const char* labels[3];
    const char* titles[3];
    const char* titlePattern;
};

const BoardKind kBoardKinds[] = {
    {19, "Network_Header_BG_Ranking", {"OPEN_RANKING", "WAIT_RANKING", "CLOSE_RANKING"},
     {"Network_Header_OpenRanking", "Network_Header_WaitRanking", "Network_Header_CloseRanking"}, "header_ranking%03d"},
    {22, "Network_Header_BG_Replay", {"OPEN_REPLAY", "WAIT_REPLAY", "CLOSE_REPLAY"},
     {"Network_Header_OpenReplay", "Network_Header_WaitReplay", "Network_Header_CloseReplay"}, "header_replay%03d"},
    {25, "Network_Header_BG_ReplayBoard", {"OPEN_REPLAYBOARD", "WAIT_REPLAYBOARD", "CLOSE_REPLAYBOARD"},
     {"Network_Header_OpenReplayBoard", "Network_Header_WaitReplayBoard", "Network_Header_CloseReplayBoard"},
     "header_board%03d"},
};

void BuildTitledKind(CPaniData* data, const TitledKind& kind)
{
    const std::vector<FrameRun> backgroundRuns[3] = {kUnfold, kStay, kFoldBackground};
    const std::vector<FrameRun> titleRuns[3] = {kUnfold, kStay, kFoldTitle};
    for (int32_t step = 0; step < 3; ++step) {
        HeaderSet& set = Set(kind.openState + step);
        // Backgrounds unfold and stay on the list band; only the player-match ones fold with
        // their own frames.
        const char* backgroundPattern = step == 2 ? kind.foldPattern : kListBg;
        set.background = AddAnime(set, data, kind.backgrounds[step], backgroundPattern, backgroundRuns[step], kBackgroundLayer);
        if (kind.titles[step] != nullptr)
            set.title = AddAnime(set, data, kind.titles[step], kind.titlePattern, titleRuns[step], kTitleLayer);
        if (step == 1) {
            Centre(set.background);
            Centre(set.title);
        }
    }
}

void BuildBoardKind(CPaniData* data, const BoardKind& kind)
{
    const std::vector<FrameRun> backgroundRuns[3] = {{{0, 1, 1}, {21, 2, 5}, {400, 1, 5}},
                                                               {{400, 1, 5}},
                                                               {{400, 1, 5}, {411, 2, 5}, {0, 1, 1}}};
    const std::vector<FrameRun> titleRuns[3] = {{{0, 3, 5}}, {{100, 1, 5}}, {{100, 3, 5}}};
    for (int32_t step = 0; step < 3; ++step) {
        HeaderSet& set = Set(kind.openState + step);
        set.label = kind.labels[step];
        set.background = AddAnime(set, data, kind.background, kListBg, backgroundRuns[step], kBackgroundLayer, set.label);
        set.title = AddAnime(set, data, kind.titles[step], kind.titlePattern, titleRuns[step], kTitleLayer);
        if (step == 1) {
            Centre(set.background);
            Centre(set.title);
        }
    }
}

bool InTransition(int32_t state)
{
    switch (state) {
    case 1: case 3: case 4: case 6: case 7: case 9: case 10: case 12: case 13: case 15: case 19: case 21: case 25: case 27:
        return true;
    default:
        return false;
    }
}

}  // namespace

CNetworkMenuHeader& CNetworkMenuHeader::Get()
{
    static CNetworkMenuHeader header;
    return header;
}

bool CNetworkMenuHeader::IsBuilt() const
{
    return Sets().built;
}

void CNetworkMenuHeader::Build(CPaniData* data)
{
    Release();
    for (HeaderSet& set : Sets().sets) {
        set.manager.Finalize();
        set.background = set.title = nullptr;
        set.label = nullptr;
    }
    HeaderSet& base = Set(0);
    base.background = AddAnime(base, data, "Network_Header", kListBg, {{0, 1, 1}}, kBackgroundLayer);
    Centre(base.background);
    constexpr const char* kSubMenu = "submenu_listbg%03d";
    Set(1).background = AddAnime(Set(1), data, "Network_Header_OpenSubMenu_Bg", kSubMenu, {{1, 2, 8}}, kBackgroundLayer);
    Set(2).background = AddAnime(Set(2), data, "Network_Header_WaitSubMenu_Bg", kSubMenu, {{100, 1, 8}}, kBackgroundLayer);
    Centre(Set(2).background);
    Set(3).background = AddAnime(Set(3), data, "Network_Header_CloseSubMenu_Bg", kSubMenu, {{101, 2, 8}}, kBackgroundLayer);
    for (const TitledKind& kind : kTitledKinds) BuildTitledKind(data, kind);
    for (const BoardKind& kind : kBoardKinds) BuildBoardKind(data, kind);
    Sets().built = true;
}

void CNetworkMenuHeader::Release()
{
    if (!Sets().built) return;
    for (HeaderSet& set : Sets().sets) {
        set.manager.Finalize();
        set.background = set.title = nullptr;
    }
    Sets().built = false;
}

void CNetworkMenuHeader::Open(int32_t openState)
{
    // Opens need the built sets; before the resources are loaded they do nothing.
    if (!IsBuilt() || (state >= openState && state <= openState + 2)) return;
    RewindSet(Set(openState));
    active = true;
    state = openState;
}

void CNetworkMenuHeader::OpenSubMenu() { Open(1); }
void CNetworkMenuHeader::OpenCasualMatch() { Open(4); }
void CNetworkMenuHeader::OpenRankMatch() { Open(7); }
void CNetworkMenuHeader::OpenPlayerMatchCreate() { Open(10); }
void CNetworkMenuHeader::OpenPlayerMatchSearch() { Open(13); }
void CNetworkMenuHeader::OpenPlayerMatchMenu() { Open(16); }
void CNetworkMenuHeader::OpenRanking() { Open(19); }
void CNetworkMenuHeader::OpenReplay() { Open(22); }
void CNetworkMenuHeader::OpenReplayBoard() { Open(25); }

void CNetworkMenuHeader::RequestClose()
{
    if (active) closeRequest = true;
}

void CNetworkMenuHeader::FoldSubMenu()
{
    if (state != 1 && state != 2) return;
    closeRequest = true;
    TakeCloseRequest(3);
}

void CNetworkMenuHeader::Hold()
{
    active = true;
    state = kHoldState;
}

void CNetworkMenuHeader::Reset()
{
    state = 0;
    active = false;
    closeRequest = false;
}

void CNetworkMenuHeader::Hide()
{
    state = 0;
    active = false;
}

void CNetworkMenuHeader::TakeCloseRequest(int32_t closingState)
{
    if (!closeRequest) return;
    RewindSet(Set(closingState));
    state = closingState;
    closeRequest = false;
}

void CNetworkMenuHeader::Finish()
{
    state = 0;
    active = false;
}

// The kinds whose background and title (when present) must both have ended.
void CNetworkMenuHeader::UpdateKind(int32_t kindOpenState)
{
    HeaderSet& set = Set(state);
    set.manager.Update();
    const bool ended = Ended(set.background) && Ended(set.title);
    if (state == kindOpenState) {
        if (ended) state = kindOpenState + 1;
    } else if (state == kindOpenState + 1) {
        TakeCloseRequest(kindOpenState + 2);
    } else if (ended) {
        Finish();
    }
}

// The ranking-like kinds, where only the title decides.
void CNetworkMenuHeader::UpdateTitledKind(int32_t kindOpenState)
{
    HeaderSet& set = Set(state);
    set.manager.Update();
    if (state == kindOpenState) {
        if (!Ended(set.title)) return;
        HeaderSet& wait = Set(kindOpenState + 1);
        Rewind(wait.background, wait.label);
        state = kindOpenState + 1;
    } else if (state == kindOpenState + 1) {
        TakeCloseRequest(kindOpenState + 2);
    } else if (Ended(set.title)) {
        Finish();
    }
}

void CNetworkMenuHeader::Update()
{
    if (!IsBuilt()) return;
    if (state == kHoldState) {
        if (closeRequest) Reset();
        return;
    }
    if (state <= 3) {
        Set(0).manager.Update();
        if (state == 0) return;
        UpdateKind(1);
        return;
    }
    if (state >= 19 && state <= 27) {
        UpdateTitledKind(19 + (state - 19) / 3 * 3);
        return;
    }
    if (state >= 4 && state <= 18) UpdateKind(4 + (state - 4) / 3 * 3);
}

void CNetworkMenuHeader::Draw()
{
    if (!IsBuilt() || state < 0 || state >= kHoldState) return;
    if (state <= 3) Set(0).manager.Render();
    if (state != 0) Set(state).manager.Render();
}

bool IsNetworkMenuHeaderSettled()
{
    return !InTransition(CNetworkMenuHeader::Get().state);
}
