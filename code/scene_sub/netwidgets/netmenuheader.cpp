/*
 * Plays the header band of the online menus as a small state machine over a table of prebuilt
 * animation sets. Build fills the table, an open call picks a kind and rewinds its opening set,
 * and each Update advances the set named by the current kind and step, moving from opening to
 * shown, to closing and back to idle. Draw renders the set that the same state selects. The table
 * is a function-local static reached through Sets, so Build has to run before opens, updates or
 * drawing have an effect.
 */
#include "code/scene_sub/netwidgets/netmenuheader.h"

#include <array>
#include <ostream>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

using HeaderKind = NetworkMenuHeaderKind;
using HeaderStep = NetworkMenuHeaderStep;

// Set 0 is the plain band under the sub-menu; then three sets (one per step) for each kind.
constexpr int32_t kHeaderSetCount = 28;
constexpr int32_t kStepCount = 3;
// The order follows the numeric step values, so one loop index picks the step, its names and its
// frame runs.
constexpr HeaderStep kSteps[kStepCount] = {HeaderStep::kOpening, HeaderStep::kShown, HeaderStep::kClosing};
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

HeaderSet& BaseSet()
{
    return Sets().sets[0];
}

// Three sets per kind follow the base set: kCasualMatch at kShown gives 1 + (2 - 1) * 3 + 1 = 5,
// and kReplayBoard at kClosing gives 27, the last one. kNone and kHold have no sets here and their
// index would be wrong or out of range, so callers must sort them out first.
HeaderSet& Set(HeaderKind kind, HeaderStep step)
{
    return Sets().sets[size_t(1 + (int32_t(kind) - int32_t(HeaderKind::kSubMenu)) * kStepCount + int32_t(step))];
}

HeaderSet& Set(const NetworkMenuHeaderState& state)
{
    return Set(state.kind, state.step);
}

// Numbered frames from first onwards, each held for ticks: {0, 3, 8} is three frames and 24 ticks.
struct FrameRun {
    int32_t first;
    int32_t count;
    int32_t ticks;
};

// Adds one animation, built from its runs in the given order. The label goes in before the frames
// so that it marks their start. The result is null when the animation cannot be added, which
// Centre, Rewind and Ended all accept.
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

// A missing animation counts as ended, so a kind without a title waits for its background alone,
// and an animation that was not added cannot hold a step up.
bool Ended(const CPaniData_Anime* anime)
{
    return anime == nullptr || anime->stopped != 0;
}

// The unfold, stay and fold runs of a background or a title.
const std::vector<FrameRun> kUnfold = {{0, 3, 8}, {100, 1, 8}};
const std::vector<FrameRun> kStay = {{100, 1, 8}};
// Both folds last three frames of 8 ticks, 24 in all, so background and title end together
// although their frame numbers differ.
const std::vector<FrameRun> kFoldBackground = {{100, 1, 8}, {111, 2, 8}};
const std::vector<FrameRun> kFoldTitle = {{100, 1, 8}, {101, 2, 8}};

struct TitledKind {
    HeaderKind kind;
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
    {HeaderKind::kCasualMatch,
     {"Network_Header_OpenCasualMatch_Bg", "Network_Header_WaitCasualMatch_Bg", "Network_Header_CloseCasualMatch_Bg"},
     {"Network_Header_OpenCasualMatch_Title", "Network_Header_WaitCasualMatch_Title", "Network_Header_CloseCasualMatch_Title"},
     "header_casual%03d",
     kListBg},
    {HeaderKind::kRankMatch,
     {"Network_Header_OpenRankMatch_Bg", "Network_Header_WaitRankMatch_Bg", "Network_Header_CloseRankMatch_Bg"},
     {"Network_Header_OpenRankMatch_Title", "Network_Header_WaitRankMatch_Title", "Network_Header_CloseRankMatch_Title"},
     "header_rank%03d",
     kListBg},
    {HeaderKind::kPlayerMatchCreate,
     {kPlayerMatchBackgrounds[0], kPlayerMatchBackgrounds[1], kPlayerMatchBackgrounds[2]},
     {"Network_Header_OpenPlayerMatch_Menu_CreateTitle", "Network_Header_WaitPlayerMatch_Menu_CreateTitle",
      "Network_Header_ClosePlayerMatch_Menu_CreateTitle"},
     "header_play_m%03d",
     kPlayerMatchBg},
    {HeaderKind::kPlayerMatchSearch,
     {kPlayerMatchBackgrounds[0], kPlayerMatchBackgrounds[1], kPlayerMatchBackgrounds[2]},
     {"Network_Header_OpenPlayerMatch_Menu_SearchTitle", "Network_Header_WaitPlayerMatch_Menu_SearchTitle",
      "Network_Header_ClosePlayerMatch_Menu_SearchTitle"},
     "header_play_s%03d",
     kPlayerMatchBg},
    {HeaderKind::kPlayerMatchMenu, {kPlayerMatchBackgrounds[0], kPlayerMatchBackgrounds[1], kPlayerMatchBackgrounds[2]}, {nullptr, nullptr, nullptr}, nullptr, kPlayerMatchBg},
};

// The ranking-like kinds: one background name with an open, wait and close label each, and a
// title that alone decides when a step has ended.
struct BoardKind {
    HeaderKind kind;
    const char* background;
    const char* labels[3];
    const char* titles[3];
    const char* titlePattern;
};

// The row order is free, since Set places each row by its kind, but the kinds here must match
// those in IsBoardKind, which picks their update.
const BoardKind kBoardKinds[] = {
    {HeaderKind::kRanking, "Network_Header_BG_Ranking", {"OPEN_RANKING", "WAIT_RANKING", "CLOSE_RANKING"},
     {"Network_Header_OpenRanking", "Network_Header_WaitRanking", "Network_Header_CloseRanking"}, "header_ranking%03d"},
    {HeaderKind::kReplay, "Network_Header_BG_Replay", {"OPEN_REPLAY", "WAIT_REPLAY", "CLOSE_REPLAY"},
     {"Network_Header_OpenReplay", "Network_Header_WaitReplay", "Network_Header_CloseReplay"}, "header_replay%03d"},
    {HeaderKind::kReplayBoard, "Network_Header_BG_ReplayBoard", {"OPEN_REPLAYBOARD", "WAIT_REPLAYBOARD", "CLOSE_REPLAYBOARD"},
     {"Network_Header_OpenReplayBoard", "Network_Header_WaitReplayBoard", "Network_Header_CloseReplayBoard"},
     "header_board%03d"},
};

void BuildTitledKind(CPaniData* data, const TitledKind& kind)
{
    const std::vector<FrameRun> backgroundRuns[3] = {kUnfold, kStay, kFoldBackground};
    const std::vector<FrameRun> titleRuns[3] = {kUnfold, kStay, kFoldTitle};
    for (int32_t step = 0; step < kStepCount; ++step) {
        HeaderSet& set = Set(kind.kind, kSteps[step]);
        // Backgrounds unfold and stay on the list band; only the player-match ones fold with
        // their own frames.
        const char* backgroundPattern = kSteps[step] == HeaderStep::kClosing ? kind.foldPattern : kListBg;
        set.background = AddAnime(set, data, kind.backgrounds[step], backgroundPattern, backgroundRuns[step], kBackgroundLayer);
        if (kind.titles[step] != nullptr)
            set.title = AddAnime(set, data, kind.titles[step], kind.titlePattern, titleRuns[step], kTitleLayer);
        // UpdateKind enters this step without a rewind, so the shown animations get their position
        // here. The opening and closing ones are centred by RewindSet when they start.
        if (kSteps[step] == HeaderStep::kShown) {
            Centre(set.background);
            Centre(set.title);
        }
    }
}

// Each step adds the same background name to its own set, and the label tells where that set's
// background starts. It is kept in the set for later rewinds.
void BuildBoardKind(CPaniData* data, const BoardKind& kind)
{
    // The opening background takes 1 + 2 * 5 + 5 = 16 ticks and the closing one 5 + 2 * 5 + 1 =
    // 16, one more than the 15 of their titles, so the title ends these steps before the
    // background has run out.
    const std::vector<FrameRun> backgroundRuns[3] = {{{0, 1, 1}, {21, 2, 5}, {400, 1, 5}},
                                                               {{400, 1, 5}},
                                                               {{400, 1, 5}, {411, 2, 5}, {0, 1, 1}}};
    const std::vector<FrameRun> titleRuns[3] = {{{0, 3, 5}}, {{100, 1, 5}}, {{100, 3, 5}}};
    for (int32_t step = 0; step < kStepCount; ++step) {
        HeaderSet& set = Set(kind.kind, kSteps[step]);
        set.label = kind.labels[step];
        set.background = AddAnime(set, data, kind.background, kListBg, backgroundRuns[step], kBackgroundLayer, set.label);
        set.title = AddAnime(set, data, kind.titles[step], kind.titlePattern, titleRuns[step], kTitleLayer);
        if (kSteps[step] == HeaderStep::kShown) {
            Centre(set.background);
            Centre(set.title);
        }
    }
}

// The kinds whose unfolding and folding hold the menu back; the player-match menu and replay
// bands unfold under a screen that does not wait for them.
bool InTransition(const NetworkMenuHeaderState& state)
{
    switch (state.kind) {
    // An idle state has the default step kOpening, so without this case it would count as a
    // transition and hold the menu back.
    case HeaderKind::kNone:
    case HeaderKind::kHold:
    case HeaderKind::kPlayerMatchMenu:
    case HeaderKind::kReplay:
        return false;
    default:
        return state.step != HeaderStep::kShown;
    }
}

bool IsBoardKind(HeaderKind kind)
{
    return kind == HeaderKind::kRanking || kind == HeaderKind::kReplay || kind == HeaderKind::kReplayBoard;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const NetworkMenuHeaderState& state)
{
    return out << "kind " << int32_t(state.kind) << " step " << int32_t(state.step);
}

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
    // Release returns early when nothing is built, so the loop below clears the sets in either
    // case, and the labels as well, which Release leaves.
    Release();
    for (HeaderSet& set : Sets().sets) {
        set.manager.Finalize();
        set.background = set.title = nullptr;
        set.label = nullptr;
    }
    HeaderSet& base = BaseSet();
    base.background = AddAnime(base, data, "Network_Header", kListBg, {{0, 1, 1}}, kBackgroundLayer);
    Centre(base.background);
    constexpr const char* kSubMenu = "submenu_listbg%03d";
    HeaderSet& opening = Set(HeaderKind::kSubMenu, HeaderStep::kOpening);
    HeaderSet& shown = Set(HeaderKind::kSubMenu, HeaderStep::kShown);
    HeaderSet& closing = Set(HeaderKind::kSubMenu, HeaderStep::kClosing);
    // Frames 1 and 2 at 8 ticks make the unfolding 16 ticks long. There is no title, so the
    // background alone ends the opening and closing steps.
    opening.background = AddAnime(opening, data, "Network_Header_OpenSubMenu_Bg", kSubMenu, {{1, 2, 8}}, kBackgroundLayer);
    shown.background = AddAnime(shown, data, "Network_Header_WaitSubMenu_Bg", kSubMenu, {{100, 1, 8}}, kBackgroundLayer);
    Centre(shown.background);
    closing.background = AddAnime(closing, data, "Network_Header_CloseSubMenu_Bg", kSubMenu, {{101, 2, 8}}, kBackgroundLayer);
    for (const TitledKind& kind : kTitledKinds) BuildTitledKind(data, kind);
    for (const BoardKind& kind : kBoardKinds) BuildBoardKind(data, kind);
    // Set last: opens, updates and drawing test this flag before they use the sets.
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

void CNetworkMenuHeader::Open(HeaderKind kind)
{
    // Opens need the built sets; before the resources are loaded they do nothing.
    if (!IsBuilt() || Shows(kind)) return;
    // Another kind is replaced at once, without its fold. The state has to change before the
    // rewind, because Set uses it to find the opening set. closeRequest is not cleared, so one
    // still waiting folds the new kind once it is shown.
    state = {kind, HeaderStep::kOpening};
    RewindSet(Set(state));
    active = true;
}

void CNetworkMenuHeader::OpenSubMenu() { Open(HeaderKind::kSubMenu); }
void CNetworkMenuHeader::OpenCasualMatch() { Open(HeaderKind::kCasualMatch); }
void CNetworkMenuHeader::OpenRankMatch() { Open(HeaderKind::kRankMatch); }
void CNetworkMenuHeader::OpenPlayerMatchCreate() { Open(HeaderKind::kPlayerMatchCreate); }
void CNetworkMenuHeader::OpenPlayerMatchSearch() { Open(HeaderKind::kPlayerMatchSearch); }
void CNetworkMenuHeader::OpenPlayerMatchMenu() { Open(HeaderKind::kPlayerMatchMenu); }
void CNetworkMenuHeader::OpenRanking() { Open(HeaderKind::kRanking); }
void CNetworkMenuHeader::OpenReplay() { Open(HeaderKind::kReplay); }
void CNetworkMenuHeader::OpenReplayBoard() { Open(HeaderKind::kReplayBoard); }

void CNetworkMenuHeader::RequestClose()
{
    if (active) closeRequest = true;
}

void CNetworkMenuHeader::FoldSubMenu()
{
    if (!Shows(HeaderKind::kSubMenu) || state.step == HeaderStep::kClosing) return;
    // Going through TakeCloseRequest gives the normal fold without waiting for the opening to end:
    // it rewinds the closing set and uses up any request already waiting, so none reaches the next
    // header.
    closeRequest = true;
    TakeCloseRequest();
}

void CNetworkMenuHeader::Hold()
{
    // Drops the current header without a fold. No set is involved, so this works before Build, but
    // the close request that ends it is handled in Update, which needs the sets built.
    active = true;
    state = {HeaderKind::kHold, HeaderStep::kShown};
}

void CNetworkMenuHeader::Reset()
{
    state = {};
    active = false;
    closeRequest = false;
}

void CNetworkMenuHeader::Hide()
{
    state = {};
    active = false;
}

void CNetworkMenuHeader::TakeCloseRequest()
{
    if (!closeRequest) return;
    // The step changes first so that Set finds the closing set. Clearing the request afterwards
    // keeps it from folding the next header too.
    state.step = HeaderStep::kClosing;
    RewindSet(Set(state));
    closeRequest = false;
}

void CNetworkMenuHeader::Finish()
{
    state = {};
    active = false;
}

// The kinds whose background and title (when present) must both have ended.
void CNetworkMenuHeader::UpdateKind()
{
    // The set is chosen before the step changes, so a new step's animations get their first update
    // on the next call, while a Draw in between already shows them.
    HeaderSet& set = Set(state);
    set.manager.Update();
    const bool ended = Ended(set.background) && Ended(set.title);
    if (state.step == HeaderStep::kOpening) {
        if (ended) state.step = HeaderStep::kShown;
    } else if (state.step == HeaderStep::kShown) {
        TakeCloseRequest();
    } else if (ended) {
        Finish();
    }
}

// The ranking-like kinds, where only the title decides.
void CNetworkMenuHeader::UpdateTitledKind()
{
    HeaderSet& set = Set(state);
    set.manager.Update();
    if (state.step == HeaderStep::kOpening) {
        if (!Ended(set.title)) return;
        // The waiting background starts at its label, so it is rewound here before it is drawn.
        // Its title keeps the position from BuildBoardKind.
        HeaderSet& wait = Set(state.kind, HeaderStep::kShown);
        Rewind(wait.background, wait.label);
        state.step = HeaderStep::kShown;
    } else if (state.step == HeaderStep::kShown) {
        TakeCloseRequest();
    } else if (Ended(set.title)) {
        Finish();
    }
}

void CNetworkMenuHeader::Update()
{
    if (!IsBuilt()) return;
    switch (state.kind) {
    case HeaderKind::kHold:
        // Nothing is drawn in this state, so there is no fold to play and the header goes straight
        // to idle.
        if (closeRequest) Reset();
        return;
    case HeaderKind::kNone:
        BaseSet().manager.Update();
        return;
    case HeaderKind::kSubMenu:
        // The plain band runs under the sub-menu's own.
        BaseSet().manager.Update();
        UpdateKind();
        return;
    default:
        if (IsBoardKind(state.kind))
            UpdateTitledKind();
        else
            UpdateKind();
    }
}

void CNetworkMenuHeader::Draw()
{
    if (!IsBuilt() || state.kind == HeaderKind::kHold) return;
    if (state.kind == HeaderKind::kNone || state.kind == HeaderKind::kSubMenu) BaseSet().manager.Render();
    // kNone is left out because Set has no entry for it; the base band above is all it draws.
    if (state.kind != HeaderKind::kNone) Set(state).manager.Render();
}

bool IsNetworkMenuHeaderSettled()
{
    return !InTransition(CNetworkMenuHeader::Get().state);
}
