/*
 * Builds and draws the screen pieces the customise pages have in common, and turns pad input into
 * list and grid moves. The builders fill an animation manager with named pieces at setup; later
 * calls find those pieces by name to move, show or hide them. List navigation runs in a fixed
 * order: CustomizeListMove gives a step, the page adds it to its row, ClampCustomizeListCursor
 * brings row and scroll position back into range using the previous held flags, and
 * ReadCustomizeListHeld then records the flags for the next call.
 */
#include "code/scene/customize/customizemenuparts.h"

#include <cstdio>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/panimanager/pani_frame.h"
#include "code/scene/customize/customizepage.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/selecttable.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

// A one-picture animation that keeps its frame.
void AddCustomizeStill(CPaniData_AnimeManager& manager, CPaniData* data, const char* name, const char* pattern,
                       int32_t first, int32_t duration, int32_t layer)
{
    CPaniData_Anime* a = AddNamedAnime(manager, data, name, 0);
    AddNumberedFrames(pattern, *a, first, 1, duration);
    a->AddEnd(true);
    a->SetPosition(640, 360);
    a->SetPrio(layer);
    a->SetView(1);
}

// The percentage that makes font 0's lines 18 pixels high.
int32_t GuideScalePercent()
{
    // The division truncates: a line height of 24 gives 1800 / 24 = 75, one of 32 gives 56. A
    // missing font or a height of zero falls back to 100, which also avoids dividing by zero.
    const CBMFont* font0 = GetBMFont(0);
    return font0 != nullptr && font0->lineHeight > 0 ? 18 * 100 / font0->lineHeight : 100;
}

}  // namespace

void AddCustomizeBackdrops(CPaniData_AnimeManager& manager, CPaniData* data, int32_t headerFirst, int32_t previewLayer)
{
    AddCustomizeStill(manager, data, "CustomizeMenu_Bg", "cus_bg%03d", 0, 0, 11);
    AddCustomizeStill(manager, data, "CustomizeMenu_Help", "cus_info_4line%03d", 0, 1, 15);
    AddCustomizeStill(manager, data, "CustomizeMenu_IP", "cus_ip%03d", 0, 1, 16);
    AddCustomizeStill(manager, data, "CustomizeMenu_BoardSitaji", "cus_preview_%03d", 0, 1, previewLayer);
    AddCustomizeStill(manager, data, "CustomizeMenu_Header", "cus_listbg%03d", headerFirst, 1, 19);
}

void DrawCustomizeGuideAndWallet(uint32_t colour, int32_t scrollCounter)
{
    char guide[256];
    // The button tags go in as arguments because their own percent signs would be read as
    // conversions if they stood in the format string.
    std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", "%DPAD_V%", CustomizeTextOrEmpty(53), "%OK%", CustomizeTextOrEmpty(54),
                  "%CANCEL%", CustomizeTextOrEmpty(55));
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    const int32_t savedX = font != nullptr ? font->scaleA : 100, savedY = font != nullptr ? font->scaleC : 100;
    // The scale lives in the font object itself, so it is changed for this one bar and then put
    // back; otherwise later text in this font would change size.
    if (font != nullptr) font->scaleA = font->scaleC = GuideScalePercent();
    DrawKeyGuideBar(640, 688, 2, guide, colour, 17, scrollCounter);
    if (font != nullptr) {
        font->scaleA = savedX;
        font->scaleC = savedY;
    }
    DrawPointsText(1208, 47, GetWalletPoints(), colour, 20);
}

void DrawCustomizeWindow(D3DTEX_ST* texture, uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t layer)
{
    struct Piece {
        int32_t x, y, width, height, srcX, srcY, srcWidth, srcHeight;
    };
    // The title's stretched strip spans the full width first and its fixed 960-pixel right end is
    // drawn over it. The foot keeps its 960-pixel left end and stretches the rest, so the window
    // must be at least 960 wide: from 100 to 1180 the last piece starts at 1060 and is 120 wide.
    const Piece pieces[] = {
        {left, top - 96, right - left, 96, 0, 544, 32, 96},
        {right - 960, top - 96, 960, 96, 64, 544, 960, 96},
        {left, top, right - left, bottom - top, 0, 640, 1024, 32},
        {left, bottom, 960, 64, 0, 672, 960, 64},
        {left + 960, bottom, right - left - 960, 64, 992, 672, 32, 64},
    };
    for (const Piece& p : pieces)
        DrawTextureRect(nullptr, texture, p.x, p.y, p.width, p.height, p.srcX, p.srcY, p.srcWidth, p.srcHeight, colour, 0, layer, true);
}

void DrawCustomizeHelpLine(const char* text, bool scaled)
{
    if (text == nullptr) return;
    const int32_t scale = scaled ? GuideScalePercent() : 100;
    DrawFontText(190, 580, text, GetKeyGuideButtonSheet(), 0xFFFFFFFFu, 16, 0, scale, scale, 0);
}

CPaniData_Anime* FindCustomizeAnime(CPaniData_AnimeManager& manager, const char* name)
{
    const int32_t i = manager.FindAnimeIndex(name);
    return i >= 0 && size_t(i) < manager.animes.size() ? manager.animes[size_t(i)].get() : nullptr;
}

// `top + row` is the absolute list position, and scrolling preserves it: in a list of 30 with top
// 20, row 3 moved by -12 becomes row -9, which turns into top 11 and row 0, still entry 11.
bool ClampCustomizeListCursor(int32_t length, int32_t& row, int32_t& top, bool heldUp, bool heldDown)
{
    constexpr int32_t kRows = 13;
    if (length == 0) {
        row = top = 0;
    } else if (length < kRows) {
        top = 0;
        if (row < 0) row = length - 1;
        else if (row >= length) row = 0;
    } else if (row < 0) {
        if (top + row >= 0) {
            top += row;
            row = 0;
        } else if (!heldUp && top == 0 && (row == -1 || row == -12)) {
            // Wrapping needs the cursor on the very first entry: -1 and -12 are what row 0 becomes
            // after a single or a page step. From row 7 a page step gives -5, which stops at the
            // first entry instead.
            top = length - kRows;
            row = kRows - 1;
        } else {
            top = row = 0;
            return !heldUp;
        }
    } else if (row > kRows - 1) {
        if (top + row < length) {
            top += row - (kRows - 1);
            row = kRows - 1;
        } else if (!heldDown && top == length - kRows && (row == 13 || row == 24)) {
            // 13 and 24 are row 12 after +1 or +12, so the cursor must already be on the last
            // entry to wrap to the first.
            top = row = 0;
        } else {
            top = length - kRows;
            row = kRows - 1;
            return !heldDown;
        }
    }
    return true;
}

void ReadCustomizeListHeld(const CPadState& pad, uint8_t& up, uint8_t& down)
{
    const uint8_t direction = DirectionByte(pad.Direction(), 0);
    up = (direction == 8 || direction == 4 || pad.Test(1u << 5, 0)) ? 1 : 0;
    down = (direction == 2 || direction == 6 || pad.Test(1u << 4, 0)) ? 1 : 0;
}

int32_t CustomizeGridMove(const CPadState& pad)
{
    switch (DirectionByte(pad.Direction(), 1)) {
    case 8: return CSelectTable::kUp;
    case 2: return CSelectTable::kDown;
    case 4: return CSelectTable::kLeft;
    case 6: return CSelectTable::kRight;
    default: return 0;
    }
}

int32_t CustomizeListMove(const CPadState& pad)
{
    switch (DirectionByte(pad.Direction(), 1)) {
    case 8: return -1;
    case 2: return 1;
    case 4: return -12;
    case 6: return 12;
    default: return 0;
    }
}

void ShowCustomizeRowBoards(CPaniData_AnimeManager& manager, int32_t rows, int32_t filled)
{
    for (int32_t i = 0; i < rows; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "Back_Board_%d", int(i));
        if (CPaniData_Anime* board = FindCustomizeAnime(manager, name)) board->SetView(i < filled ? 1 : 0);
    }
}

void AddCustomizePagePieces(CPaniData_AnimeManager& manager, CPaniData* data, std::span<const CustomizePagePiece> pieces,
                            int32_t firstPrio)
{
    int32_t prio = firstPrio;
    for (const CustomizePagePiece& p : pieces) {
        CPaniData_Anime* a = AddNamedAnime(manager, data, p.name, p.shown ? 1 : 0);
        AddNumberedFrames(p.frame, *a, p.first, p.count, p.duration);
        if (p.loops) a->AddJump(0);
        else a->AddEnd(true);
        a->SetPosition(640, 360);
        // The priority rises for hidden pieces too, so a piece's layer depends only on its place
        // in the list: starting from 11, the fourth gets 14.
        a->SetPrio(prio++);
        a->SetView(p.shown ? 1 : 0);
    }
}

void SetCustomizeListKeyRepeat()
{
    SetKeyRepeat(0, 20, 1);
    SetKeyRepeat(1, 60, 4);
    SetKeyRepeat(2, 0, 2);
}

void LoadCustomizeRowCursors(CPaniData& data, CPaniData_AnimeManager& manager, int32_t rows, int32_t rowStep,
                             int32_t boardPrio)
{
    data.Load("./grpdat/System/cursor_ef00.pat");
    for (int32_t i = 0; i < rows; ++i) {
        char name[24];
        // ShowCustomizeRowBoards looks the boards up by this same name pattern, so the two must
        // change together.
        std::snprintf(name, sizeof name, "Back_Board_%d", int(i));
        CPaniData_Anime* board = AddNamedAnime(manager, &data, name, 1);
        AddNumberedFrames("Rcursor592_na_%03d", *board, 0, 1, 1);
        board->AddEnd(true);
        board->SetPosition(64, 164 + rowStep * i);
        board->SetPrio(boardPrio);
    }
    CPaniData_Anime* cursor = AddNamedAnime(manager, &data, "LEFT_CURSOR", 1);
    AddNumberedFrames("Rcursor592_ac_%03d", *cursor, 100, 4, 45);
    cursor->SetPosition(64, 164);
    cursor->SetPrio(boardPrio + 1);
}

void SetCustomizeNowLoadingNumber()
{
    GetNowLoading().animationLayer = 1000;
}
