/*
 * Turns the row and sub-entry that the menu reports each frame into cursor requests, and steps and
 * draws the animations that answer them. SelectWithSub compares the pair with the stored rowIndex
 * and subIndex, so requests go out on changes, while the row cursors and the sub-menu step on
 * every call. Load gives the animation data to the rows, and Open places them and rebuilds the
 * sub-menu from the data it is passed. Drawing changes no selection, and Release drops both
 * indices to -1.
 */
#include "code/scene_sub/netwidgets/netrowlistvisual.h"

#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/scenehelpers.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr const char* kEntryAnime = "CursorBg";
constexpr const char* kEntryPattern = "Rcursor288_na_%03d";
constexpr const char* kSubCursorPattern = "Rcursor288_ac_%03d";
constexpr int32_t kUnfoldFrames = 5;
constexpr float kUnfoldDistance = 50.0f;
constexpr int32_t kEntryX = 356;
// Equals kEntryX + kUnfoldDistance (356 + 50), so the cursor stands exactly where a fully unfolded
// entry comes to rest.
constexpr int32_t kSubCursorX = 406;
constexpr int32_t kLabelWidth = 256;
constexpr int32_t kLabelHeight = 32;

}  // namespace

void CNetworkSubMenuEntry::Init(CPaniData* data)
{
    // A repeated Init must finalize the frame built by the previous one before adding another.
    Release();
    slide.Clear();
    fade.Clear();
    if (data != nullptr) {
        if (CPaniData_Anime* anime = AddNamedAnime(manager, data, kEntryAnime, 0)) {
            AddNumberedFrames(kEntryPattern, *anime, 0, 1, 1);
            loaded = true;
        }
    }
    openRequest = false;
    state = kFolded;
}

void CNetworkSubMenuEntry::Update()
{
    // openRequest is read just in the two resting states. If row 2 is left two frames into the
    // unfolding, the entry first finishes unfolding and then folds; a request during folding
    // likewise waits for kFolded.
    switch (state) {
    case kFolded:
        if (!openRequest) return;
        // Starting takes a step of its own: the movers first advance on the next Update, so the
        // entry is unfolded five updates after this one.
        slide.Start(0.0f, kUnfoldDistance, kUnfoldFrames, 1.0f);
        fade.Start(0.0f, 255.0f, kUnfoldFrames, 1.0f);
        state = kUnfolding;
        return;
    case kUnfolding:
        if (loaded) manager.Update();
        slide.Update();
        fade.Update();
        if (slide.IsDone() && fade.IsDone()) state = kUnfolded;
        return;
    case kUnfolded:
        if (loaded) manager.Update();
        if (openRequest) return;
        slide.StartReturn();
        fade.StartReturn();
        state = kFolding;
        return;
    case kFolding:
        if (loaded) manager.Update();
        slide.Update();
        fade.Update();
        if (slide.IsDone() && fade.IsDone()) state = kFolded;
        return;
    case kUnset: return;
    }
}

void CNetworkSubMenuEntry::Release()
{
    if (loaded) manager.Finalize();
    loaded = false;
}

void CNetworkSubMenu::Init(CPaniData* data, int32_t sub, int32_t baseY)
{
    for (CNetworkSubMenuEntry& entry : entries) entry.Init(data);
    cursor.ReleaseAll();
    if (data != nullptr) {
        cursor.LoadAppear(data, kSubCursorPattern);
        cursor.LoadActive(data, kSubCursorPattern);
        cursor.LoadDisappear(data, kSubCursorPattern);
    }
    cursor.Reset();
    // A sub of -1 parks the cursor at entry 0. With a base of 190, sub 1 gives 230. Equal start
    // and end values make it stand still.
    const float at = float(baseY + CNetworkRowListVisual::kRowStep * (sub < 0 ? 0 : sub));
    cursorY.Start(at, at, 1, 1.0f);
}

void CNetworkSubMenu::Update()
{
    for (CNetworkSubMenuEntry& entry : entries) entry.Update();
    cursorY.Update();
    cursor.Update();
}

void CNetworkSubMenu::Draw(int32_t baseY, int32_t layer, D3DTEX_ST* strip)
{
    for (int32_t i = 0; i < kEntries; ++i) {
        CNetworkSubMenuEntry& entry = entries[size_t(i)];
        if (!entry.IsShown()) continue;
        const int32_t entryX = int32_t(entry.slide.position) + kEntryX;
        const int32_t entryY = baseY + CNetworkRowListVisual::kRowStep * i;
        // A negative float has no defined conversion to unsigned, hence the clamp before the cast.
        // The result becomes the top byte of the colour: 128 gives 0x80FFFFFF.
        const uint32_t alpha = uint32_t(entry.fade.position < 0.0f ? 0.0f : entry.fade.position) & 0xFFu;
        if (entry.loaded) {
            if (CPaniData_Anime* anime = entry.manager.GetCAnime(kEntryAnime)) {
                anime->SetPosition(entryX, entryY);
                anime->SetPrio(layer);
                anime->SetView(1);
                anime->colour = alpha << 24 | 0xFFFFFFu;
            }
            entry.manager.Render();
        }
        // Labels depend on the strip alone, so they appear even when the entry has no background
        // frame. Entry 1 takes its label from (256, 32) in the strip.
        if (strip != nullptr) {
            DrawTextureRect(nullptr, strip, entryX, entryY - 15, kLabelWidth, kLabelHeight, kLabelWidth,
                            kLabelHeight * i, kLabelWidth, kLabelHeight, alpha << 24 | 0xFFFFFFu, 0, layer + 5, true);
        }
    }
    cursor.Draw(kSubCursorX, int32_t(cursorY.position), layer + 1);
}

void CNetworkSubMenu::SetOpenRequests(bool open)
{
    for (CNetworkSubMenuEntry& entry : entries) entry.openRequest = open;
}

void CNetworkSubMenu::MoveCursor(int32_t sub, int32_t baseY)
{
    // Starting from the current position lets a new target in mid-slide continue without a jump.
    cursorY.Start(cursorY.position, float(baseY + CNetworkRowListVisual::kRowStep * sub), kUnfoldFrames, 1.0f);
}

void CNetworkSubMenu::Release()
{
    cursor.ReleaseAll();
    cursor.Clear();
    for (CNetworkSubMenuEntry& entry : entries) {
        entry.Release();
        entry.state = SubMenuEntryState::kUnset;
    }
}

void CNetworkRowListVisual::Load(CPaniData* data)
{
    for (CNetworkRowCursor& row : rows) row.Load(data);
}

void CNetworkRowListVisual::Open(CPaniData* data, int32_t atX, int32_t atY, int32_t sub)
{
    x = atX;
    y = atY;
    layer = kLayer;
    rowIndex = -1;
    subIndex = sub;
    for (int32_t i = 0; i < kRows; ++i) rows[size_t(i)].Open(x, y + kRowStep * i);
    subMenu.Init(data, sub, SubMenuY());
}

void CNetworkRowListVisual::Select(int32_t row)
{
    // The change comes before the step so that the cursors see the new requests in the same frame.
    ChangeRow(row);
    for (CNetworkRowCursor& cursor : rows) cursor.Update();
}

void CNetworkRowListVisual::SelectWithSub(int32_t row, int32_t sub)
{
    // The row must change first, because ChangeSub greys whichever row rowIndex names: going from
    // (3, -1) to (2, 0) has to grey row 2, not row 3.
    Select(row);
    ChangeSub(sub);
    subMenu.Update();
}

void CNetworkRowListVisual::ChangeRow(int32_t row)
{
    // Without this return the header's sub-menu would be opened again on every frame spent on row
    // 2.
    if (row == rowIndex) return;
    if (rowIndex >= 0 && rowIndex < kRows) {
        CNetworkRowCursor& old = rows[size_t(rowIndex)];
        old.ClearActive();
        if (rowIndex == kSubMenuRow) {
            CNetworkMenuHeader::Get().RequestClose();
            subMenu.SetOpenRequests(false);
            // Going from (2, 0) straight to (4, -1), ChangeSub runs when rowIndex is already 4 and
            // ungreys row 4, so row 2 must lose its inactive look here.
            old.ClearInactive();
        }
    }
    rowIndex = row;
    // An index outside 0 to 7, such as -1, is still stored, leaving no row highlighted.
    if (row < 0 || row >= kRows) return;
    rows[size_t(row)].SetActive();
    if (row == kSubMenuRow) {
        CNetworkMenuHeader::Get().OpenSubMenu();
        subMenu.SetOpenRequests(true);
    }
}

// The focus moves between the row and its sub-menu: the row greys while a sub-entry has it.
void CNetworkRowListVisual::ChangeSub(int32_t sub)
{
    if (sub == subIndex) return;
    CNetworkRowCursor* row = rowIndex >= 0 && rowIndex < kRows ? &rows[size_t(rowIndex)] : nullptr;
    // Moving between entries 0 and 1 matches neither branch: the focus stays in the sub-menu and
    // the cursor just slides.
    if (subIndex == -1 && sub != -1) {
        subMenu.cursor.SetActive();
        if (row != nullptr) row->SetInactive();
    } else if (subIndex != -1 && sub == -1) {
        subMenu.cursor.ClearActive();
        if (row != nullptr) row->ClearInactive();
    }
    subIndex = sub;
    if (sub != -1) subMenu.MoveCursor(sub, SubMenuY());
}

void CNetworkRowListVisual::Draw(D3DTEX_ST* strip)
{
    for (CNetworkRowCursor& row : rows) row.Draw();
    subMenu.Draw(SubMenuY(), layer, strip);
}

void CNetworkRowListVisual::Release()
{
    for (CNetworkRowCursor& row : rows) row.Release();
    subMenu.Release();
    rowIndex = subIndex = -1;
}
