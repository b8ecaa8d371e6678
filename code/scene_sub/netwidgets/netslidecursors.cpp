/*
 * Moves, fades and draws three kinds of list cursor, each kind sharing one animation set between
 * its cursors. Open places the movers and starts the fade, the MoveTo calls set slide targets, and
 * the per-frame update steps both through StepLife. Draw then writes position, layer and colour
 * into the shared animations just before rendering them. Ranking and replay cursors look their
 * animations up by name at each draw, while the member cursor keeps pointers per row and compares
 * the set's generation before using them.
 */
#include "code/scene_sub/netwidgets/netslidecursors.h"

#include <cstdio>

#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr const char* kSlideCursorAnime = "Cursor";
constexpr const char* kReplayMarkName = "Cursor_Na_%d";
constexpr const char* kMemberRowPattern = "member_cursor_ac_%03d";
constexpr int32_t kFadeFrames = 7;
constexpr int32_t kSlideFrames = 5;
constexpr int32_t kCursorX = 640;
constexpr int32_t kMarkTop = 147;
constexpr int32_t kMarkStep = 60;

CPaniData*& StoredMemberData()
{
    static CPaniData* data = nullptr;
    return data;
}

// A mover at rest on a value: it reports arrived without moving.
void StandAt(CPosMover& mover, int32_t value)
{
    mover.Clear();
    mover.position = mover.start = mover.target = float(value);
    mover.state = PosMoverState::kIdle;
}

// Starts from the present position, so a new target given in the middle of a slide continues from
// there instead of jumping.
void SlideTo(CPosMover& mover, int32_t value)
{
    mover.Start(mover.position, float(value), kSlideFrames, 1.0f);
}

// The cursor loop of the ranking and replay kinds: frames 100-103, 15 each, back to the first.
void AddSlideCursorLoop(CPaniData_AnimeManager& manager, CPaniData* data, const char* pattern)
{
    if (CPaniData_Anime* anime = AddNamedAnime(manager, data, kSlideCursorAnime, 0)) {
        AddNumberedFrames(pattern, *anime, 100, 4, 15);
        anime->AddJump(0);
    }
}

void ReleaseCursorAnimeSet(CNetworkCursorAnimeSet& set)
{
    // Only a ready set is emptied, so a second release leaves the generation as it is.
    if (set.IsReady()) set.Empty();
    set.SetReady(false);
}

void PlaceNamed(CPaniData_AnimeManager& manager, const char* name, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                int32_t visible)
{
    const int32_t index = manager.FindAnimeIndex(name);
    // A name that was not built changes nothing, so a failed load only leaves that animation out.
    if (index < 0 || size_t(index) >= manager.animes.size() || !manager.animes[size_t(index)]) return;
    CPaniData_Anime& anime = *manager.animes[size_t(index)];
    anime.SetPosition(x, y);
    anime.SetPrio(layer);
    anime.colour = colour;
    anime.SetView(visible);
}

uint32_t WhiteWithAlpha(int32_t alpha)
{
    // Clamped before the shift so that the alpha stays within its byte: 128 gives 0x80FFFFFF, 300
    // gives 0xFFFFFFFF and -5 gives 0x00FFFFFF.
    const uint32_t a = uint32_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    return (a << 24) | 0x00FFFFFFu;
}

// The name is written into the caller's buffer, so the returned pointer lasts only as long as that
// buffer.
const char* MarkName(int32_t index, char (&buffer)[24])
{
    std::snprintf(buffer, sizeof buffer, kReplayMarkName, int(index));
    return buffer;
}

}  // namespace

CNetworkCursorAnimeSet& RankingCursorAnime()
{
    static CNetworkCursorAnimeSet set;
    return set;
}

CNetworkCursorAnimeSet& ReplayCursorAnime()
{
    static CNetworkCursorAnimeSet set;
    return set;
}

CNetworkCursorAnimeSet& MemberCursorAnime()
{
    static CNetworkCursorAnimeSet set;
    return set;
}

CPaniData* MemberCursorAnimeData()
{
    return StoredMemberData();
}

void LoadRankingCursorAnime(CPaniData* data)
{
    CNetworkCursorAnimeSet& set = RankingCursorAnime();
    // Prevents a second "Cursor" on a reload. The generation can stay unchanged because ranking
    // cursors keep no animation pointers.
    if (set.IsReady()) set.manager.Finalize();
    AddSlideCursorLoop(set.manager, data, "ranking_cursor_ac_%03d");
    set.SetReady(true);
}

void ReleaseRankingCursorAnime()
{
    ReleaseCursorAnimeSet(RankingCursorAnime());
}

void LoadReplayCursorAnime(CPaniData* data)
{
    CNetworkCursorAnimeSet& set = ReplayCursorAnime();
    if (set.IsReady()) set.manager.Finalize();
    AddSlideCursorLoop(set.manager, data, "replay_cursor_ac_%03d");
    // Each mark is an animation of its own with a single frame, so that it can have its own
    // position and be hidden separately.
    for (int32_t i = 0; i < CNetworkReplayCursor::kMarks; ++i) {
        char name[24];
        if (CPaniData_Anime* mark = AddNamedAnime(set.manager, data, MarkName(i, name), 0))
            AddNumberedFrames("replay_cursor_na_%03d", *mark, 0, 1, 1);
    }
    set.SetReady(true);
}

void ReleaseReplayCursorAnime()
{
    ReleaseCursorAnimeSet(ReplayCursorAnime());
}

void SetMemberCursorAnimeData(CPaniData* data)
{
    CNetworkCursorAnimeSet& set = MemberCursorAnime();
    if (set.IsReady()) {
        // Raises the generation, which tells open member cursors to drop the row pointers they
        // took before the reload.
        set.Empty();
        StoredMemberData() = nullptr;
    }
    StoredMemberData() = data;
    set.SetReady(true);
}

void ReleaseMemberCursorAnime()
{
    StoredMemberData() = nullptr;
    ReleaseCursorAnimeSet(MemberCursorAnime());
}

// ---- the shared life cycle ----------------------------------------------------------------------

uint32_t CNetworkSlideCursorBase::AlphaColour() const
{
    return WhiteWithAlpha(int32_t(alphaMover.position));
}

// Resets the layer to 0, so a cursor with a fixed layer has to set it after this call.
void CNetworkSlideCursorBase::OpenAt(int32_t x, int32_t y)
{
    state = kUnset;
    layer = 0;
    closeRequest = false;
    StandAt(xMover, x);
    StandAt(yMover, y);
    alphaMover.Clear();
    alphaMover.StartInt(0, 255, kFadeFrames, 1.0f);
    state = kOpening;
}

// The slide movers advance only in the shown state: a move given during the fade in waits for its
// end, and one still under way stops when closing begins. A close request made during the fade in
// is likewise kept until the cursor is shown.
void CNetworkSlideCursorBase::StepLife(CNetworkCursorAnimeSet& set)
{
    if (!set.IsReady()) return;
    switch (state) {
    case kOpening:
        alphaMover.Update();
        set.manager.Update();
        if (alphaMover.IsDone()) state = kShown;
        break;
    case kShown:
        if (closeRequest) {
            // This frame only turns the fade round; the alpha first moves on the next update, so a
            // request takes 1 + 7 updates to reach the closed state.
            alphaMover.StartReturn();
            state = kClosing;
            break;
        }
        xMover.Update();
        yMover.Update();
        set.manager.Update();
        break;
    case kClosing:
        alphaMover.Update();
        set.manager.Update();
        if (alphaMover.IsDone()) state = kClosed;
        break;
    // Unset and closed cursors stay as they are until they are opened.
    default: break;
    }
}

// ---- ranking and replay cursors -----------------------------------------------------------------

void CNetworkRankingCursor::Open(int32_t y)
{
    OpenAt(kCursorX, y);
    layer = kLayer;
}

void CNetworkRankingCursor::MoveTo(int32_t y)
{
    SlideTo(yMover, y);
}

void CNetworkRankingCursor::Draw()
{
    CNetworkCursorAnimeSet& set = RankingCursorAnime();
    if (!set.IsReady() || !IsShown()) return;
    PlaceNamed(set.manager, kSlideCursorAnime, X(), Y(), layer, AlphaColour(), 1);
    set.manager.Render();
}

void CNetworkReplayCursor::Open(int32_t y)
{
    OpenAt(kCursorX, y);
    // Opening clears the count, so the marks have to be set after it.
    markCount = 0;
}

void CNetworkReplayCursor::MoveTo(int32_t y)
{
    SlideTo(yMover, y);
}

void CNetworkReplayCursor::Draw(int32_t drawLayer)
{
    layer = drawLayer;
    CNetworkCursorAnimeSet& set = ReplayCursorAnime();
    if (!set.IsReady() || !IsShown()) return;
    const uint32_t colour = AlphaColour();
    PlaceNamed(set.manager, kSlideCursorAnime, X(), Y(), layer, colour, 1);
    // Positions are left alone here; they come from PlaceReplayMark. A count of 3 shows marks 0 to
    // 2, and a count above ten shows all ten.
    for (int32_t i = 0; i < kMarks; ++i) {
        char name[24];
        const int32_t index = set.manager.FindAnimeIndex(MarkName(i, name));
        if (index < 0 || !set.manager.animes[size_t(index)]) continue;
        CPaniData_Anime& mark = *set.manager.animes[size_t(index)];
        mark.SetPrio(layer - 1);
        mark.colour = colour;
        mark.SetView(i < markCount ? 1 : 0);
    }
    set.manager.Render();
}

void PlaceReplayMarks()
{
    // Mark 0 stands at 147 and mark 9 at 147 + 540 = 687.
    for (int32_t i = 0; i < CNetworkReplayCursor::kMarks; ++i) PlaceReplayMark(i, kMarkTop + kMarkStep * i);
}

void PlaceReplayMark(int32_t index, int32_t y)
{
    char name[24];
    CPaniData_AnimeManager& manager = ReplayCursorAnime().manager;
    const int32_t at = manager.FindAnimeIndex(MarkName(index, name));
    if (at >= 0 && manager.animes[size_t(at)]) manager.animes[size_t(at)]->SetPosition(kCursorX, y);
}

// ---- member cursor ------------------------------------------------------------------------------

void CNetworkMemberCursor::Open(int32_t atX, int32_t atY)
{
    for (CNetworkMemberCursorRow& row : rows) row.Clear();
    // Emptying the shared manager also makes the rows of any other member cursor stale; the
    // generation read next belongs to the rows built below.
    MemberCursorAnime().Empty();
    rowsGeneration_ = MemberCursorAnime().Generation();
    state = kUnset;
    layer = 0;
    closeRequest = false;
    ShowRow(atY);
    x = atX;
    y = atY;
    // The layer is 0 after this and Draw uses it as it stands, so a caller wanting another one
    // sets it after opening.
    OpenAt(atX, atY);
}

void CNetworkMemberCursor::DropStaleRows()
{
    const uint32_t now = MemberCursorAnime().Generation();
    if (now == rowsGeneration_) return;
    // Only the pointer goes. The slot keeps its y and stays used, so showing that row again builds
    // a new animation in the same slot.
    for (CNetworkMemberCursorRow& row : rows) row.anime = nullptr;
    rowsGeneration_ = now;
}

void CNetworkMemberCursor::BuildAppear(CNetworkMemberCursorRow& row)
{
    if (row.anime == nullptr) {
        char name[16];
        // The row's y serves as the animation name, for example "204", which keeps the names of
        // different rows apart.
        std::snprintf(name, sizeof name, "%d", int(row.y));
        row.anime = AddNamedAnime(MemberCursorAnime().manager, MemberCursorAnimeData(), name, 16);
        if (row.anime == nullptr) return;
    }
    row.anime->ClearFrame();
    AddNumberedFrames(kMemberRowPattern, *row.anime, 0, 4, 5);
    AddNumberedFrames(kMemberRowPattern, *row.anime, 100, 4, 15);
    // Entries 0 to 3 are the appear frames and 4 to 7 the loop, so jumping to 4 repeats the loop
    // without the appearing.
    row.anime->AddJump(4);
}

void CNetworkMemberCursor::ShowRow(int32_t rowY)
{
    DropStaleRows();
    for (CNetworkMemberCursorRow& row : rows)
        if (row.used && row.y == rowY) {
            BuildAppear(row);
            return;
        }
    // Testing before the decrement lets the unsigned index run from 8 down to 0 and stop without
    // wrapping.
    for (size_t i = rows.size(); i-- > 0;)
        if (!rows[i].used) {
            rows[i].used = true;
            rows[i].y = rowY;
            BuildAppear(rows[i]);
            return;
        }
}

void CNetworkMemberCursor::MoveToRow(int32_t rowY)
{
    // Here y is the target row, not the sliding position, so repeating the same row in the middle
    // of a slide restarts nothing.
    if (rowY == y) return;
    DropStaleRows();
    // This has to come before y changes, since the old y is what finds the row being left.
    for (CNetworkMemberCursorRow& row : rows)
        if (row.used && row.y == y && row.anime != nullptr) {
            // The row being left fades its highlight out and keeps the last frame.
            row.anime->ClearFrame();
            AddNumberedFrames(kMemberRowPattern, *row.anime, 200, 4, 5);
            row.anime->AddEnd(true);
        }
    SlideTo(yMover, rowY);
    y = rowY;
    ShowRow(rowY);
}

void CNetworkMemberCursor::MoveToX(int32_t atX)
{
    // Compared with the destination, so calling this each frame with the same x does not restart
    // the slide.
    if (atX == x) return;
    SlideTo(xMover, atX);
    x = atX;
}

void CNetworkMemberCursor::SetRowAnimes(int32_t atX, int32_t drawLayer, int32_t alpha)
{
    DropStaleRows();
    for (CNetworkMemberCursorRow& row : rows) {
        if (row.anime == nullptr) continue;
        // Each highlight stays at its own row's y and shares only the x, which is why the trail
        // remains behind while the cursor moves on.
        row.anime->SetPosition(atX, row.y);
        row.anime->SetPrio(drawLayer);
        row.anime->colour = WhiteWithAlpha(alpha);
    }
}

void CNetworkMemberCursor::Draw(int32_t xOffset)
{
    CNetworkCursorAnimeSet& set = MemberCursorAnime();
    if (!set.IsReady() || !IsShown()) return;
    SetRowAnimes(xOffset + X(), layer, int32_t(alphaMover.position));
    set.manager.Render();
}
