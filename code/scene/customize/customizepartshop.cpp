/*
 * Runs the shop for one layer of the player card: a filtered list of parts that are put on when
 * owned and bought when not, singly or all at once. The four page classes at the end differ only
 * in the Design they hand to the shared base. Init reads the owned parts into flags and builds the
 * list; Update then gives each frame either to the open message window or to HandleInput. A
 * purchase starts in HandleInput, waits as pendingItem or buyAllTotal while the window is open,
 * and is carried out when Update sees it close with YES. Bought ids are appended to the save data,
 * and CatchUpOwned turns them into flags.
 */
#include "code/scene/customize/customizepartshop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "code/padinput/padstate.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene_sub/keyicons.h"
#include "code/scene_sub/playercard/customizeitems.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kShopMoveSe = 150, kShopDecideSe = 156, kShopCancelSe = 143;
constexpr int32_t kShopPlateMenuKind = 1;
constexpr int32_t kShopRowStep = 40;
constexpr uint32_t kSquare = 1u << 0, kTriangle = 1u << 1, kR1 = 1u << 4, kL1 = 1u << 5;

// One entry per card layer, kept outside the page objects, so the held state outlasts the page
// that wrote it.
CCustomizeMenuPartShop::HeldKeys g_shopHeldKeys[4];

bool ShopIdInRange(int32_t id) { return id >= 0 && id < kShopOwnedIds; }

}  // namespace

void SetCardPart(PlayerBoardLayer layer, uint32_t id)
{
    CPlayerResult& record = GetLocalPlayerResult();
    const uint32_t slot = uint32_t(layer);
    // Putting on the part already worn writes nothing and leaves the record's changed flag alone.
    if (uint32_t(record.GetProfileSlot(slot)) == id) return;
    record.SetProfileSlot(slot, int32_t(id));
    RecordChangedFlag() = 1;
}

uint32_t OwnedPartCount(PlayerBoardLayer layer)
{
    return std::min(GetSystemSaveData().GetListCount(int(layer)), kOwnedPartCapacity);
}

uint32_t OwnedPartId(PlayerBoardLayer layer, uint32_t n) { return GetSystemSaveData().GetListEntry(int(layer), n); }

CCustomizeMenuPartShop::HeldKeys& CCustomizeMenuPartShop::HeldKeysOf(PlayerBoardLayer layer)
{
    return g_shopHeldKeys[int32_t(layer) & 3];
}

CCustomizeMenuPartShop::CCustomizeMenuPartShop(const Design& design)
    : kindCount(CustomizeItemKindCount(design.layer)), design_(design)
{
}

CCustomizeMenuPartShop::~CCustomizeMenuPartShop()
{
    if (thumbSheet != nullptr) ReleaseTexture(thumbSheet);
    thumbSheet = nullptr;
    // The animations were built on pageData and cursorData, so they are finalised before that data
    // is freed.
    pageAnimes.Finalize();
    cursorAnimes.Finalize();
    currentCard.ReleasePartTextures(true);
    candidateCard.ReleasePartTextures(true);
    pageData.Free();
    cursorData.Free();
}

CustomizeItemList& CCustomizeMenuPartShop::Items() const { return CustomizeItemListOf(design_.layer); }

bool CCustomizeMenuPartShop::IsOwned(int32_t id) const { return ShopIdInRange(id) && ownedFlags[size_t(id)] != 0; }

const CustomizeItemRow* CCustomizeMenuPartShop::Highlighted() const
{
    const int32_t n = scrollTop + cursorRow;
    return n >= 0 && size_t(n) < rows.size() ? rows[size_t(n)] : nullptr;
}

// Refills `rows` with pointers into the item table. Category 0 keeps all kinds and category k
// keeps kind k - 1. Only the cursor row is reset; a caller whose new list may be shorter must also
// zero scrollTop, or the highlight could point past the end.
int32_t CCustomizeMenuPartShop::RebuildList(uint8_t ownedOnlyValue)
{
    ownedOnly = ownedOnlyValue;
    rows.clear();
    const CustomizeItemList& items = Items();
    for (uint32_t n = 0; n < items.count; ++n) {
        const CustomizeItemRow& row = items.rows[n];
        // An id without an owned flag could be neither marked nor tested: such a part is not sold.
        if (!ShopIdInRange(row.id)) {
            LogDataError("CCustomizeMenuPartShop", __LINE__, "part id %d of row %u is outside 0-65534; not listed", int(row.id), unsigned(n));
            continue;
        }
        if (ownedOnly == 1 && !IsOwned(row.id)) continue;
        if (category != 0 && row.kind != category - 1) continue;
        rows.push_back(&row);
    }
    cursorRow = 0;
    return int32_t(rows.size());
}

int32_t CCustomizeMenuPartShop::SetCategory(int32_t value)
{
    category = value;
    const int32_t listed = RebuildList(ownedOnly);
    cursorRow = 0;
    scrollTop = 0;
    return listed;
}

void CCustomizeMenuPartShop::ClampCursor()
{
    CPadState pad;
    pad.ReadAll();
    HeldKeys& held = HeldKeysOf(design_.layer);
    // The clamp needs the flags of the previous call to tell a fresh press from a held key, so
    // they are refreshed only after it.
    ClampCustomizeListCursor(int32_t(rows.size()), cursorRow, scrollTop, held.up != 0, held.down != 0);
    ReadCustomizeListHeld(pad, held.up, held.down);
}

void CCustomizeMenuPartShop::RefreshCard(CPlayerBoard& card, int32_t id)
{
    // The old textures are released before the ids change. The record then supplies all four parts
    // and this shop's layer alone is replaced, so a candidate is shown together with the other
    // parts worn now.
    card.ReleasePartTextures(true);
    SetupPreviewCardFromRecord(card);
    switch (design_.layer) {
    case PlayerBoardLayer::Frame: card.frameId = id; break;
    case PlayerBoardLayer::Panel: card.panelId = id; break;
    case PlayerBoardLayer::Chara: card.charaId = id; break;
    case PlayerBoardLayer::Base: card.baseId = id; break;
    }
    card.LoadPartTextures(false);
}

void CCustomizeMenuPartShop::ShowNotEnoughPoints()
{
    // With no pending item, closing this notice is not taken as the answer to a single purchase.
    pendingItem = nullptr;
    OpenCustomizeDialog(2, CustomizeTextOrEmpty(22), nullptr);
}

// Looks at the whole item table, whatever category or owned filter the list shows. Both the quoted
// total and BuyAll use it, so the price matches the parts bought.
std::vector<const CustomizeItemRow*> CCustomizeMenuPartShop::UnownedRows() const
{
    std::vector<const CustomizeItemRow*> unowned;
    const CustomizeItemList& items = Items();
    for (uint32_t n = 0; n < items.count; ++n) {
        const CustomizeItemRow& row = items.rows[n];
        if (!ShopIdInRange(row.id) || IsOwned(row.id)) continue;
        // A file that repeats an id sells it once.
        bool repeated = false;
        for (const CustomizeItemRow* earlier : unowned) repeated = repeated || earlier->id == row.id;
        if (!repeated) unowned.push_back(&row);
    }
    return unowned;
}

void CCustomizeMenuPartShop::BuyPending()
{
    const CustomizeItemRow* item = pendingItem;
    if (item == nullptr) return;
    // Checked before any points leave the wallet, because a full list has no room to record the
    // part.
    if (OwnedPartCount(design_.layer) >= kOwnedPartCapacity) {
        LogDataError("CCustomizeMenuPartShop", __LINE__, "the owned list of layer %d is full; part %d not bought", int(design_.layer), int(item->id));
        pendingItem = nullptr;
        return;
    }
    // Relies on HandleInput having asked only when the wallet covers the price; a difference below
    // zero would wrap to a huge balance. The part is put on at once as well as added to the owned
    // list.
    SetWalletPoints(GetWalletPoints() - uint32_t(item->price));
    SetCardPart(design_.layer, uint32_t(item->id));
    GetSystemSaveData().AppendListEntry(int(design_.layer), uint32_t(item->id));
    RefreshCard(currentCard, item->id);
    pendingItem = nullptr;
}

void CCustomizeMenuPartShop::BuyAll()
{
    const uint32_t wallet = GetWalletPoints();
    if (buyAllTotal > wallet) {
        ShowNotEnoughPoints();
        return;
    }
    const std::vector<const CustomizeItemRow*> unowned = UnownedRows();
    // All or nothing: 250 owned and 6 unowned parts make 256 and pass, while 7 make 257 and
    // nothing is bought or paid.
    if (OwnedPartCount(design_.layer) + unowned.size() > kOwnedPartCapacity) {
        LogDataError("CCustomizeMenuPartShop", __LINE__, "buying %u parts would pass the 256 owned parts of layer %d; nothing bought",
                     unsigned(unowned.size()), int(design_.layer));
        return;
    }
    SetWalletPoints(wallet - buyAllTotal);
    for (const CustomizeItemRow* row : unowned) GetSystemSaveData().AppendListEntry(int(design_.layer), uint32_t(row->id));
    RebuildList(ownedOnly);
    // Buying everything changes no worn part, so SetCardPart does not run and the flag has to be
    // set here.
    RecordChangedFlag() = 1;
}

void CCustomizeMenuPartShop::CatchUpOwned()
{
    const int32_t count = int32_t(OwnedPartCount(design_.layer));
    // Resumes at the first entry not yet flagged: when 5 parts join 10, it reads entries 10 to 14.
    // The step limit ends the loop even if the count were below ownedSynced.
    for (int32_t step = 0; step < int32_t(kOwnedPartCapacity) && ownedSynced != count; ++step) {
        const uint32_t id = OwnedPartId(design_.layer, uint32_t(ownedSynced));
        if (id < uint32_t(kShopOwnedIds)) ownedFlags[id] = 1;
        ++ownedSynced;
    }
}

void CCustomizeMenuPartShop::BuildAnimations()
{
    pageData.Load("./grpdat/Customize/customize00.pat");
    constexpr CustomizePagePiece kPieces[] = {
        {"Customize_BG", "cus_bg000", 0, 1, 0, false, true},
        {"CustomizeMenu_IP", "cus_ip000", 0, 1, 1, false, true},
        {"CustomizeMenu_Header", "cus_listbg100", 0, 1, 1, false, true},
        {"CustomizeMenu_BoardSitaji", "cus_preview_001", 0, 1, 1, false, true},
        {"Cursor_Title", "cursor_title%03d", 0, 4, 20, true, true},
        {"Category_Line", "cus_cateline000", 0, 1, 0, false, true},
    };
    // The six pieces take layers 11 to 16, which leaves the row boards on 18 and the cursor on 19
    // above them.
    AddCustomizePagePieces(pageAnimes, &pageData, kPieces, 11);

    LoadCustomizeRowCursors(cursorData, cursorAnimes, kShopVisibleRows, kShopRowStep, 18);
}

int32_t CCustomizeMenuPartShop::Init()
{
    cursorRow = 0;
    // The owned flags come first: the list filters by them.
    ownedSynced = int32_t(OwnedPartCount(design_.layer));
    std::fill(ownedFlags.begin(), ownedFlags.end(), uint8_t(0));
    for (int32_t n = 0; n < ownedSynced; ++n) {
        const uint32_t id = OwnedPartId(design_.layer, uint32_t(n));
        if (id < uint32_t(kShopOwnedIds)) ownedFlags[id] = 1;
    }
    RebuildList(0);
    thumbSheet = LoadTextureFile("grpdat/Customize/customize_thumb_icon00");
    CustomizeItemList& items = Items();
    for (uint32_t n = 0; n < items.count; ++n) items.rows[n].thumbnail = thumbSheet;
    currentCard.layout = PlayerCardLayout::kFullCardLabels;
    SetupPreviewCardFromRecord(currentCard);
    currentCard.LoadPartTextures(false);
    candidateCard.layout = PlayerCardLayout::kFullCardLabels;
    RefreshCard(candidateCard, items.rows[0].id);
    BuildAnimations();
    // Stored last and with release order: a thread that reads 1 here with acquire order also sees
    // everything built above.
    ready.store(1, std::memory_order_release);
    return 0;
}

int32_t CCustomizeMenuPartShop::Update()
{
    int32_t result = -1;
    CSceneMessageDlg& dialog = CustomizeMessageDlg();
    if (CustomizeDialogRunning()) {
        dialog.Update();
        if (dialog.state == 0) {
            const bool yes = dialog.result == 2;
            // The single purchase is tested first. Notices are opened with both markers empty, so
            // closing one buys nothing; when BuyAll itself opens a notice, the total is zeroed
            // right after it returns.
            if (pendingItem != nullptr) {
                if (yes) BuyPending();
            } else if (buyAllTotal != 0) {
                if (yes) BuyAll();
                buyAllTotal = 0;
            }
        }
    } else {
        result = HandleInput();
    }
    pageAnimes.Update();
    cursorAnimes.Update();
    if (CPaniData_Anime* cursor = FindCustomizeAnime(cursorAnimes, "LEFT_CURSOR"))
        cursor->SetPosition(64, 164 + kShopRowStep * cursorRow);
    // Runs after the window's answer, so a part bought in this frame is already marked owned when
    // the page is drawn.
    CatchUpOwned();
    return result;
}

int32_t CCustomizeMenuPartShop::HandleInput()
{
    CPadState pad;
    pad.ReadAll();
    const CustomizeItemRow* before = Highlighted();
    if (pad.IsConfirm(1) && !rows.empty()) {
        const CustomizeItemRow& row = *before;
        if (IsOwned(row.id)) {
            SetCardPart(design_.layer, uint32_t(row.id));
            RefreshCard(currentCard, row.id);
        } else if (uint32_t(row.price) > GetWalletPoints()) {
            ShowNotEnoughPoints();
        } else {
            // Points into the item table, not into `rows`, so rebuilding the list does not affect
            // it.
            pendingItem = &row;
            OpenCustomizeDialog(1, CustomizeTextOrEmpty(design_.buyRow), nullptr);
        }
        CSoundEffect_Manager::PlaySystemSe(kShopDecideSe);
        return -1;
    }
    // Confirm can still be pressed here only when the list is empty. Cancel and cursor moves are
    // then skipped for the frame, while the filter and buy-all buttons below still work.
    if (!pad.IsConfirm(1)) {
        if (pad.IsCancelPressed()) {
            CSoundEffect_Manager::PlaySystemSe(kShopCancelSe);
            return kShopPlateMenuKind;
        }
        const int32_t move = CustomizeListMove(pad);
        cursorRow += move;
        ClampCursor();
        if (const CustomizeItemRow* now = Highlighted()) {
            RefreshCard(candidateCard, now->id);
            // Compares the highlighted rows, not the move, so a held key stopped at an end of the
            // list makes no sound.
            if (now != before) CSoundEffect_Manager::PlaySystemSe(kShopMoveSe);
        }
    }
    if (pad.Test(kTriangle, 1)) {
        RebuildList(uint8_t(1 - ownedOnly));
        scrollTop = 0;
    } else if (pad.Test(kSquare, 1)) {
        uint32_t total = 0;
        for (const CustomizeItemRow* row : UnownedRows()) total += uint32_t(row->price);
        buyAllTotal = total;
        // Update tests pendingItem first and a NO leaves it set, so a declined part must be
        // forgotten here, or the answer to buy-all would go to that part.
        pendingItem = nullptr;
        if (total != 0) {
            char digits[32];
            FormatThousands(total, digits, sizeof digits);
            char amount[160];
            std::snprintf(amount, sizeof amount, "%s %s", digits, CustomizeTextOrEmpty(42));
            OpenCustomizeDialog(1, CustomizeTextOrEmpty(design_.buyAllRow), amount);
        } else {
            OpenCustomizeDialog(2, CustomizeTextOrEmpty(design_.nothingRow), nullptr);
        }
    } else if (pad.Test(kL1, 1)) {
        // Categories run from 0, all kinds, to kindCount and wrap around: with four kinds L1 goes
        // from 0 to 4 and R1 from 4 to 0.
        SetCategory(category - 1 < 0 ? kindCount : category - 1);
    } else if (pad.Test(kR1, 1)) {
        SetCategory(category + 1 > kindCount ? 0 : category + 1);
    } else {
        return -1;
    }
    CSoundEffect_Manager::PlaySystemSe(kShopMoveSe);
    return -1;
}

void CCustomizeMenuPartShop::DrawRows(int32_t length)
{
    CBMFont* font = GetBMFont(0);
    if (font == nullptr || !font->loaded()) return;
    const int32_t scaleA = font->scaleA, scaleC = font->scaleC;
    // Text is measured and drawn at 100 percent whatever scale the font had. The old scale comes
    // back at the end, so nothing between here and there may return early.
    font->scaleA = font->scaleC = 100;
    if (length == 0) {
        const char* empty = CustomizeTextOrEmpty(design_.emptyRow);
        font->DrawText(static_cast<CDrawList*>(nullptr), 349 - int32_t(font->GetTextWidth(empty)) / 2, 334, empty, 0xFFFFFFFFu,
                       design_.rowLayer);
    }
    for (int32_t r = 0; r < kShopVisibleRows && scrollTop + r < length; ++r) {
        const CustomizeItemRow& row = *rows[size_t(scrollTop + r)];
        const int32_t y = 154 + kShopRowStep * r;
        font->DrawText(static_cast<CDrawList*>(nullptr), 88, y, row.name != nullptr ? row.name : "", 0xFFFFFFFFu, design_.rowLayer);
        char price[96];
        if (IsOwned(row.id)) std::snprintf(price, sizeof price, "%s", CustomizeTextOrEmpty(21));
        else std::snprintf(price, sizeof price, "%d %s", int(row.price), CustomizeTextOrEmpty(47));
        font->DrawTextRightAligned(static_cast<CDrawList*>(nullptr), 612, y, price, 0xFFFFFFFFu, design_.rowLayer);
    }
    font->scaleA = scaleA;
    font->scaleC = scaleC;
}

void CCustomizeMenuPartShop::Draw(uint32_t colour, int32_t layer)
{
    (void)layer;  // the page draws on fixed layers
    currentCard.x = candidateCard.x = 744;
    currentCard.y = 414;
    candidateCard.y = 144;
    currentCard.priority = candidateCard.priority = 18;
    currentCard.alpha = candidateCard.alpha = 255;
    currentCard.Draw();
    candidateCard.Draw();
    pageAnimes.Render();
    const int32_t length = int32_t(rows.size());
    if (length != 0) cursorAnimes.Render();
    if (CBMFont* font = GetBMFont(0); font != nullptr && font->loaded()) {
        // The category names are consecutive text rows starting with the one for all kinds, so
        // their order must follow the category numbers.
        const char* name = CustomizeTextOrEmpty(design_.categoryNameRow + category);
        font->DrawText(static_cast<CDrawList*>(nullptr), 355 - int32_t(font->GetTextWidth(name)) / 2, 88, name, colour, design_.nameLayer);
    }
    DrawPointsText(1208, 47, GetWalletPoints(), colour, design_.nameLayer);
    if (length != shownBoards) {
        shownBoards = length;
        ShowCustomizeRowBoards(cursorAnimes, kShopVisibleRows, length);
    }
    DrawRows(length);
    // One mark per category, kindCount + 1 in all, 12 pixels apart; the current one takes its
    // picture from x 16 of the texture instead of 0.
    if (D3DTEX_ST* navi = CustomizeNaviTexture(); navi != nullptr)
        for (int32_t k = 0; k <= kindCount; ++k)
            DrawTextureRect(nullptr, navi, design_.tabX + 12 * k, 111, 16, 16, k == category ? 16 : 0, 0, 16, 16,
                            colour, 0, design_.tabLayer, true);
    DrawL1KeyIcon(157, colour, design_.tabLayer);
    DrawR1KeyIcon(511, colour, design_.tabLayer);
    if (length > kShopVisibleRows) DrawScrollBar(682, 156, scrollTop, kShopVisibleRows, length, 490, 255, frameCount, design_.rowLayer);
    ++frameCount;
    CSceneMessageDlg& dialog = CustomizeMessageDlg();
    if (CustomizeDialogRunning()) {
        dialog.layer = dialog.secondLayer = design_.guideLayer;
        dialog.Draw();
        return;
    }
    char guide[512];
    std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s %s%s %s%s %s%s%s", "%DPAD_ON%", CustomizeTextOrEmpty(53), "%OK%", CustomizeTextOrEmpty(56), "%CANCEL%",
                  CustomizeTextOrEmpty(55), "%SQUARE%", CustomizeTextOrEmpty(59), "%TRIANGLE%", CustomizeTextOrEmpty(58), "%L1%", "%R1%", CustomizeTextOrEmpty(63));
    DrawKeyGuideBar(640, 688, 2, guide, colour, design_.guideLayer, frameCount);
}

// The values fill Design by position, so they must keep the order of its fields. The first picks
// the card layer, which also selects the item table, the owned list in the save data and the
// held-key entry.
CCustomizeMenuFrame::CCustomizeMenuFrame()
    : CCustomizeMenuPartShop({PlayerBoardLayer::Frame, 80, 339, 4, 17, 24, 31, 20, 21, 24, 121})
{
}

CCustomizeMenuPanel::CCustomizeMenuPanel()
    : CCustomizeMenuPartShop({PlayerBoardLayer::Panel, 82, 339, 5, 18, 32, 33, 21, 22, 25, 122})
{
}

CCustomizeMenuChara::CCustomizeMenuChara()
    : CCustomizeMenuPartShop({PlayerBoardLayer::Chara, 85, 327, 6, 19, 24, 35, 21, 22, 25, 122})
{
}

CCustomizeMenuPlateBase::CCustomizeMenuPlateBase()
    : CCustomizeMenuPartShop({PlayerBoardLayer::Base, 89, 339, 7, 20, 24, 37, 21, 22, 25, 122})
{
}
