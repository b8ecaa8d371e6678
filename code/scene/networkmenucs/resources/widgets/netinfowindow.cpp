/*
 * Finds the help text for a menu item or its option and draws it over an animated three-line
 * window. Open builds the window, points the text lookup at the menu's table and stores the text
 * pointer it returns; SetItem refreshes only that pointer, and drawing uses it without another
 * lookup. A null pointer means that nothing is drawn, while an empty string still shows the bare
 * window. The texts come from the shared menu resource data, which is read at the moment of the
 * lookup.
 */
#include "code/scene/networkmenucs/resources/widgets/netinfowindow.h"

#include <cstring>

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr int32_t kRootMenuItems = 8;
constexpr int32_t kShortListItems = 3;
// The root menu info lists items 5 and 6 the other way round.
constexpr int32_t kRootMenuEntries[kRootMenuItems] = {0, 1, 2, 3, 4, 6, 5, 7};

const CNetworkMenuTexts& Texts()
{
    return GetNetworkMenuResourceData().texts;
}

// A menu-info record's cell, null when empty so that a missing cell reads like an absent one.
const char* RecordCell(MenuInfoFileId file, int32_t record, int32_t column)
{
    const CMenuInfoFile& info = Texts().MenuInfo(file);
    if (record < 0 || record >= info.RecordCount()) return nullptr;
    return info.Text(record, column);
}

}  // namespace

const char* CNetworkMenuInfoText::GetCell(int32_t item, int32_t column) const
{
    using S = NetworkMenuInfoSource;
    // The root menu ignores the column, and the two short lists keep their items side by side in
    // record 0, so there the item number serves as the column.
    switch (source) {
    case S::kRootMenu:
        if (item < 0 || item >= kRootMenuItems) return nullptr;
        return Texts().Table(NetworkTextTableId::RootMenuInfo).Cell(kRootMenuEntries[item]);
    case S::kRankMatchSettings: return RecordCell(MenuInfoFileId::RankMatchSettingMenuInfo, item, column);
    case S::kRankMatchSearchModes:
        if (item < 0 || item >= kShortListItems) return nullptr;
        return RecordCell(MenuInfoFileId::RankMatchSearchModeInfo, 0, item);
    case S::kPlayerMatchRoot:
        if (item < 0 || item >= kShortListItems) return nullptr;
        return RecordCell(MenuInfoFileId::PlayerMatchRootMenuInfo, 0, item);
    case S::kPlayerMatchSearch: return RecordCell(MenuInfoFileId::PlayerMatchSearchMenuInfo, item, column);
    // Record 4 of the create menu (its row 4) is never shown: items from 4 on read the next one.
    case S::kPlayerMatchCreate: return RecordCell(MenuInfoFileId::PlayerMatchCreateMenuInfo, item < 4 ? item : item + 1, column);
    }
    // Reached for a source value outside the enum, for example one made by a cast.
    return nullptr;
}

bool CNetworkMenuInfoText::IsComment(const char* cell)
{
    return cell != nullptr && std::strncmp(cell, "//", 2) == 0;
}

bool CNetworkMenuInfoText::HasOwnText(int32_t item) const
{
    const char* first = GetCell(item, 0);
    return first != nullptr && first[0] != '\0' && !IsComment(first);
}

const char* CNetworkMenuInfoText::GetInfoText(int32_t item, int32_t option) const
{
    // Without this check the null cell of an unknown source would become an empty string below,
    // and the window would appear.
    if (source < NetworkMenuInfoSource::kRootMenu || source > NetworkMenuInfoSource::kPlayerMatchCreate) return nullptr;
    // Column 0 belongs to the item itself, so option 0 reads column 1 and option 2 reads column 3.
    const char* cell = HasOwnText(item) ? GetCell(item, 0) : GetCell(item, option + 1);
    if (IsComment(cell)) return nullptr;
    return cell != nullptr ? cell : "";
}

// Clears the loaded flag without finalizing the window, and leaves the source as it is. Whoever
// resets a loaded window has to call ReleaseWindow first, or the flag that triggers Finalize is
// lost.
void CNetworkMenuInfoWindow::Reset()
{
    menuKind = NetworkMenuInfoSource::kRootMenu;
    layoutX = layoutY = layoutWidth = 0;
    itemRow = 0;
    option = 0;
    hidden = false;
    text = nullptr;
    windowLoaded = false;
}

void CNetworkMenuInfoWindow::LoadWindow()
{
    CPaniData* data = &GetNetworkMenuResourceData().animations[1].data;
    CPaniData_Anime* anime = AddNamedAnime(window, data, "Window", 0);
    if (anime != nullptr) {
        AddNumberedFrames("network_info_3line", *anime, 0, 1, 3);
        anime->AddEnd(false);
    }
    // Set even when no anime could be added, so that the manager is still finalized on release.
    windowLoaded = true;
}

void CNetworkMenuInfoWindow::ReleaseWindow()
{
    if (windowLoaded) window.Finalize();
    windowLoaded = false;
}

void CNetworkMenuInfoWindow::Open(NetworkMenuInfoSource kind, int32_t row, int32_t optionIndex)
{
    // The release comes before Reset because it tests the flag that Reset clears; the new values
    // follow Reset because it would zero them.
    ReleaseWindow();
    source.SetSource(NetworkMenuInfoSource::kRootMenu);
    Reset();
    LoadWindow();
    menuKind = kind;
    layoutX = 80;
    layoutY = 504;
    layoutWidth = 650;
    itemRow = row;
    option = optionIndex;
    source.SetSource(kind);
    text = source.GetInfoText(row, optionIndex);
}

void CNetworkMenuInfoWindow::SetItem(int32_t row, int32_t optionIndex)
{
    text = source.GetInfoText(row, optionIndex);
}

void CNetworkMenuInfoWindow::Close()
{
    ReleaseWindow();
    source.SetSource(NetworkMenuInfoSource::kRootMenu);
    Reset();
}

bool CNetworkMenuInfoWindow::Update()
{
    if (windowLoaded) window.Update();
    return false;
}

void CNetworkMenuInfoWindow::DrawAt(int32_t textLayer, int32_t windowLayer)
{
    if (hidden || text == nullptr) return;
    DrawNetworkMenuText(210, 605, text, textLayer);
    if (!windowLoaded) return;
    if (CPaniData_Anime* anime = window.GetCAnime("Window")) {
        anime->SetView(1);
        // The middle of the 1280 x 720 screen.
        anime->SetPosition(640, 360);
        anime->SetPrio(windowLayer);
    }
    window.Render();
}

void CNetworkMenuInfoWindow::Draw(int32_t layer)
{
    // Text lies one layer above its window: layer 100 gives window 101 and text 102 here, but 100
    // and 101 in DrawLow.
    DrawAt(layer + 2, layer + 1);
}

void CNetworkMenuInfoWindow::DrawLow(int32_t layer)
{
    DrawAt(layer + 1, layer);
}
