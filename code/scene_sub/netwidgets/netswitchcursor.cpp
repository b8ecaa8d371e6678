/*
 * Loads, places and draws the on and off row pictures from a table of frame families. Load fills
 * the cursor's manager, Update steps it, and Draw moves both pictures to the row, shows one and
 * renders. The loaded flag gates Draw, Update and Release, so they do nothing before Load or after
 * Release. The match set forwards to its cursors, picking one by row for drawing.
 */
#include "code/scene_sub/netwidgets/netswitchcursor.h"

#include "code/scene_sub/scenehelpers.h"

namespace {

struct SwitchCursorFrames {
    const char* offPattern;
    const char* onPattern;
    int32_t onFirst;
    int32_t onFrames;
    int32_t x;
    int32_t top;
    int32_t rowStep;
};

// The entries stand in the order of the enum, whose value is the index: Match is 1 and takes the
// second. A new family needs its entry at the same position.
constexpr SwitchCursorFrames kFamilies[] = {
    {"start_cursor_na_%03d", "start_cursor_ac_%03d", 100, 15, 384, 128, 0},
    {"match_cursor_na_%03d", "match_cursor_ac_%03d", 100, 15, 384, 148, 40},
    {"rank_cursor_na_%03d", "rank_cursor_ac_%03d", 0, 20, 392, 128, 70},
};
// The ranking list draws its rank cursors on a layer of their own.
constexpr int32_t kRankCursorLayer = 102;

const SwitchCursorFrames& FramesOf(NetworkSwitchCursorFamily family)
{
    return kFamilies[size_t(family)];
}

void ShowSwitchPicture(CPaniData_AnimeManager& manager, const char* name, int32_t x, int32_t y, int32_t layer, bool shown)
{
    const int32_t index = manager.FindAnimeIndex(name);
    // A picture that was not built is skipped, so a partly failed load still draws the other one.
    if (index < 0 || !manager.animes[size_t(index)]) return;
    CPaniData_Anime& anime = *manager.animes[size_t(index)];
    anime.SetPosition(x, y);
    anime.SetPrio(layer);
    anime.SetView(shown ? 1 : 0);
}

}  // namespace

int32_t CNetworkSwitchCursor::RowX(NetworkSwitchCursorFamily family)
{
    return FramesOf(family).x;
}

int32_t CNetworkSwitchCursor::RowY(NetworkSwitchCursorFamily family, int32_t row)
{
    const SwitchCursorFrames& f = FramesOf(family);
    // Match row 3 lies at 148 + 40 * 3 = 268. The start family's step is 0, so each row gives 128.
    return f.top + f.rowStep * row;
}

void CNetworkSwitchCursor::Load(CPaniData* data, NetworkSwitchCursorFamily family)
{
    // A second load first drops the old pictures, so the names are not added twice.
    if (loaded) manager.Finalize();
    const SwitchCursorFrames& f = FramesOf(family);
    // Neither picture has an end or jump tag: each repeats from its first frame.
    if (CPaniData_Anime* off = AddNamedAnime(manager, data, "CursorOff", 0)) AddNumberedFrames(f.offPattern, *off, 0, 1, 1);
    if (CPaniData_Anime* on = AddNamedAnime(manager, data, "CursorOn", 0))
        AddNumberedFrames(f.onPattern, *on, f.onFirst, 4, f.onFrames);
    // Set even if a picture could not be added, so that Release still finalises the manager.
    loaded = true;
}

void CNetworkSwitchCursor::Draw(NetworkSwitchCursorFamily family, int32_t row, bool selected, int32_t layer)
{
    if (!loaded) return;
    const int32_t x = RowX(family);
    const int32_t y = RowY(family, row);
    const int32_t onLayer = family == NetworkSwitchCursorFamily::Rank ? kRankCursorLayer : layer;
    ShowSwitchPicture(manager, "CursorOff", x, y, onLayer, !selected);
    ShowSwitchPicture(manager, "CursorOn", x, y, onLayer, selected);
    manager.Render();
}

void CNetworkSwitchCursor::Update()
{
    if (loaded) manager.Update();
}

void CNetworkSwitchCursor::Release()
{
    // Clearing the flag makes a repeated call harmless, as when the destructor follows an explicit
    // Release.
    if (loaded) manager.Finalize();
    loaded = false;
}

void CNetworkMatchCursors::Load(CPaniData* data, int32_t value)
{
    for (CNetworkSwitchCursor& cursor : cursors) cursor.LoadWithValue(data, NetworkSwitchCursorFamily::Match, value);
}

void CNetworkMatchCursors::Draw(int32_t row, bool selected, int32_t layer)
{
    // Guards the array index below; the last valid row, 10, lies at y 548.
    if (row < 0 || row >= kCount) return;
    cursors[size_t(row)].Draw(NetworkSwitchCursorFamily::Match, row, selected, layer);
}

void CNetworkMatchCursors::Update()
{
    for (CNetworkSwitchCursor& cursor : cursors) cursor.Update();
}

void CNetworkMatchCursors::Release()
{
    for (CNetworkSwitchCursor& cursor : cursors) cursor.Release();
}
