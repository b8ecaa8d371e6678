/*
 * Moves a cursor over a grid of character icons, previews the chosen character in its default
 * colour and tells the caller which page comes next. Init copies the selection order into
 * charaList, loads the pattern data and builds the animes; Update then reads the pad once a frame
 * and Draw shows the result. The cursor and the chosen character live in shared state outside the
 * page, so they outlast it. ColorPageReturnFlag is shared too: confirming sets it, cancelling
 * clears it, and an Init that finds it set skips the intro and the input delay.
 */
#include "code/scene/customize/customizedefaultcolor.h"

#include <algorithm>
#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/unlockavail.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/spritetexcache.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kChooserMoveSe = 150, kChooserDecideSe = 156, kChooserCancelSe = 143;
constexpr int32_t kChooserColorListKind = 10;
constexpr int32_t kChooserInputFrame = 60;

}  // namespace

CCustomizeMenuDefaultColorCSel::CCustomizeMenuDefaultColorCSel() { preview.Clear(); }

// The animes were built on pointers to the pattern data, so they are finalized before that data is
// freed.
CCustomizeMenuDefaultColorCSel::~CCustomizeMenuDefaultColorCSel()
{
    cursorAnimes.Finalize();
    pageAnimes.Finalize();
    iconAnimes.Finalize();
    pageData.Free();
    cursorData.Free();
    iconData.Free();
    ClearSpriteTextureCache();
    preview.Reset();
    iconList.clear();
}

bool CCustomizeMenuDefaultColorCSel::AllDataLoaded() const { return PatternDataLoaded({&pageData, &cursorData, &iconData}); }

// The bounds come first, as column 10 of row 0 would otherwise count as index 10, the first cell
// of row 1. With 28 characters (2, 7) is index 27 and listed, while (2, 8) is index 28 and not.
bool CCustomizeMenuDefaultColorCSel::IsListed(int32_t row, int32_t column) const
{
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return false;
    return kColumns * row + column < listCount;
}

bool CCustomizeMenuDefaultColorCSel::IsUsable(int32_t row, int32_t column) const
{
    if (!IsListed(row, column)) return false;
    const int32_t chara = charaList[size_t(kColumns * row + column)].chara;
    return chara >= 0 && chara < kMaxCharas;
}

int32_t CCustomizeMenuDefaultColorCSel::Init()
{
    // The grid has a cell for 28 characters; a longer selection-order list is cut there.
    listCount = std::min(GetCharaOrderCount(), kMaxCharas);
    for (int32_t i = 0; i < listCount; ++i) {
        CharaListEntry& entry = charaList[size_t(i)];
        entry.position = i;
        entry.chara = GetCharaAtOrderPos(i);
        // A negative character would turn into a huge unsigned index, so the name of character 0
        // stands in. The entry keeps its negative number, which makes IsUsable refuse the cell.
        entry.name = GetCharaDisplayName(uint32_t(std::max(entry.chara, 0)));
        entry.defaultColor = GetCharaDefaultColor(entry.chara);
    }
    pageData.Free();
    cursorData.Free();
    iconData.Free();
    pageData.Load("./grpdat/Customize/customize00.pat");
    cursorData.Load("./grpdat/System/cursor_ef00.pat");
    iconData.Load("./grpdat/CSel/csel00.pat");
    SELECT_ICON_LIST icons;
    icons.Load("./grpdat/Customize/CharaSelAnim.ini");
    iconList = icons.Entries();
    const bool skipIntro = ColorPageReturnFlag() != 0;
    BuildCharaIconAnimes(iconAnimes, &iconData, iconList, skipIntro);
    // Update counts up before it compares, so its first call already accepts input.
    if (skipIntro) frameCount = kChooserInputFrame;
    AddColourPageBackdrops(pageAnimes, &pageData, "CustomizeMenu_Help_4", "cus_info_4line", "cus_listbg300");
    AddCharaGridCursor(cursorAnimes, &cursorData, 124);
    preview.Reset();
    preview.SetCharacter(DefaultColorChara());
    preview.SetColor(GetCharaDefaultColor(DefaultColorChara()));
    // Raised last and with release order: a thread that reads it with acquire order and sees 1
    // also sees all that Init wrote.
    ready.store(1, std::memory_order_release);
    return 0;
}

// Writes straight into the shared cursor and checks only that a cell is listed; StepCursor checks
// the character and undoes a bad move. With 28 characters, down from (1, 9) meets the unlisted (2,
// 9) and lands on row 0, and left from (2, 0) starts at column 9 and walks back to 7.
bool CCustomizeMenuDefaultColorCSel::MoveCursor(uint8_t direction)
{
    DefaultColorCursorState& cursor = DefaultColorCursor();
    switch (direction) {
    case 2:
        cursor.row = (cursor.row + 1) % kRows;
        if (!IsListed(cursor.row, cursor.column)) cursor.row = 0;
        return true;
    case 8:
        cursor.row = cursor.row == 0 ? kRows - 1 : cursor.row - 1;
        for (int32_t k = 0; k < 3 && !IsListed(cursor.row, cursor.column) && cursor.row > 0; ++k) --cursor.row;
        return true;
    case 6:
        cursor.column = (cursor.column + 1) % kColumns;
        if (!IsListed(cursor.row, cursor.column)) cursor.column = 0;
        return true;
    case 4:
        cursor.column = cursor.column == 0 ? kColumns - 1 : cursor.column - 1;
        for (int32_t k = 0; k < kColumns && !IsListed(cursor.row, cursor.column) && cursor.column > 0; ++k) --cursor.column;
        return true;
    default:
        return false;
    }
}

bool CCustomizeMenuDefaultColorCSel::StepCursor(uint8_t direction)
{
    DefaultColorCursorState& cursor = DefaultColorCursor();
    // A copy, not a reference, since MoveCursor changes the shared cursor and a refused move must
    // restore it.
    const DefaultColorCursorState before = cursor;
    bool moved = MoveCursor(direction);
    // This also runs for direction 0, where nothing moves but the chosen character is set again
    // from the cell under the cursor.
    if (IsUsable(cursor.row, cursor.column)) {
        DefaultColorChara() = charaList[size_t(kColumns * cursor.row + cursor.column)].chara;
    } else {
        cursor = before;
        moved = false;
    }
    return moved;
}

int32_t CCustomizeMenuDefaultColorCSel::Update()
{
    CPadState pad;
    pad.ReadAll();
    ++frameCount;
    // Until frame 60 the direction is forced to 0, so the cursor rests while the intro plays.
    const bool moved = StepCursor(frameCount >= kChooserInputFrame ? DirectionByte(pad.Direction(), 1) : uint8_t(0));
    int32_t result = -1;
    if (moved) {
        CSoundEffect_Manager::PlaySystemSe(kChooserMoveSe);
        preview.RequestCharacter(DefaultColorChara());
        preview.SetColor(GetCharaDefaultColor(DefaultColorChara()));
    } else if (frameCount >= kChooserInputFrame) {
        if (pad.IsConfirm(1)) {
            const int32_t chara = DefaultColorChara();
            // A character failing either test can still be looked at on the grid, but confirming
            // it only plays the cancel sound and the page stays.
            if (IsCharaInUse(chara) && IsCharaIndexAvailable(uint32_t(chara))) {
                CSoundEffect_Manager::PlaySystemSe(kChooserDecideSe);
                ColorPageReturnFlag() = 1;
                result = kChooserColorListKind;
            } else {
                CSoundEffect_Manager::PlaySystemSe(kChooserCancelSe);
            }
        } else if (pad.IsCancelPressed()) {
            CSoundEffect_Manager::PlaySystemSe(kChooserCancelSe);
            ColorPageReturnFlag() = 0;
            result = kCustomizeTop;
        }
    }
    preview.StepFade();
    if (AllDataLoaded()) {
        cursorAnimes.Update();
        pageAnimes.Update();
        iconAnimes.Update();
    }
    return result;
}

void CCustomizeMenuDefaultColorCSel::Draw(uint32_t colour, int32_t layer)
{
    if (AllDataLoaded()) {
        const DefaultColorCursorState& cursor = DefaultColorCursor();
        // Cells are 52 apart across and 138 down: column 7 of row 2 puts the cursor at 492, 472.
        PlaceCharaGridCursor(FindCustomizeAnime(cursorAnimes, "charasel_cursor"), 52 * cursor.column + 128, 138 * cursor.row + 196, frameCount);
        cursorAnimes.Render();
        pageAnimes.Render();
        iconAnimes.Render();
    }
    preview.Draw();
    char guide[256];
    // The button marks are passed as arguments because their percent signs would be read as
    // conversions inside the format string.
    std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", "%DPAD_V%", CustomizeTextOrEmpty(53), "%OK%", CustomizeTextOrEmpty(54), "%CANCEL%",
                  CustomizeTextOrEmpty(55));
    DrawKeyGuideBar(640, 688, 2, guide, colour, layer, frameCount);
    DrawPointsText(1208, 47, GetWalletPoints(), colour, 100);
    DrawFontText(190, 584, CustomizeTextOrEmpty(98), GetKeyGuideButtonSheet(), colour, 100, 0, 100, 100, -1);
    SetCustomizeNowLoadingNumber();
}
