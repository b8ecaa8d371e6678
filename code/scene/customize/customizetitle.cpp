/*
 * Lets the player join words into a title for the player card, buying words not yet owned with
 * points. Init sorts the word table into groups, and the visible lists are filtered views of those
 * groups. Each frame, Update either runs the open dialog or reads the pad, never both. HandleInput
 * asks the questions, and ApplyDialogAnswer carries them out, telling them apart by pendingWord,
 * askingSetTitle and buyAllCost, of which one at most is set. The chosen words live in words and
 * wordCount; composition is rebuilt from them whenever it is needed.
 */
#include "code/scene/customize/customizetitle.h"

#include <cstdio>
#include <cstring>

#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/customize/customizemenuparts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/keyicons.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/sysgrpfont/languagetables.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kTitleMoveSe = 150, kTitleDecideSe = 156, kTitleCancelSe = 143;
// The kind under which CreateCustomizePage builds the player card's info page, where cancelling
// leads.
constexpr int32_t kTitleInfoMenuKind = 6;
constexpr int32_t kTitleRows = 13;
constexpr uint32_t kTitleSquare = 1u << 0, kTitleTriangle = 1u << 1, kTitleR1 = 1u << 4, kTitleL1 = 1u << 5,
                   kTitleStart = 1u << 8;

// The sign is tested first because the id is cast to unsigned for the flag lookup.
bool TitleWordOwned(const TitleWordEntry& entry)
{
    return entry.titleId >= 0 && GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::T8192, uint32_t(entry.titleId)) == 1;
}

// The font of the slot when it is loaded, else the current one; null when none is.
CBMFont* TitlePageFont(int32_t slot)
{
    CBMFont* font = GetBMFont(slot);
    if (font == nullptr || !font->loaded()) font = GetBMFont(GetBMFontCurrentSlot());
    return font != nullptr && font->loaded() ? font : nullptr;
}

}  // namespace

// Stores the joined title and, separately, the words it was made of, and marks the record as
// changed.
void StoreCustomizeTitle(const char* title, const char (*words)[kTitleMaxBytes + 1], uint32_t wordCount)
{
    CPlayerResult& record = GetLocalPlayerResult();
    RecordChangedFlag() = 1;
    record.SetTitle(title);
    CSystemSaveData& save = GetSystemSaveData();
    // Clearing first matters when the new title has fewer words: after storing three words and
    // then two, the old third must not remain.
    save.ClearSelectionTexts();
    for (uint32_t i = 0; i < wordCount; ++i) save.SetSelectionText(int(i), words[i]);
    if (record.Word(record_block::kTitleKind) == 1) {
        record.SetWord(record_block::kTitleKind, 0);
        record.SetProfileSlot(2, 0);
    }
}

CCustomizeMenuTitle::CCustomizeMenuTitle()
{
    // Key repeat is a shared setting, which the destructor puts back to its defaults.
    SetCustomizeListKeyRepeat();
}

CCustomizeMenuTitle::~CCustomizeMenuTitle()
{
    ResetKeyRepeatDefaults();
    // The animations go before the pattern data they were built from.
    pageAnimes.Finalize();
    cursorAnimes.Finalize();
    pageData.Free();
    cursorData.Free();
    currentCard.ReleasePartTextures(false);
    previewCard.ReleasePartTextures(false);
}

const char* CCustomizeMenuTitle::PageText(int32_t row) const
{
    return row >= 0 && row < kTitleTextRows && titleTexts[size_t(row)] != nullptr ? titleTexts[size_t(row)] : "";
}

// The lists hold pointers into the word table, not copies, so the table must stay in place while
// the page exists. Entries keep the order of their slots.
void CCustomizeMenuTitle::BuildGroupLists()
{
    for (auto& list : groupLists) list.clear();
    const TitleWordTableData& table = TitleWordTable();
    for (uint32_t slot = 0; slot < table.count && slot < kTitleWordSlots; ++slot) {
        const TitleWordEntry& entry = table.slots[slot];
        if (entry.text == nullptr || entry.group < 0 || entry.group >= kTitleGroupCount) continue;
        // A word whose id has no owned flag could be paid for again and again without being owned.
        if (entry.titleId < 0 || uint32_t(entry.titleId) >= kTitleWordSlots) {
            LogDataError("CCustomizeMenuTitle", __LINE__, "title id %d of slot %u is outside 0-8191; not listed", int(entry.titleId),
                         unsigned(slot));
            continue;
        }
        groupLists[size_t(entry.group)].push_back(&entry);
    }
}

// Filter 0 shows every listed word, another value only the owned ones. The cursor and scroll
// positions are left alone, so a caller whose list may shrink has to reset them.
void CCustomizeMenuTitle::RebuildVisibleLists(uint8_t filter)
{
    ownedOnly = filter;
    for (size_t g = 0; g < groupLists.size(); ++g) {
        visibleLists[g].clear();
        for (const TitleWordEntry* entry : groupLists[g])
            if (filter == 0 || TitleWordOwned(*entry)) visibleLists[g].push_back(entry);
    }
    groupCount = kTitleGroupCount;
}

void CCustomizeMenuTitle::ReadTitleTexts()
{
    // Without the file the page still opens: group labels and question texts are then empty.
    titleTexts.fill(nullptr);
    textBuffer = ReadWholeFile("System/str_jp/CustomizeTitleText.csv");
    if (!textBuffer || textBuffer->size == 0) return;
    CCsvRowList rows(reinterpret_cast<char*>(textBuffer->data.get()), textBuffer->size);
    for (size_t row = 0; row < titleTexts.size(); ++row) {
        const char* text = rows.GetRow(row);
        if (text == nullptr || rows.IsEmptyRow(row) || text[0] == '\0') continue;
        // These pointers are used long after the local row list is gone, which is why the file's
        // contents are kept in the textBuffer member.
        titleTexts[row] = text;
    }
}

void CCustomizeMenuTitle::BuildAnimations()
{
    pageData.Load("./grpdat/Customize/customize00.pat");
    // The first string is the name under which an animation is looked up later; HandleInput finds
    // "Cursor_Frash" by exactly this spelling.
    constexpr CustomizePagePiece kPieces[] = {
        {"Customize_BG", "cus_bg000", 0, 1, 0, false, true},
        {"CustomizeMenu_IP", "cus_ip000", 0, 1, 1, false, true},
        {"CustomizeMenu_Header", "cus_listbg201", 0, 1, 1, false, true},
        {"CustomizeMenu_BoardSitaji", "cus_preview_002", 0, 1, 1, false, true},
        {"Cursor_Title", "cursor_title%03d", 0, 4, 20, true, true},
        {"Category_Line", "cus_cateline000", 0, 1, 0, false, true},
        {"Cursor_Frash", "cursor_title%03d", 100, 4, 20, false, false},
    };
    AddCustomizePagePieces(pageAnimes, &pageData, kPieces, 11);
    LoadCustomizeRowCursors(cursorData, cursorAnimes, kTitleRows, 40, 28);
}

// Runs on the scene's worker thread. The group lists must be built before RebuildVisibleLists,
// which filters them.
int32_t CCustomizeMenuTitle::Init()
{
    BuildGroupLists();
    ReadTitleTexts();
    SetupCustomizeCardPair(currentCard, previewCard);
    BuildAnimations();
    RebuildVisibleLists(0);
    // Must stay the last write: once the scene reads 1 here, it starts updating and drawing the
    // page from the game thread.
    ready.store(1, std::memory_order_release);
    return 0;
}

const TitleWordEntry* CCustomizeMenuTitle::Highlighted() const
{
    const auto& list = visibleLists[size_t(group)];
    // The cursor is a row on the screen and topIndex is the scroll offset of the group: offset 5
    // and row 3 give entry 8. An empty list yields null.
    const size_t index = size_t(topIndex[size_t(group)] + cursorRow);
    return index < list.size() ? list[index] : nullptr;
}

size_t CCustomizeMenuTitle::ComposeTitle()
{
    composition[0] = '\0';
    // strncat writes its terminator beyond the count it is given, hence the extra -1. AddWord can
    // only notice an overlong title if composition has room for more than kTitleMaxBytes
    // characters, as text is cut off here at the buffer's end.
    for (uint32_t i = 0; i < wordCount; ++i) std::strncat(composition, words[i], sizeof composition - std::strlen(composition) - 1);
    return std::strlen(composition);
}

// Adds the word on trial, measures the joined title and takes the word back if it is too long. The
// word that fills the last place opens the question about setting the title.
void CCustomizeMenuTitle::AddWord(int32_t titleId)
{
    if (wordCount >= uint32_t(kTitleMaxWords)) return;
    const TitleWordTableData& table = TitleWordTable();
    // The text of slot 0 stands in when no slot carries the id.
    const char* text = table.slots[0].text;
    for (uint32_t slot = 0; slot < table.count && slot < kTitleWordSlots; ++slot)
        if (table.slots[slot].text != nullptr && table.slots[slot].titleId == titleId) {
            text = table.slots[slot].text;
            break;
        }
    // An element of words holds kTitleMaxBytes characters and a terminator, so this check keeps
    // the copy below within it.
    if (text == nullptr || std::strlen(text) > kTitleMaxBytes) return;
    std::memcpy(words[wordCount], text, std::strlen(text) + 1);
    ++wordCount;
    if (ComposeTitle() > kTitleMaxBytes) {
        --wordCount;
        ComposeTitle();
        // With all three question markers cleared, closing the notice that follows triggers no
        // action.
        pendingWord = nullptr;
        askingSetTitle = 0;
        buyAllCost = 0;
        OpenCustomizeDialog(2, CustomizeTextOrEmpty(10), nullptr);
    } else if (wordCount == uint32_t(kTitleMaxWords)) {
        AskSetTitle();
    }
}

void CCustomizeMenuTitle::AskSetTitle()
{
    pendingWord = nullptr;
    askingSetTitle = 1;
    buyAllCost = 0;
    ComposeTitle();
    char question[256];
    if (wordCount > 0)
        std::snprintf(question, sizeof question, "%s%s%s", PageText(37), composition, PageText(38));
    else
        std::snprintf(question, sizeof question, "%s%s%s", CustomizeTextOrEmpty(45), CustomizeTextOrEmpty(11),
                      CustomizeTextOrEmpty(46));
    OpenCustomizeDialog(1, question, CustomizeTextOrEmpty(9), wordCount > 0 ? 4 : 0);
}

void CCustomizeMenuTitle::ShowNotEnoughPoints()
{
    pendingWord = nullptr;
    askingSetTitle = 0;
    buyAllCost = 0;
    OpenCustomizeDialog(2, CustomizeTextOrEmpty(22), nullptr);
}

// Sums over the full groups rather than the visible lists, so the filter does not change the
// price.
uint32_t CCustomizeMenuTitle::BuyAllCost() const
{
    uint32_t cost = 0;
    for (const auto& list : groupLists)
        for (const TitleWordEntry* word : list)
            if (!TitleWordOwned(*word)) cost += uint32_t(kTitleWordPrice);
    return cost;
}

bool CCustomizeMenuTitle::MoveCursor(int32_t step)
{
    const int32_t n = int32_t(visibleLists[size_t(group)].size());
    if (n == 0) return false;
    int32_t& top = topIndex[size_t(group)];
    const int32_t before = top + cursorRow;
    cursorRow += step;
    ClampCustomizeListCursor(n, cursorRow, top, heldUp != 0, heldDown != 0);
    // Compares absolute positions, so a step that the clamp cancels at the end of the list counts
    // as no move and plays no sound.
    return top + cursorRow != before;
}

// Returns the kind of the page to go to, or -1 to stay. One action is taken per frame: changing
// the group, the filter or the cursor keeps confirm, cancel, square and start from being looked
// at.
int32_t CCustomizeMenuTitle::HandleInput()
{
    CPadState pad;
    pad.ReadAll();
    bool moved = false;
    if (pad.Test(kTitleTriangle, 1)) {
        RebuildVisibleLists(ownedOnly != 0 ? 0 : 1);
        // The new list may be shorter than the old one, so the cursor goes back to its first
        // entry.
        cursorRow = 0;
        topIndex[size_t(group)] = 0;
        moved = true;
    }
    if (!visibleLists[size_t(group)].empty()) {
        const int32_t step = CustomizeListMove(pad);
        if (step != 0) moved = MoveCursor(step) || moved;
        // Read after the move, so MoveCursor works with the held state of the previous frame.
        ReadCustomizeListHeld(pad, heldUp, heldDown);
    }
    int32_t result = -1;
    if (pad.Test(kTitleR1, 1)) {
        group = (group + 1) % kTitleGroupCount;
        tabIndex = (tabIndex + 1) % kTitleGroupCount;
        cursorRow = 0;
        topIndex[size_t(group)] = 0;
        moved = true;
    }
    if (pad.Test(kTitleL1, 1)) {
        // Adding the count before subtracting 1 keeps the remainder from going negative: group 0
        // wraps to the last group.
        group = (group + kTitleGroupCount - 1) % kTitleGroupCount;
        tabIndex = (tabIndex + kTitleGroupCount - 1) % kTitleGroupCount;
        cursorRow = 0;
        topIndex[size_t(group)] = 0;
        CSoundEffect_Manager::PlaySystemSe(kTitleMoveSe);
    } else if (moved) {
        CSoundEffect_Manager::PlaySystemSe(kTitleMoveSe);
    } else if (pad.IsConfirm(1)) {
        // In an empty list, confirm does nothing and stays silent.
        if (const TitleWordEntry* word = Highlighted()) {
            if (TitleWordOwned(*word)) {
                if (CPaniData_Anime* flash = FindCustomizeAnime(pageAnimes, "Cursor_Frash")) {
                    // Refilling the frames makes the flash start again on every confirm. Its
                    // height follows the cursor row: row 3 gives 154 + 120 = 274.
                    flash->ClearFrame();
                    AddNumberedFrames("cursor_title%03d", *flash, 100, 4, 5);
                    flash->AddEnd(true);
                    flash->SetPosition(88, 154 + 40 * cursorRow);
                    flash->SetView(1);
                }
                // A wallet exactly equal to the price is enough; only a smaller one is refused.
                AddWord(word->titleId);
            } else if (GetWalletPoints() < uint32_t(kTitleWordPrice)) {
                ShowNotEnoughPoints();
            } else {
                // Nothing is paid yet; the word is remembered until the question has been
                // answered.
                pendingWord = word;
                askingSetTitle = 0;
                buyAllCost = 0;
                char question[256];
                std::snprintf(question, sizeof question, "%s%s%s", PageText(37), word->text, PageText(38));
                OpenCustomizeDialog(1, question, CustomizeTextOrEmpty(3), 4);
            }
            CSoundEffect_Manager::PlaySystemSe(kTitleDecideSe);
        }
    } else if (pad.IsCancelPressed()) {
        // Cancel first takes back one word at a time, so with two words chosen the third press
        // leaves the page.
        if (wordCount > 0) {
            --wordCount;
            ComposeTitle();
        } else {
            result = kTitleInfoMenuKind;
        }
        CSoundEffect_Manager::PlaySystemSe(kTitleCancelSe);
    } else if (pad.Test(kTitleSquare, 1)) {
        pendingWord = nullptr;
        askingSetTitle = 0;
        // The cost doubles as the marker for the open question. If it is 0, all words are owned
        // and the notice needs no answer.
        buyAllCost = BuyAllCost();
        if (buyAllCost == 0) {
            OpenCustomizeDialog(2, CustomizeTextOrEmpty(29), nullptr);
        } else {
            char digits[32], amount[96];
            FormatThousands(buyAllCost, digits, sizeof digits);
            std::snprintf(amount, sizeof amount, "%s %s", digits, CustomizeTextOrEmpty(42));
            OpenCustomizeDialog(1, CustomizeTextOrEmpty(28), amount);
        }
    } else if (pad.Test(kTitleStart, 1)) {
        AskSetTitle();
    }
    // Advances only on frames without a dialog; it feeds the scroll bar and the key guide.
    ++frameCount;
    return result;
}

// Called once the dialog has closed. The branches exclude one another because buying a word can
// itself open the question about setting the title, and the same answer must not be applied to
// that as well.
int32_t CCustomizeMenuTitle::ApplyDialogAnswer(bool yes)
{
    int32_t result = -1;
    if (pendingWord != nullptr) {
        const TitleWordEntry* word = pendingWord;
        // Cleared before acting, since AddWord below may open a new question and set the markers
        // for it.
        pendingWord = nullptr;
        if (yes) {
            // The question was opened only with enough points in the wallet, so the unsigned
            // subtraction does not wrap. SetWalletPoints also adds the difference to the total
            // spent: going from 500 to 380 counts 120.
            SetWalletPoints(GetWalletPoints() - uint32_t(kTitleWordPrice));
            GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, uint32_t(word->titleId));
            RecordChangedFlag() = 1;
            AddWord(word->titleId);
        }
    } else if (askingSetTitle != 0) {
        askingSetTitle = 0;
        if (yes) {
            ComposeTitle();
            const char* noTitle = CustomizeText(11);
            const bool isNoTitle = noTitle != nullptr && std::strcmp(composition, noTitle) == 0;
            // A composition that reads the same as the "no title" text is stored as an empty
            // title.
            StoreCustomizeTitle(isNoTitle ? "" : composition, words, wordCount);
            result = kCustomizeTop;
        } else if (wordCount == uint32_t(kTitleMaxWords)) {
            // Declining a full title gives up the last place, so that another word can be chosen.
            // With fewer words the selection stays as it is.
            wordCount = 2;
            ComposeTitle();
        }
    } else if (buyAllCost != 0) {
        const uint32_t cost = buyAllCost;
        buyAllCost = 0;
        if (yes) {
            // Unlike for a single word, the wallet is checked only now, after the player has
            // agreed.
            if (cost > GetWalletPoints()) {
                ShowNotEnoughPoints();
            } else {
                SetWalletPoints(GetWalletPoints() - cost);
                for (const auto& list : groupLists)
                    for (const TitleWordEntry* word : list)
                        GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, uint32_t(word->titleId));
                // With the owned-only filter on, the words just bought have to appear in the
                // lists.
                RebuildVisibleLists(ownedOnly);
                RecordChangedFlag() = 1;
            }
        }
    }
    return result;
}

// Shows what confirming would produce: the highlighted word is appended if a place is free and the
// bytes suffice, otherwise the preview is the composition alone. An empty list leaves the previous
// preview.
void CCustomizeMenuTitle::UpdatePreviewTitle()
{
    const TitleWordEntry* word = Highlighted();
    if (word == nullptr) return;
    const size_t length = ComposeTitle();
    if (wordCount < uint32_t(kTitleMaxWords) && length + std::strlen(word->text) <= kTitleMaxBytes)
        std::snprintf(previewCard.title, sizeof previewCard.title, "%s%s", composition, word->text);
    else
        std::snprintf(previewCard.title, sizeof previewCard.title, "%s", composition);
}

int32_t CCustomizeMenuTitle::Update()
{
    int32_t result = -1;
    CSceneMessageDlg& dialog = CustomizeMessageDlg();
    if (CustomizeDialogRunning()) {
        dialog.Update();
        // State 0 means the dialog has closed in this step, and result 2 is the answer yes. The
        // pad is read again from the next frame on.
        if (dialog.state == 0) result = ApplyDialogAnswer(dialog.result == 2);
    } else {
        result = HandleInput();
    }
    pageAnimes.Update();
    cursorAnimes.Update();
    if (CPaniData_Anime* cursor = FindCustomizeAnime(cursorAnimes, "LEFT_CURSOR")) cursor->SetPosition(64, 164 + 40 * cursorRow);
    UpdatePreviewTitle();
    return result;
}

void CCustomizeMenuTitle::DrawTitleList(int32_t x, uint32_t colour)
{
    CBMFont* font = TitlePageFont(4);
    if (font == nullptr) return;
    const auto& list = visibleLists[size_t(group)];
    if (list.empty()) {
        const char* empty = CustomizeTextOrEmpty(14);
        // Centres the text on x = 349: a width of 100 starts at 299.
        font->DrawText(static_cast<CDrawList*>(nullptr), 349 - int32_t(font->GetTextWidth(empty)) / 2, 334, empty, colour, 33);
        return;
    }
    const int32_t top = topIndex[size_t(group)];
    // Stops at the end of the list as well as after 13 rows: with offset 20 and 25 entries, five
    // rows are drawn.
    for (int32_t i = 0; i < kTitleRows && size_t(top + i) < list.size(); ++i) {
        const TitleWordEntry& word = *list[size_t(top + i)];
        const int32_t y = 154 + 40 * i;
        font->DrawText(static_cast<CDrawList*>(nullptr), x, y, word.text, colour, 33);
        char price[64];
        if (TitleWordOwned(word)) std::snprintf(price, sizeof price, "%s", CustomizeTextOrEmpty(21));
        else std::snprintf(price, sizeof price, "%d %s", int(kTitleWordPrice), CustomizeTextOrEmpty(47));
        font->DrawTextRightAligned(static_cast<CDrawList*>(nullptr), x + 524, y, price, colour, 33);
    }
}

// Sets the chosen words side by side from x = 800, each starting where the previous one ends,
// followed by the highlighted word as a candidate.
void CCustomizeMenuTitle::DrawComposition()
{
    CBMFont* font = TitlePageFont(GetTitleListFontSlot());
    if (font == nullptr) return;
    int32_t x = 800;
    for (uint32_t i = 0; i < wordCount; ++i) {
        font->DrawText(static_cast<CDrawList*>(nullptr), x, 182, words[i], 0xFFFFFFFFu, 33);
        x += int32_t(font->GetTextWidth(words[i]));
    }
    const TitleWordEntry* word = Highlighted();
    if (word == nullptr || wordCount >= uint32_t(kTitleMaxWords)) return;
    const bool fits = ComposeTitle() + std::strlen(word->text) <= kTitleMaxBytes;
    // Yellow if the word still fits the title, red if it would make it too long, by the same limit
    // as in AddWord.
    font->DrawText(static_cast<CDrawList*>(nullptr), x, 182, word->text, fits ? 0xFFFFFF00u : 0xFFFF0000u, 33);
}

void CCustomizeMenuTitle::Draw(uint32_t colour, int32_t layer)
{
    D3DTEX_ST* navi = CustomizeNaviTexture();
    currentCard.x = previewCard.x = 744;
    currentCard.y = 144;
    previewCard.y = 364;
    currentCard.priority = previewCard.priority = 18;
    currentCard.alpha = previewCard.alpha = 255;
    currentCard.Draw();
    previewCard.Draw();
    if (navi != nullptr) DrawCustomizeWindow(navi, colour, 0, 134, 1280, 686, layer);
    pageAnimes.Render();
    const auto& list = visibleLists[size_t(group)];
    const int32_t n = int32_t(list.size());
    if (n > 0) cursorAnimes.Render();
    if (CBMFont* font = TitlePageFont(0)) {
        char header[160];
        std::snprintf(header, sizeof header, "%s %s", CustomizeTextOrEmpty(23), PageText(group));
        font->DrawTextCentered(static_cast<CDrawList*>(nullptr), 355, 88, header, colour, 30);
    }
    DrawPointsText(1208, 47, GetWalletPoints(), colour, 30);
    if (navi != nullptr) {
        for (int32_t i = 0; i < kTitleGroupCount; ++i)
            DrawTextureRect(nullptr, navi, 256 + 14 * i, 658, 16, 32, 720, 826, 32, 32, i == group ? colour : 0xFF808080u, 0, 31, true);
        // Three pieces form one continuous bar: 772 + 160 = 932 and 932 + 320 = 1252. The middle
        // one is stretched from 192 to 320 pixels.
        DrawTextureRect(nullptr, navi, 772, 116, 160, 64, 512, 880, 160, 64, colour, 0, 32, true);
        DrawTextureRect(nullptr, navi, 932, 116, 320, 64, 672, 880, 192, 64, colour, 0, 32, true);
        DrawTextureRect(nullptr, navi, 1252, 116, 160, 64, 864, 880, 160, 64, colour, 0, 32, true);
    }
    if (n > 0) DrawComposition();
    DrawTitleList(88, colour);
    // The row boards are set again only when the number of entries differs from that of the last
    // call.
    if (n != shownBoards) {
        shownBoards = n;
        ShowCustomizeRowBoards(cursorAnimes, kTitleRows, n);
    }
    if (n > kTitleRows) DrawScrollBar(682, 156, topIndex[size_t(group)], kTitleRows, n, 490, 255, int32_t(frameCount), 34);
    int32_t guideLayer = 37;
    CSceneMessageDlg& dialog = CustomizeMessageDlg();
    if (CustomizeDialogRunning()) {
        dialog.layer = dialog.secondLayer = 37;
        dialog.Draw();
        // One above the dialog's layer, so the group tabs and the L1 and R1 pictures below are
        // drawn over it.
        guideLayer = 38;
    } else {
        char guide[512];
        // The key names between percent signs are passed as arguments, because inside the format
        // string they would be read as conversions.
        std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s %s%s %s%s %s%s%s %s%s", "%DPAD_ON%", CustomizeTextOrEmpty(53), "%OK%",
                      CustomizeTextOrEmpty(56), "%CANCEL%", CustomizeTextOrEmpty(55), "%TRIANGLE%", CustomizeTextOrEmpty(58),
                      "%SQUARE%", CustomizeTextOrEmpty(59), "%L1%", "%R1%", CustomizeTextOrEmpty(63), "%START%",
                      CustomizeTextOrEmpty(61));
        DrawKeyGuideBar(640, 688, 2, guide, colour, guideLayer, int32_t(frameCount));
    }
    if (navi != nullptr)
        for (int32_t i = 0; i < kTitleGroupCount; ++i)
            DrawTextureRect(nullptr, navi, 135 + 12 * i, 111, 16, 16, i == tabIndex ? 16 : 0, 0, 16, 16, colour, 0, guideLayer + 3, true);
    // The L1 and R1 button pictures either side of the group name.
    DrawL1KeyIcon(157, colour, guideLayer);
    DrawR1KeyIcon(511, colour, guideLayer);
}
