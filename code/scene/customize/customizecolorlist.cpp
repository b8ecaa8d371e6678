/*
 * Lets the player browse one fighter's colours in a five-column grid of thumbnails and store a
 * confirmed one as the default. Init collects the available colours into entries, attaches
 * thumbnails from three sheets, has RebuildItems lay them out as items and SetUpGrid prepare the
 * view. In a frame, Update passes input to the open dialog or to HandleInput, which changes just
 * the selection; ColorGridView::Step then notices that the selection differs from lastSelection
 * and starts the glides and the preview change. The view and shownEntries hold pointers into
 * entries, so that array has to stay in place while they are used.
 */
#include "code/scene/customize/customizecolorlist.h"

#include <algorithm>
#include <cstdio>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/unlockavail.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kListMoveSe = 150, kListDecideSe = 156, kListCancelSe = 143;
constexpr int32_t kListChooserKind = 9;
// Colours 0-41 are plain and 42-46 are the custom ones, as kColourCount is 47. Thumbnails,
// captions and the availability test all split at this number.
constexpr int32_t kFirstCustom = 42;
constexpr int32_t kThumbWidth = 96, kThumbHeight = 168;
constexpr int32_t kTweenFrames = 4;
constexpr uint32_t kListSquare = 1u << 0, kListTriangle = 1u << 1;

// Custom colours pass without a lookup; the availability table is asked for plain ones only.
bool ColourChoosable(int32_t chara, int32_t colour)
{
    return colour >= kFirstCustom || IsCharaColorAvailable(uint32_t(chara), uint32_t(colour));
}

// The first `count` entries hold colours in ascending order; null when the colour is not listed.
const ColorListEntry* FindColourEntry(const ColorListEntry* entries, int32_t count, int32_t colour)
{
    // A search is needed because Init packs the entries: if colour 3 is unavailable, colour 4 sits
    // at index 3, so a colour number can't serve as an index.
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].colour == colour) return &entries[i];
    return nullptr;
}

}  // namespace

bool ColorThumbnailCell(int32_t entry, int32_t& sheet, int32_t& x, int32_t& y)
{
    // The limit is three sheets of 15 cells, matching the three that Init loads. Entry 37, for
    // example, gives sheet 2 and cell 7, which is column 2 of row 1, so x is 192 and y is 168.
    if (entry < 0 || entry >= 45) return false;
    sheet = entry / 15;
    const int32_t cell = entry % 15;
    x = kThumbWidth * (cell % 5);
    y = kThumbHeight * (cell / 5);
    return true;
}

// ---- the grid -----------------------------------------------------------------------------------

void ColorGridView::Step()
{
    const int32_t selection = table->GetSelection();
    const CSelectEntry* item = table->GetSelected();
    // Work is done only on a change of selection. Comparing with lastSelection means that whoever
    // moves the selection, input or set-up, need not tell the view.
    if (selection != lastSelection && item != nullptr) {
        cursorTween.SetTargets(&cursorX, &cursorY);
        // The glide begins at the cursor's present position, so a new target never makes it jump.
        cursorTween.SetNow(cursorX, cursorY);
        cursorTween.Start(item->x, item->y, kTweenFrames);
        lastSelection = selection;
        preview.SetColor(item->value);
        const int32_t relX = item->x - scrollX, relY = item->y - scrollY;
        const bool insideX = relX >= window[0] && relX <= window[2];
        const bool insideY = relY >= window[1] && relY <= window[3];
        if (!insideX || !insideY) {
            // The scroll moves just far enough to bring the item to the window's nearest edge.
            // With scrollY 0, an item at y 510 lies past the lower limit 256, so the target is 0 +
            // 510 - 256 = 254.
            const int32_t clampedX = std::clamp(relX, window[0], window[2]);
            const int32_t clampedY = std::clamp(relY, window[1], window[3]);
            const int32_t targetX = item->x == table->GetMinX() ? 0 : scrollX + relX - clampedX;
            // The first row scrolls fully home. Going back from scrollY 254 to y 0, the edge rule
            // would give 254 - 254 - 48 = -48, above the start of the list.
            const int32_t targetY = item->y == table->GetMinY() ? 0 : scrollY + relY - clampedY;
            scrollTween.SetTargets(&scrollX, &scrollY);
            scrollTween.SetNow(scrollX, scrollY);
            scrollTween.Start(targetX, targetY, kTweenFrames);
        }
    }
    // Stepping after the retargeting lets a new glide advance in the same frame.
    cursorTween.Step();
    scrollTween.Step();
}

void ColorGridView::Draw(int32_t chara)
{
    if (DataLoaded()) {
        cursorAnimes.Render();
        pageAnimes.Render();
    }
    if (CPaniData_Anime* cursor = FindCustomizeAnime(cursorAnimes, "default_cursor"))
        cursor->SetPosition(cursorX + originX - scrollX + 48, cursorY + originY - scrollY + 80);
    const int32_t defaultColour = GetCharaDefaultColor(chara);
    for (int32_t i = 0; i < table->GetCount(); ++i) {
        const CSelectEntry* item = table->GetEntry(i);
        const ColorListEntry* entry = FindColourEntry(entries, CCustomizeMenuColor::kColourCount, item->value);
        if (entry == nullptr) continue;
        const int32_t px = originX + item->x - scrollX, py = originY + item->y - scrollY;
        // The frame strip holds three states side by side: 192 for the current default, 96 for a
        // choosable colour and 0 for the rest. The default is tested first, so it wins over
        // choosable.
        const int32_t frameX = item->value == defaultColour ? 192 : ColourChoosable(chara, entry->colour) ? 96 : 0;
        if (baseTexture != nullptr)
            DrawTextureRectClipped(baseTexture, px, py, kThumbWidth, kThumbHeight, frameX, 0, kThumbWidth, kThumbHeight, colour,
                                   layer, clip[0], clip[1], clip[2], clip[3]);
        if (item->value < kFirstCustom) {
            if (entry->thumbTexture != nullptr)
                DrawTextureRectClipped(entry->thumbTexture, px, py, kThumbWidth, kThumbHeight, entry->thumbX, entry->thumbY,
                                       kThumbWidth, kThumbHeight, colour, layer + 2, clip[0], clip[1], clip[2], clip[3]);
        } else if (baseTexture != nullptr) {
            // Custom colours take their picture from the base texture's row at y 170 instead of a
            // sheet: colour 44 uses x (44 - 42) * 96 = 192.
            DrawTextureRectClipped(baseTexture, px, py, kThumbWidth, kThumbHeight, (item->value - kFirstCustom) * kThumbWidth, 170,
                                   kThumbWidth, kThumbHeight, colour, layer + 2, clip[0], clip[1], clip[2], clip[3]);
        }
    }
    preview.Draw();
}

void ColorGridView::Release()
{
    if (baseTexture != nullptr) ReleaseTexture(baseTexture);
    // Clearing the pointer keeps a repeated Release from freeing the texture twice.
    baseTexture = nullptr;
    pageData.Free();
    cursorData.Free();
    cselData.Free();
    cursorAnimes.Finalize();
    pageAnimes.Finalize();
    ClearSpriteTextureCache();
    preview.Reset();
}

// ---- the page -----------------------------------------------------------------------------------

CCustomizeMenuColor::CCustomizeMenuColor() { grid.preview.Clear(); }

CCustomizeMenuColor::~CCustomizeMenuColor()
{
    ReleaseSheets();
    shownEntries.clear();
    grid.Release();
    items.Clear();
}

void CCustomizeMenuColor::ReleaseSheets()
{
    // The loop variable is a reference, so the null is written into the array itself. Init relies
    // on that when it loads a sheet only into a null slot.
    for (D3DTEX_ST*& sheet : thumbSheets) {
        if (sheet != nullptr) ReleaseTexture(sheet);
        sheet = nullptr;
    }
}

int32_t CCustomizeMenuColor::Init()
{
    const int32_t chara = DefaultColorChara();
    entryCount = 0;
    for (int32_t n = 0; n < kColourCount; ++n) {
        if (!IsCharaColorAvailable(uint32_t(chara), uint32_t(n))) continue;
        ColorListEntry& entry = entries[size_t(entryCount++)];
        entry.colour = entry.value = n;
        entry.name = CharaColorName(chara, n);
    }
    // The view needs its table and entries before SetUpGrid, which already runs Step on them.
    grid.table = &items;
    grid.entries = entries.data();
    ReleaseSheets();
    // Leaving is checked before each sheet, so a page being left stops loading early. Slots not
    // loaded stay null, and the loop below passes over their entries.
    for (int32_t s = 0; s < 3 && leaving.load(std::memory_order_acquire) == 0; ++s) {
        char path[96];
        std::snprintf(path, sizeof path, "grpdat/Customize/color_thum/color_thum_chr%03d_%02d", int(chara), int(s));
        if (thumbSheets[size_t(s)] == nullptr) thumbSheets[size_t(s)] = LoadTextureFile(path);
    }
    for (int32_t k = 0; k < entryCount; ++k) {
        int32_t sheet = 0, x = 0, y = 0;
        if (!ColorThumbnailCell(k, sheet, x, y) || thumbSheets[size_t(sheet)] == nullptr) continue;
        ColorListEntry& entry = entries[size_t(k)];
        entry.thumbTexture = thumbSheets[size_t(sheet)];
        entry.thumbX = x;
        entry.thumbY = y;
    }
    RebuildItems(false);
    SetUpGrid();
    // This store comes last: with release order, a thread that reads ready as 1 with acquire also
    // sees everything set up above.
    ready.store(1, std::memory_order_release);
    return 0;
}

void CCustomizeMenuColor::RebuildItems(bool owned)
{
    ownedOnly = owned ? 1 : 0;
    shownEntries.clear();
    const int32_t chara = DefaultColorChara();
    for (int32_t i = 0; i < entryCount; ++i)
        if (!owned || ColourChoosable(chara, entries[size_t(i)].colour)) shownEntries.push_back(&entries[size_t(i)]);
    items.Clear();
    items.Resize(int32_t(shownEntries.size()));
    // Item 7, for example, falls in column 2 of row 1, at x 224 and y 170. The item carries the
    // colour number, not the entry's index.
    for (size_t k = 0; k < shownEntries.size(); ++k)
        items.Add(24 + 100 * int32_t(k % 5), 170 * int32_t(k / 5), shownEntries[k]->colour);
    items.SelectFirstFlagged();
}

// With the filter on, items match shownEntries one to one; without it they match entries directly,
// since all are listed in order. A negative or too large index gives null, which the callers test
// for.
const ColorListEntry* CCustomizeMenuColor::EntryOfItem(int32_t item) const
{
    if (item < 0) return nullptr;
    if (ownedOnly != 0) return size_t(item) < shownEntries.size() ? shownEntries[size_t(item)] : nullptr;
    return item < entryCount ? &entries[size_t(item)] : nullptr;
}

void CCustomizeMenuColor::SetUpGrid()
{
    grid.active = 1;
    grid.cursorTween.active = 0;
    grid.scrollTween.active = 0;
    grid.scrollX = grid.scrollY = 0;
    grid.baseTexture = LoadTextureFile("grpdat/Customize/color_thum/color_thum_base00");
    grid.pageData.Load("./grpdat/Customize/customize00.pat");
    grid.cursorData.Load("./grpdat/System/cursor_ef00.pat");
    grid.cselData.Load("./grpdat/CSel/csel00.pat");
    AddColourPageBackdrops(grid.pageAnimes, &grid.pageData, "CustomizeMenu_Help_2", "cus_info_2line", "cus_listbg300");
    CPaniData_Anime* cursor = AddNamedAnime(grid.cursorAnimes, &grid.cursorData, "default_cursor", 0);
    AddNumberedFrames("color_cursor_ac_%03d", *cursor, 100, 4, 20);
    cursor->AddJump(0);
    cursor->SetPrio(120);
    grid.preview.Reset();
    grid.preview.SetCharacter(DefaultColorChara());
    const int32_t defaultColour = GetCharaDefaultColor(DefaultColorChara());
    // Must follow RebuildItems, which resets the selection. If the default colour is not listed,
    // that earlier selection stands.
    for (int32_t i = 0; i < items.GetCount(); ++i)
        if (items.GetEntry(i)->value == defaultColour) {
            items.SetSelection(i);
            break;
        }
    // The ten steps finish every glide, so the page opens already scrolled to the default colour.
    grid.lastSelection = -1;
    for (int32_t i = 0; i < 10; ++i) grid.Step();
}

int32_t CCustomizeMenuColor::HandleInput()
{
    // Input is ignored while the cursor glides, which limits movement to one cell per glide.
    if (grid.active == 0 || grid.cursorTween.active != 0) return -1;
    CPadState pad;
    pad.ReadAll();
    int32_t result = -1;
    if (pad.IsConfirm(1) && items.GetCount() > 0) {
        const ColorListEntry* entry = EntryOfItem(items.GetSelection());
        if (entry != nullptr && ColourChoosable(DefaultColorChara(), entry->colour))
            SetCharaDefaultColor(DefaultColorChara(), entry->value);
        CSoundEffect_Manager::PlaySystemSe(kListDecideSe);
    } else if (pad.IsCancelPressed()) {
        CSoundEffect_Manager::PlaySystemSe(kListCancelSe);
        result = kListChooserKind;
    } else {
        const int32_t move = CustomizeGridMove(pad);
        if (move != 0) {
            CSoundEffect_Manager::PlaySystemSe(kListMoveSe);
            items.MoveSelection(move);
            // A move ends the frame's input here, so the triangle and square tests below are
            // reached only when no move was made.
            return result;
        }
    }
    if (pad.Test(kListTriangle, 1)) {
        // RebuildItems records the mode in ownedOnly, so passing its opposite toggles the filter
        // on each press.
        RebuildItems(ownedOnly == 0);
        CSoundEffect_Manager::PlaySystemSe(kListMoveSe);
    } else if (pad.Test(kListSquare, 1)) {
        OpenCustomizeDialog(2, CustomizeTextOrEmpty(39), nullptr);
    }
    return result;
}

int32_t CCustomizeMenuColor::Update()
{
    int32_t result = -1;
    // While the dialog runs it takes the input and the page stays, but the grid below still steps,
    // so a glide under way can finish.
    if (CustomizeDialogRunning()) CustomizeMessageDlg().Update();
    else result = HandleInput();
    if (grid.active != 0) grid.Step();
    if (!IsScreenFading() && grid.DataLoaded()) {
        grid.cursorAnimes.Update();
        grid.pageAnimes.Update();
    }
    grid.preview.StepFade();
    return result;
}

void CCustomizeMenuColor::Draw(uint32_t colour, int32_t layer)
{
    DrawPointsText(1208, 47, GetWalletPoints(), colour, layer + 51);
    grid.clip = {0, 72, 1280, 608};
    if (grid.active == 0) return;
    grid.Draw(DefaultColorChara());
    const CSelectEntry* item = items.GetSelected();
    const ColorListEntry* entry = EntryOfItem(items.GetSelection());
    if (item != nullptr && entry != nullptr) {
        char line[160];
        // Custom colours are numbered from 1, so 42 shows as 1 and 46 as 5. Plain ones show their
        // number plus one in three digits, so colour 0 reads 001.
        if (item->value >= kFirstCustom) std::snprintf(line, sizeof line, "%s %d", CustomizeTextOrEmpty(99), int(item->value - 41));
        else std::snprintf(line, sizeof line, "%03d %s", int(item->value + 1), entry->name);
        DrawFontText(190, 624, line, GetKeyGuideButtonSheet(), colour, layer + 4, 0, 100, 100, -1);
        const bool isDefault = entry->value == GetCharaDefaultColor(DefaultColorChara());
        DrawFontText(190, 648, CustomizeTextOrEmpty(isDefault ? 51 : 50), GetKeyGuideButtonSheet(), isDefault ? colour : 0xFFFFE800u, layer + 4, 0,
                     100, 100, -1);
    }
    char guide[320];
    // The button marks go in as arguments, not in the format string, where snprintf would read
    // their percent signs as conversions.
    std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s %s%s %s%s", "%DPAD_ON%", CustomizeTextOrEmpty(53), "%OK%", CustomizeTextOrEmpty(56), "%CANCEL%",
                  CustomizeTextOrEmpty(55), "%SQUARE%", CustomizeTextOrEmpty(59), "%TRIANGLE%", CustomizeTextOrEmpty(58));
    DrawKeyGuideBar(640, 688, 2, guide, colour, layer + 4, 0);
    DrawScrollBar(680, 110, grid.scrollY, 584, items.GetMaxY() - items.GetMinY() + 224, 464, 255, 1, layer + 14);
    if (CustomizeDialogRunning()) {
        CSceneMessageDlg& dialog = CustomizeMessageDlg();
        // The dialog object is reached through a shared accessor, so its layers are set again on
        // each draw, well beyond the page's highest, layer + 51.
        dialog.layer = dialog.secondLayer = layer + 124;
        dialog.Draw();
    }
}
