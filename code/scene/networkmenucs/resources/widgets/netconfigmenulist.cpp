/*
 * Draws the rows, highlight cursors, scroll bar and key guide of a setting list. Open resets the
 * list, loads the cursors from the shared animation slot and enters the opening state; Update then
 * moves it on to shown and, after Close, to closed. The draw methods do not look at that state, so
 * the caller decides when rows are drawn. Layers stack upwards from the list's own layer: scroll
 * bar +1, cursors +2, row texts +3.
 */
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingrowdraw.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr int32_t kConfigListX = 440;
constexpr int32_t kConfigListY = 90;
constexpr int32_t kConfigLabelX = 410;
// The online menu resources' slot of the cursor animations ("grpdat/System/cursor_ef00.pat").
constexpr int32_t kListCursorSlot = 3;
constexpr const char* kConfigCursorOff = "CursorOff";
constexpr const char* kConfigCursorOn = "CursorOn";

int32_t g_scrollBarFrame = 0;

CPaniData* ListCursorAnimations()
{
    // Null while the slot is not loaded; the cursors then stay unloaded and draw nothing, while
    // the row texts are still drawn.
    CNetworkMenuResourceData::AnimationSlot& slot = GetNetworkMenuResourceData().animations[kListCursorSlot];
    return slot.loaded != 0 ? &slot.data : nullptr;
}

void AddConfigCursorLook(CPaniData_AnimeManager& manager, CPaniData* data, const char* name, const char* pattern, int32_t first,
             int32_t count, int32_t frames)
{
    CPaniData_Anime* anime = AddNamedAnime(manager, data, name, 0);
    if (anime == nullptr) return;
    AddNumberedFrames(pattern, *anime, first, count, frames);
    anime->AddJump(0);
}

int32_t ConfigRowTextY(int32_t row)
{
    // The label sits 13 above CursorY in each row: 115 and 128 for the start row, 175 and 188 for
    // row 1, then 40 more per row.
    return row == 0 ? 115 : 135 + 40 * row;
}

}  // namespace

int32_t NextNetworkScrollBarFrame()
{
    return g_scrollBarFrame++;
}

void CNetworkConfigMenuCursor::Load(CPaniData* data, const char* offPattern, const char* onPattern, const uint8_t* wideByte)
{
    // A second Load must finalize the manager first, or the looks would be added to one that
    // already holds them.
    Release();
    wide = wideByte;
    if (data == nullptr) return;
    AddConfigCursorLook(animations, data, kConfigCursorOff, offPattern, 0, 1, 1);
    AddConfigCursorLook(animations, data, kConfigCursorOn, onPattern, 100, 4, 15);
    loaded = true;
}

void CNetworkConfigMenuCursor::Release()
{
    if (loaded) animations.Finalize();
    loaded = false;
}

void CNetworkConfigMenuCursor::Draw(bool active, int32_t atX, int32_t atY, int32_t drawLayer)
{
    if (!loaded) return;
    for (const char* look : {kConfigCursorOff, kConfigCursorOn}) {
        CPaniData_Anime* anime = animations.GetCAnime(look);
        if (anime == nullptr) continue;
        anime->SetPosition(atX, atY);
        anime->SetPrio(drawLayer);
        // This compares pointers, which works because the loop runs over these same constants. One
        // look is visible at a time: with active true, CursorOn gets 1 and CursorOff gets 0.
        anime->SetView((look == kConfigCursorOn) == active ? 1 : 0);
    }
    animations.Render();
}

void CNetworkConfigMenuList::Reset()
{
    // Leaves state, scale and mover as they are; Open sets the first two itself. A reset list is
    // dimmed, so its rows draw at half alpha until SetActive(true).
    kind = NetworkMenuInfoSource::kRootMenu;
    dimmed = 1;
    spare0 = x = y = spare1 = layer = 0;
    wide = 0;
    guideBar.Clear();
    guideMessage = 0;
    for (CNetworkConfigMenuCursor& cursor : rowCursors) cursor.Release();
    startCursor.Release();
}

void CNetworkConfigMenuList::Clear()
{
    for (CNetworkConfigMenuCursor& cursor : rowCursors) cursor.Release();
    wide = 0;
}

void CNetworkConfigMenuList::Open(NetworkMenuInfoSource menuKind, int32_t spare, int32_t drawLayer, float drawScale, int32_t message,
                                  bool wideList)
{
    Clear();
    Reset();
    kind = menuKind;
    spare1 = spare;
    layer = drawLayer;
    scale = drawScale;
    guideMessage = message;
    wide = wideList ? 1 : 0;
    x = kConfigListX;
    y = kConfigListY;
    CPaniData* data = ListCursorAnimations();
    // The cursors keep the address of this list's wide flag, so they depend on the list staying
    // where it is; copying it is deleted.
    for (CNetworkConfigMenuCursor& cursor : rowCursors)
        cursor.Load(data, "match_cursor_na_%03d", "match_cursor_ac_%03d", &wide);
    startCursor.Load(data, "start_cursor_na_%03d", "start_cursor_ac_%03d", &wide);
    guideBar.Open(guideMessage, layer, true, HelpBarAlign::kRight);
    state = Look::kOpening;
}

void CNetworkConfigMenuList::StepRowCursors()
{
    for (CNetworkConfigMenuCursor& cursor : rowCursors)
        if (cursor.loaded) cursor.animations.Update();
}

void CNetworkConfigMenuList::Update()
{
    guideBar.Update();
    switch (state) {
    case Look::kOpening:
        // Opening lasts one Update, and so does closing, which means IsOpen stays true until the
        // Update after Close.
        StepRowCursors();
        guideBar.Update();
        state = Look::kShown;
        return;
    case Look::kShown: StepRowCursors(); return;
    case Look::kClosing:
        StepRowCursors();
        guideBar.Update();
        state = Look::kClosed;
        return;
    default: return;
    }
}

void CNetworkConfigMenuList::Close()
{
    spare0 = 0;
    state = Look::kClosing;
}

void CNetworkConfigMenuList::ShowGuide(int32_t message)
{
    guideMessage = message;
    if (guideBar.shown)
        guideBar.ChangeMessage(message, layer);
    else
        guideBar.Open(message, layer, true, HelpBarAlign::kRight);
}

void CNetworkConfigMenuList::DrawCursor(int32_t row, bool active)
{
    CNetworkConfigMenuCursor* cursor = row == 0 ? &startCursor : (row >= 1 && row <= 10 ? &rowCursors[row] : nullptr);
    if (cursor == nullptr) return;
    cursor->Draw(active, 384, CursorY(row), layer + 2);
}

void CNetworkConfigMenuList::DrawRow(int32_t x0, int32_t alpha, int32_t row, const NetworkConfigRowText& text)
{
    const int32_t a = RowAlpha(alpha);
    // The outline colour outlives this call: black with the row's alpha is set here, and opaque
    // black is put back at the end for whatever is drawn next.
    SetNetworkMenuOutlineColor(uint32_t(a) << 24);
    DrawCursor(row, text.active);
    NetworkSettingRowLayout layout;
    layout.labelX = kConfigLabelX;
    layout.labelY = ConfigRowTextY(row);
    layout.textY = 135 + 40 * row;
    layout.iconY = 130 + 40 * row;
    layout.arrowY = 148 + 40 * row;
    layout.layer = layer + 3;
    layout.alpha = a;
    layout.valueColour = ConfigListValueColour(text.colourKind);
    // Icon kinds 0 and 1 mean no icon, so a row with an empty value text still counts as having a
    // value from kind 2 on.
    const bool hasValue = (text.value != nullptr && text.value[0] != '\0') || text.iconKind >= 2;
    if (hasValue) {
        layout.labelColour = text.colourKind == kConfigColourStartRow ? 0xFFE800u : 0xFFFFFFu;
        layout.leftArrowX = x0 + 870;
        layout.rightArrowX = x0 + 1110;
        layout.valueCentreX = x0 + 990;
        DrawSettingRowWithValue(layout, text);
    } else {
        layout.labelColour = 0xFFFFFFu;
        layout.leftArrowX = x0 + 435;
        layout.rightArrowX = x0 + 675;
        layout.labelCentreX = 510;
        DrawSettingRowWithoutValue(layout, text, text.arrowMode == kArrowsNone ? SettingLabelPlace::kAtLabel : SettingLabelPlace::kWithRange);
    }
    SetNetworkMenuOutlineColor(0xFF000000u);
}

// The bar's height follows the visible rows: 10 rows give 44 * 10 - 20 = 420.
void CNetworkConfigMenuList::DrawScrollBar(int32_t alpha, int32_t first, int32_t visible, int32_t total)
{
    ::DrawScrollBar(kConfigListX + (wide != 0 ? 790 : 750), kConfigListY + 66, first, visible, total, 44 * visible - 20, uint32_t(alpha),
                    NextNetworkScrollBarFrame(), layer + 1);
}
