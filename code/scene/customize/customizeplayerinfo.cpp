/*
 * Lets the player pick which entry one of the card's three info lines shows, or empty the title
 * after a question. Init builds the list of table indexes, the two cards and the animations, then
 * marks the page ready. Update hands the frame to the open dialog or to HandleInput and returns -1
 * or the page to go to. HandleInput and Draw share entries, scrollTop and cursorRow; the sum of
 * the last two is the highlighted position in entries. A choice is written to both the player
 * record and the system save data.
 */
#include "code/scene/customize/customizeplayerinfo.h"

#include <cstdio>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/customize/customizecardmenus.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene/customize/customizetitle.h"
#include "code/scene_sub/playercard/infoitems.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kInfoMoveSe = 150, kInfoDecideSe = 156, kInfoCancelSe = 143;
constexpr int32_t kInfoMenuKind = 6;
// ClampCustomizeListCursor is not passed this number but works with the same 13-row window (20
// entries end at scrollTop 7), so the two must agree.
constexpr int32_t kInfoRows = 13;
constexpr uint32_t kInfoTriangle = 1u << 1, kInfoSquare = 1u << 0, kInfoStart = 1u << 8;

int32_t EditedLine()
{
    const int32_t line = CardInfoMenuCursor();
    return line >= 0 && line < 3 ? line : 0;
}

}  // namespace

void ClearCustomizeTitle() { StoreCustomizeTitle("", nullptr, 0); }

CCustomizeMenuPlayerInfo::CCustomizeMenuPlayerInfo()
{
    SetCustomizeListKeyRepeat();
}

CCustomizeMenuPlayerInfo::~CCustomizeMenuPlayerInfo()
{
    ResetKeyRepeatDefaults();
    // The animation managers go before the data, since pageAnimes was filled from a pointer to
    // pageData.
    pageAnimes.Finalize();
    cursorAnimes.Finalize();
    pageData.Free();
    cursorData.Free();
    previewCard.ReleasePartTextures(false);
    currentCard.ReleasePartTextures(false);
}

void CCustomizeMenuPlayerInfo::RebuildList()
{
    entries.clear();
    // A null item ends the walk, while an item without a list text is just passed over. A list row
    // can therefore differ from its table index: with no text on item 2, row 2 holds index 3.
    for (uint32_t n = 0; const PlayerInfoItem* item = GetPlayerInfoItem(n); ++n)
        if (item->listText != nullptr) entries.push_back(n);
}

void CCustomizeMenuPlayerInfo::BuildAnimations()
{
    pageData.Load("./grpdat/Customize/customize00.pat");
    constexpr CustomizePagePiece kPieces[] = {
        {"Customize_BG", "cus_bg000", 0, 1, 0, false, true},
        {"CustomizeMenu_IP", "cus_ip000", 0, 1, 1, false, true},
        {"CustomizeMenu_Header", "cus_listbg200", 0, 1, 1, false, true},
        {"CustomizeMenu_BoardSitaji", "cus_preview_001", 0, 1, 1, false, true},
        {"Cursor_Title", "cursor_title%03d", 0, 4, 20, true, true},
        {"CustomizeText_Cursor", "cus_pinfo_%03d", 0, 4, 15, true, true},
    };
    AddCustomizePagePieces(pageAnimes, &pageData, kPieces, 11);
    LoadCustomizeRowCursors(cursorData, cursorAnimes, kInfoRows, 40, 28);
}

int32_t CCustomizeMenuPlayerInfo::Init()
{
    RebuildList();
    SetupCustomizeCardPair(previewCard, currentCard);
    BuildAnimations();
    // Must stay the last step: the release store lets a thread that reads 1 with acquire order
    // also see the list, cards and animations built above.
    ready.store(1, std::memory_order_release);
    return 0;
}

bool CCustomizeMenuPlayerInfo::StoreChoice(int32_t index)
{
    const int32_t line = EditedLine();
    // Entry 0 skips the duplicate check. A refusal returns before anything is written, so the
    // record, the save and the changed flag stay as they were.
    if (index != 0)
        for (int32_t other = 0; other < 3; ++other)
            if (other != line && GetInfoLineChoice(other) == index) return false;
    // Both stores take a single byte, so an index has to fit in 0-255.
    GetLocalPlayerResult().SetInfoLineKind(line, uint8_t(index));
    GetSystemSaveData().SetSettingByte(line, uint8_t(index));
    // The parameters belonged to the line's previous entry; the new one starts from zeros.
    for (int32_t& param : GetLocalPlayerResult().infoLineParams[line]) param = 0;
    RecordChangedFlag() = 1;
    return true;
}

// At most one outcome per frame, in the order move, confirm, cancel, START: a confirm in the same
// frame as a move is ignored.
int32_t CCustomizeMenuPlayerInfo::HandleInput()
{
    CPadState pad;
    pad.ReadAll();
    bool moved = false;
    if (pad.Test(kInfoTriangle, 1)) {
        RebuildList();
        cursorRow = scrollTop = 0;
        moved = true;
    }
    const int32_t n = int32_t(entries.size());
    if (n > 0) {
        const int32_t step = CustomizeListMove(pad);
        if (step != 0) {
            cursorRow += step;
            // The clamp stands left of || so that it runs even after Triangle has set moved. It
            // returns false when a held key stops at the end of a long list, which keeps the move
            // sound silent.
            moved = ClampCustomizeListCursor(n, cursorRow, scrollTop, heldUp != 0, heldDown != 0) || moved;
        }
        // Read after the clamp, so the clamp sees the previous frame's keys; read earlier, a fresh
        // press would count as held and a long list would not wrap. It also runs without a step,
        // to notice a release.
        ReadCustomizeListHeld(pad, heldUp, heldDown);
    }
    int32_t result = -1;
    if (moved) {
        CSoundEffect_Manager::PlaySystemSe(kInfoMoveSe);
    } else if (pad.IsConfirm(1)) {
        if (n > 0) {
            // The list holds every entry in table order, so the row is the entry index.
            const int32_t index = int32_t(entries[size_t(scrollTop + cursorRow)]);
            if (StoreChoice(index)) {
                CSoundEffect_Manager::PlaySystemSe(kInfoDecideSe);
                result = kInfoMenuKind;
            } else {
                CSoundEffect_Manager::PlaySystemSe(kInfoCancelSe);
            }
        }
    } else if (pad.IsCancelPressed()) {
        CSoundEffect_Manager::PlaySystemSe(kInfoCancelSe);
        result = kInfoMenuKind;
    } else if (pad.Test(kInfoStart, 1) && !pad.Test(kInfoSquare, 1)) {
        char question[512];
        std::snprintf(question, sizeof question, "%s%s%s", CustomizeTextOrEmpty(45), CustomizeTextOrEmpty(11), CustomizeTextOrEmpty(46));
        // The answer is not known here; Update picks it up once the dialog has closed.
        OpenCustomizeDialog(1, question, CustomizeTextOrEmpty(9));
    }
    ++frameCount;
    return result;
}

int32_t CCustomizeMenuPlayerInfo::Update()
{
    int32_t result = -1;
    CSceneMessageDlg& dialog = CustomizeMessageDlg();
    // While the dialog runs HandleInput is skipped, so its keys cannot move the list, and
    // frameCount stands still.
    if (CustomizeDialogRunning()) {
        dialog.Update();
        // Any other answer leaves result at -1 and the page open.
        if (dialog.state == 0 && dialog.result == 2) {
            ClearCustomizeTitle();
            result = kCustomizeTop;
        }
    } else {
        result = HandleInput();
    }
    pageAnimes.Update();
    cursorAnimes.Update();
    // cursorRow counts from the top visible row, not from the list's start: row 12 gives y 644
    // whatever scrollTop is.
    if (CPaniData_Anime* cursor = FindCustomizeAnime(cursorAnimes, "LEFT_CURSOR")) cursor->SetPosition(64, 164 + 40 * cursorRow);
    return result;
}

void CCustomizeMenuPlayerInfo::Draw(uint32_t colour, int32_t layer)
{
    const int32_t line = EditedLine();
    const int32_t n = int32_t(entries.size());
    // The preview shows the highlighted entry on the edited line for this draw only.
    CSystemSaveData& save = GetSystemSaveData();
    const uint8_t stored = save.GetSettingByte(line);
    // With an empty list the stored value is written back unchanged, and entries is not indexed.
    save.SetSettingByte(line, uint8_t(n > 0 ? entries[size_t(scrollTop + cursorRow)] : stored));
    RecordChangedFlag() = 1;
    previewCard.x = currentCard.x = 744;
    previewCard.y = 144;
    currentCard.y = 414;
    previewCard.priority = currentCard.priority = 18;
    previewCard.alpha = currentCard.alpha = 255;
    previewCard.Draw();
    // Has to stand between the two card draws: the override covers the preview card, and the
    // current card is drawn with the stored choice.
    save.SetSettingByte(line, stored);
    currentCard.Draw();
    if (CPaniData_Anime* marker = FindCustomizeAnime(pageAnimes, "CustomizeText_Cursor")) {
        marker->SetPosition(950, 240 + 22 * line);
        marker->SetPrio(19);
    }
    if (D3DTEX_ST* navi = CustomizeNaviTexture(); navi != nullptr)
        DrawCustomizeWindow(navi, colour, 0, 134, 1280, 686, layer);
    pageAnimes.Render();
    cursorAnimes.Render();
    DrawPointsText(1208, 47, GetWalletPoints(), colour, 30);
    if (D3DTEX_ST* navi = CustomizeNaviTexture(); navi != nullptr) {
        DrawTextureRect(nullptr, navi, 772, 116, 160, 64, 512, 880, 160, 64, colour, 0, 31, true);
        DrawTextureRect(nullptr, navi, 932, 116, 320, 64, 672, 880, 320, 64, colour, 0, 31, true);
        DrawTextureRect(nullptr, navi, 1252, 116, 160, 64, 864, 880, 160, 64, colour, 0, 31, true);
    }
    if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot()); font != nullptr && font->loaded()) {
        // The font is shared, so its scales are put back after the list texts.
        const int32_t scaleA = font->scaleA, scaleC = font->scaleC;
        font->scaleA = font->scaleC = 100;
        if (n == 0) {
            const char* empty = CustomizeTextOrEmpty(14);
            font->DrawText(static_cast<CDrawList*>(nullptr), 349 - int32_t(font->GetTextWidth(empty)) / 2, 334, empty, colour, 32);
        }
        // Both bounds are needed: 20 entries at scrollTop 7 fill 13 rows, 5 entries stop after row
        // 4.
        for (int32_t k = 0; k < kInfoRows && scrollTop + k < n; ++k) {
            const PlayerInfoItem* item = GetPlayerInfoItem(entries[size_t(scrollTop + k)]);
            if (item != nullptr && item->listText != nullptr)
                font->DrawText(static_cast<CDrawList*>(nullptr), 88, 154 + 40 * k, item->listText, colour, 32);
        }
        font->scaleA = scaleA;
        font->scaleC = scaleC;
    }
    // The row boards are updated just when the list length changes.
    if (n != shownBoards) {
        shownBoards = n;
        ShowCustomizeRowBoards(cursorAnimes, kInfoRows, n);
    }
    if (n > kInfoRows) DrawScrollBar(682, 156, scrollTop, kInfoRows, n, 490, 255, frameCount, 33);
    CSceneMessageDlg& dialog = CustomizeMessageDlg();
    if (CustomizeDialogRunning()) {
        dialog.layer = dialog.secondLayer = 36;
        dialog.Draw();
        return;
    }
    char guide[384];
    // The key tokens are passed as arguments because their percent signs would be read as
    // conversions inside the format string.
    std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", "%DPAD_V%", CustomizeTextOrEmpty(53), "%OK%", CustomizeTextOrEmpty(54), "%CANCEL%", CustomizeTextOrEmpty(55));
    DrawKeyGuideBar(640, 688, 2, guide, colour, 36, frameCount);
}
