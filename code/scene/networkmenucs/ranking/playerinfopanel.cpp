/*
 * Runs the sliding window that shows one player's profile on six pages. Open resets everything and
 * starts the window; Update then copies the profile out of the shared ranking page data, builds
 * the lists for the pages and waits for the card before it takes page input. The lists are built
 * from the panel's own copy of the profile, so a changed sort key or matchup row rebuilds its
 * list. Draw picks what to show from the same state and page number. Close runs the window back,
 * and the result is reported once slide and fade are both done.
 */
#include "code/scene/networkmenucs/ranking/playerinfopanel.h"

#include <algorithm>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/ranking/profileboardlines.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "network/profile/networkmatchlog.h"

namespace {

constexpr int32_t kErrorText = 66;
// A help bar message number for ChangeMessage, not a row of the text table that kErrorText and
// kLoadingText index.
constexpr int32_t kErrorHelpMessage = 45;
constexpr int32_t kLoadingText = 67;
constexpr int32_t kMatchupCaption = 55;
constexpr int32_t kOpponentCaption = 56;
constexpr int32_t kActivityCaption = 73;
constexpr int32_t kActivitySortCaption = 82;
constexpr int32_t kCommentPrefix = 103;
constexpr int32_t kSortPrefix = 60;
// The caption rows of the sort keys: page 1 keys 0-3, page 2 keys 0-2.
constexpr int32_t kStatsKeyRows[4] = {61, 62, 64, 65};
// Indexed by matchupSortKey, which UpdatePages steps modulo 3.
constexpr int32_t kMatchupKeyRows[3] = {62, 63, 64};
constexpr int32_t kSortSound = 156;
// The card page's board: its lines right of the most played character's picture.
constexpr int32_t kBoardLeft = 600;
constexpr int32_t kBoardTop = 20;
// The page lists' strip.
constexpr int32_t kListX = 270;
constexpr int32_t kPageWidth = 700;
constexpr int32_t kWindowFrames = 7;
constexpr uint32_t kCaptionColour = 0xFF64FFFFu;

// One value for every panel. The parts are stacked above it: at 500 the window is drawn at 500,
// the help lines at 502, the texts at 503 and the page contents at 505.
int32_t g_panelLayer = 500;

const char* PanelText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
}

// The characters the pages list, in display order: living, selectable entries of the table.
template <typename Visit>
void ForEachListedCharacter(Visit visit)
{
    // The visitor gets both the character, which indexes the profile's blocks, and its display
    // position. Skipped characters leave gaps in the positions: if position 3 is passed over, the
    // next call still reports 4.
    const int32_t count = GetCharaOrderCount();
    for (int32_t pos = 0; pos < count; ++pos) {
        const int32_t character = GetCharaAtOrderPos(pos);
        // The range test keeps the visitors inside the per-character arrays of the profile, and
        // the test for negative values has to come before the cast to unsigned.
        if (character < 0 || character >= kProfileCharas || !IsCharaSelectable(uint32_t(character))) continue;
        visit(character, pos);
    }
}

void PlayPanelSe(int32_t element)
{
    CSoundEffect_Manager::Play("normal_se", element);
}

}  // namespace

CNetworkPlayerInfoPanel::CNetworkPlayerInfoPanel()
{
    slide.animate = true;
    fade.animate = true;
}

// Open runs this first, so each opening starts on page 0 with the first sort keys and the first
// matchup row, whatever the last one left behind.
void CNetworkPlayerInfoPanel::ResetState()
{
    state = kReset;
    finished = false;
    finishedResult = result = 0;
    profileRequest = false;
    openingKind = 1;
    focus = true;
    page = 0;
    downloadState = kProfileReady;
    summary.Reset();
    name.clear();
    comment.clear();
    slide = CPowPosMover();
    fade = CPowPosMover();
    // The two assignments above replace the movers together with the flag the constructor set, so
    // it has to be set again.
    slide.animate = fade.animate = true;
    firstLine = CNetworkMenuHelpBar();
    secondLine = CNetworkMenuHelpBar();
    window.Release();
    statsList.Reset();
    recordList.Reset();
    countList.Reset();
    for (CNetworkCharaValueList& list : valueLists) list.Reset();
    statsSortKey = matchupSortKey = matchupRow = 0;
    statsPageList.Clear();
    matchupBoard.Clear();
    for (CNetworkProfileBoardPanel& board : valueBoards) board.Clear();
    infoCard.Clear();
    // A card still loading stays with the loader, which lets it go once done.
    cardHandOver.reset();
    matchupSelector.Clear();
    boardData = NETWORK_PROFILE_BOARD_DATA{};
    activity.Clear();
    activity.ScrollToTop();
}

// Set the layer before Open: the help lines are given theirs there, while the window and the texts
// read it at each draw.
void CNetworkPlayerInfoPanel::SetPanelLayer(int32_t layer)
{
    g_panelLayer = layer;
}

int32_t CNetworkPlayerInfoPanel::GetPanelLayer()
{
    return g_panelLayer;
}

int32_t CNetworkPlayerInfoPanel::SituationMessage(bool first, int32_t kind, bool second)
{
    // The two flags form an index from 0 to 3, with first worth 2 and second worth 1. For kind 1,
    // first alone gives index 2 and message 42; with neither flag kind 1 gives 41 and kind 2 gives
    // 46. Any other kind falls back to 44.
    const int32_t which = (first ? 2 : 0) + (second ? 1 : 0);
    static constexpr int32_t kKind1[4] = {41, 43, 42, 44};
    static constexpr int32_t kKind2[4] = {46, 48, 47, 49};
    if (kind == 1) return kKind1[which];
    if (kind == 2) return kKind2[which];
    return 44;
}

// Fills the upper line with the message, after an optional prefix, and the lower line with the
// page count. A null or empty prefix adds no leading space.
void CNetworkPlayerInfoPanel::SetLines(int32_t message, int32_t value, int32_t total, const char* prefix)
{
    std::string first = prefix != nullptr ? prefix : "";
    if (!first.empty()) first += " ";
    first += GetHelpMessageText(message);
    // value counts from 0. On the second page of six it is 1, which gives row 58, the number 2,
    // row 63, the number 6 and row 64. Six pages use rows 57 to 62 for their names, so a seventh
    // would run into row 63, the text between the numbers.
    const std::string second = std::string(GetKeyGuideRowText(57 + value)) + std::to_string(value + 1) +
                               GetKeyGuideRowText(63) + std::to_string(total) + GetKeyGuideRowText(64);
    firstLine.text = first;
    secondLine.text = second;
    secondLine.anchorX = 160;
    secondLine.anchorY = 626;
}

std::string CNetworkPlayerInfoPanel::CaptionText(const char* text)
{
    // Null and empty text give an empty string, so the prefix does not appear on its own.
    if (text == nullptr || text[0] == '\0') return "";
    return std::string(PanelText(kCommentPrefix)) + text;
}

void CNetworkPlayerInfoPanel::Open(int32_t kind, const CNetworkMatchLog* activityLog)
{
    // The reset has to come first: it puts openingKind back to 1, clears the activity page and
    // replaces the help lines and movers that are set up below.
    ResetState();
    openingKind = kind;
    RefreshActivity(activityLog);
    firstLine.Open(41, GetPanelLayer() + 2, true, HelpBarAlign::kRight);
    secondLine.Open(51, GetPanelLayer() + 2, false, HelpBarAlign::kLeft);
    window.LoadWindow();
    // The slide runs from 0 to 100 and the fade from 0 to 255 over the same number of frames;
    // DrawWindow turns them into an offset and an alpha.
    slide.Start(0.0f, 100.0f, kWindowFrames, 1.0f);
    fade.Start(0.0f, 255.0f, kWindowFrames, 1.0f);
    state = kOpening;
}

// Rebuilds the activity page from a match log; a null log leaves the page empty. The page is
// handed the addresses of activityBlock and openingKind, so both must stay alive and in place
// while it is in use.
void CNetworkPlayerInfoPanel::RefreshActivity(const CNetworkMatchLog* activityLog)
{
    if (activityLog == nullptr) {
        activity.Clear();
        return;
    }
    FillActivityStatistics(*activityLog, activityBlock.get());
    // The opening kind is the page's mode: a panel opened from the replay board (kind 2) names the
    // result marks row by its alternate label.
    activity.Reset(activityBlock.get(), &openingKind);
}

// Calls before opening, during closing or after the finish do nothing, so a repeated call does not
// start the return again. A close requested by the owner leaves result at the 0 set by ResetState,
// while the panel's own close keys set 1 first.
void CNetworkPlayerInfoPanel::Close()
{
    if (state == kReset || state == kClosing || state == kFinished) return;
    slide.StartReturn();
    fade.StartReturn();
    firstLine.Close();
    secondLine.Close();
    state = kClosing;
}

bool CNetworkPlayerInfoPanel::WindowArrived() const
{
    return slide.IsDone() && fade.IsDone();
}

void CNetworkPlayerInfoPanel::Update()
{
    // The movers and help lines advance before the state is looked at, so an arrival is acted on
    // in the frame it happens, and they keep moving in every state.
    slide.Update();
    fade.Update();
    firstLine.Update();
    secondLine.Update();
    switch (state) {
    case kOpening:
        if (WindowArrived()) state = kBuilding;
        return;
    case kBuilding:
        // The shown profile: downloading waits, a failed download shows the error view.
        GetRankingPageData().CopyProfileOut(&summary);
        downloadState = summary.downloadState;
        if (downloadState == kProfileFailed || downloadState == kProfileRefused) {
            // The error view's key guide: only the key that closes it.
            firstLine.ChangeMessage(kErrorHelpMessage, GetPanelLayer() + 2);
            state = downloadState == kProfileFailed ? kDownloadFailed : kDownloadRefused;
        } else if (downloadState == kProfileReady) {
            BuildPages();
            state = kLoadingCard;
        }
        return;
    case kLoadingCard:
        // The card loader fills a card of its own; the panel takes its pictures once it is done,
        // or goes on with the shared tables' pictures when the loader will not finish it.
        if (cardHandOver != nullptr) {
            if (!TakeNetworkPlayerBoardHandOver(*cardHandOver, infoCard.card) &&
                IsNetworkPlayerBoardHandOverPending(*cardHandOver))
                return;
            cardHandOver.reset();
        }
        ShowPageLines();
        state = kShowingPages;
        return;
    case kShowingPages: UpdatePages(); return;
    case kDownloadFailed:
    case kDownloadRefused: {
        CPadState pad;
        ReadOnlineMenuPad(pad);
        // Cancel closes the error view for any opening kind. Kind 1 also accepts confirm, and kind
        // 2 accepts button 0 instead.
        const bool closeKey = pad.IsCancelPressed() || (openingKind == 1 && pad.IsConfirm(1)) ||
                              (openingKind == 2 && pad.Test(1u << 0, 1));
        if (!closeKey) return;
        PlayCancelSe();
        result = 1;
        Close();
        return;
    }
    case kClosing:
        if (!slide.IsDone() || !fade.IsDone()) return;
        // The result is published together with the finished flag only after the window is gone,
        // so the owner can poll finished alone.
        finished = true;
        finishedResult = result;
        state = kFinished;
        return;
    default: return;
    }
}

// The lines name the situation of the opening kind and count the page out of the six.
void CNetworkPlayerInfoPanel::ShowPageLines()
{
    SetLines(SituationMessage(false, openingKind, false), page, kPages, nullptr);
}

void CNetworkPlayerInfoPanel::BuildPages()
{
    // The counts are clamped before anything is derived from them; the lists, the card data and
    // the totals all read this copy.
    summary.ClampCounts();
    name = summary.name;
    comment = summary.comment;
    BuildStatistics();
    recordList.Reset();
    ForEachListedCharacter([&](int32_t character, int32_t pos) {
        const CNetworkProfileCharaBlock& block = summary.blocks[size_t(character)];
        if (block.hasPlay != 0) recordList.Append(character, pos, block.record);
    });
    // Sorting comes before BuildMatchup, which uses this list's order to turn matchupRow into a
    // character.
    recordList.Sort();
    matchupRow = 0;
    BuildMatchup();
    BuildValueLists();
    boardData = NETWORK_PROFILE_BOARD_DATA::FromSummary(summary);
    // A null hand-over means there is nothing to wait for, and kLoadingCard then goes straight on
    // to the pages.
    cardHandOver = infoCard.Setup(boardData);
}

// Page 1: the played characters' points, matches, wins and best streak, with their recent
// results for the win rate, and the profile's totals as the last row.
void CNetworkPlayerInfoPanel::BuildStatistics()
{
    // The list is rebuilt from the profile each time, since this also runs after every change of
    // the sort key.
    statsList.Reset();
    const auto valuesOf = [](const CNetworkProfileCharaBlock& block, uint32_t (&values)[4]) {
        values[0] = block.rating;
        values[1] = block.totalPlayed;
        values[2] = block.totalWon;
        values[3] = block.longestStreak;
    };
    ForEachListedCharacter([&](int32_t character, int32_t pos) {
        const CNetworkProfileCharaBlock& block = summary.blocks[size_t(character)];
        if (block.hasPlay == 0) return;
        uint32_t values[4];
        valuesOf(block, values);
        statsList.Append(character, pos, values, block.record, block.recent);
    });
    const CNetworkProfileCharaBlock& all = summary.blocks[kProfileTotalIndex];
    uint32_t totals[4];
    valuesOf(all, totals);
    // The points of the totals row come from the profile itself and replace the rating that
    // valuesOf copied from the totals block.
    totals[0] = uint32_t(summary.points);
    // The totals go in as the extra row and not through Append, which keeps them apart from the
    // characters' entries.
    statsList.SetExtra(totals, all.record, all.recent);
    statsList.Sort(statsSortKey);
    statsPageList.SetStatsList(&statsList);
}

// Page 2: the matches and wins of the character under the row cursor against each opponent.
void CNetworkPlayerInfoPanel::BuildMatchup()
{
    // Cleared before the early return, so a profile without played characters gets an empty
    // opponent list and not the previous one.
    countList.Reset();
    if (recordList.count == 0) {
        matchupBoard.Setup(kMatchupPage, &countList, &recordList);
        return;
    }
    // The return above guarantees at least one entry here; with none the upper bound would be -1,
    // and std::clamp is undefined when the bounds are reversed.
    matchupRow = std::clamp(matchupRow, 0, recordList.count - 1);
    const int32_t selected = recordList.entries[size_t(matchupRow)].character;
    const CNetworkProfileCharaBlock& block = summary.blocks[size_t(selected)];
    ForEachListedCharacter([&](int32_t opponent, int32_t pos) {
        // Opponents never met are left out, so the length of this list depends on the selected
        // character.
        if (block.played[opponent] != 0) countList.Append(opponent, pos, block.played[opponent], block.won[opponent]);
    });
    countList.Sort(matchupSortKey);
    matchupBoard.Setup(kMatchupPage, &countList, &recordList);
    matchupBoard.selection = matchupRow;
}

// Pages 3 and 4: the characters' points and their matches this month.
void CNetworkPlayerInfoPanel::BuildValueLists()
{
    valueLists[0].ResetForPage(3);
    valueLists[1].ResetForPage(4);
    ForEachListedCharacter([&](int32_t character, int32_t pos) {
        const CNetworkProfileCharaBlock& block = summary.blocks[size_t(character)];
        // Each list has its own condition: a character with points but no matches this month
        // appears on the points page only.
        if (block.rating != 0) valueLists[0].Append(character, pos, block.rating, block.record);
        if (block.monthPlayed != 0) valueLists[1].Append(character, pos, block.monthPlayed, block.record);
    });
    valueLists[0].Sort();
    valueLists[1].Sort();
    valueBoards[0].Setup(kFirstValuesPage, &valueLists[0]);
    valueBoards[1].Setup(kSecondValuesPage, &valueLists[1]);
}

void CNetworkPlayerInfoPanel::UpdatePages()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    const uint8_t direction = DirectionByte(pad.Direction(), 1);
    if (direction == 4 || direction == 6) {
        // Left adds kPages - 1 instead of subtracting 1, which keeps the dividend from going
        // negative: from page 0 it gives (0 + 5) % 6 = 5, the last page. The checks below already
        // see the new page.
        page = (page + (direction == 6 ? 1 : kPages - 1)) % kPages;
        ShowPageLines();
        PlayCursorSe();
    }
    if (page == kMatchupPage && recordList.count > 0) {
        // Button 4 moves down a row and wins when button 5 is pressed in the same frame.
        const int32_t step = pad.Test(1u << 4, 1) ? 1 : pad.Test(1u << 5, 1) ? -1 : 0;
        if (step != 0) {
            // Adding the count before the modulo makes the row wrap upwards as well: with 5
            // entries, row 0 and step -1 give 4.
            matchupRow = (matchupRow + step + recordList.count) % recordList.count;
            PlayCursorSe();
            // The opponents belong to the selected character, so a new row needs a new list.
            BuildMatchup();
        }
    }
    // With a single character there is nothing to reorder, so the key is ignored. GetSortCaption
    // uses the same condition and hides the caption in that case.
    if (page == kStatsPage && statsList.count > 1 && pad.Test(1u << 8, 1)) {
        statsSortKey = (statsSortKey + 1) % 4;
        PlayPanelSe(kSortSound);
        BuildStatistics();
    }
    // countList may just have been rebuilt by a row change above, so this tests the opponents of
    // the character now selected.
    if (page == kMatchupPage && countList.count >= 2 && pad.Test(1u << 8, 1)) {
        matchupSortKey = (matchupSortKey + 1) % 3;
        PlayPanelSe(kSortSound);
        BuildMatchup();
    }
    // Raises a flag for the owner and leaves the panel open. Returning here means the close keys
    // and scrolling are not looked at in this frame.
    if (pad.Test(1u << 1, 1)) {
        profileRequest = true;
        return;
    }
    // Confirm closes the pages for every opening kind, unlike in the error view.
    if (pad.IsCancelPressed() || pad.IsConfirm(1)) {
        PlayCancelSe();
        result = 1;
        Close();
        return;
    }
    // The activity page handles its own input, and the card page has no list to scroll.
    if (page == kActivityPage) activity.HandleInput();
    else if (page >= kStatsPage) PageList(page).Scroll();
}

// Returns a caption only where the page has something to sort, with the same limits as the key
// handling in UpdatePages; the activity page has a fixed caption.
std::string CNetworkPlayerInfoPanel::GetSortCaption() const
{
    if (page == kStatsPage && statsList.count > 1)
        return std::string(PanelText(kSortPrefix)) + PanelText(kStatsKeyRows[statsSortKey]);
    if (page == kMatchupPage && countList.count >= 2)
        return std::string(PanelText(kSortPrefix)) + PanelText(kMatchupKeyRows[matchupSortKey]);
    if (page == kActivityPage) return PanelText(kActivitySortCaption);
    return "";
}

void CNetworkPlayerInfoPanel::DrawWindow()
{
    // Both positions are clamped, so a value outside the range cannot give an invalid alpha or
    // move the window past its resting place. With the slide at 0 the window sits at x 740, and at
    // 100 it rests at 640; closing takes it back to the right.
    const int32_t alpha = std::clamp(int32_t(fade.position), 0, 255);
    const int32_t offset = 100 - std::clamp(int32_t(slide.position), 0, 100);
    window.Draw(640 + offset, 360, GetPanelLayer(), alpha);
}

void CNetworkPlayerInfoPanel::Draw(bool withPage)
{
    if (state == kReset || state == kFinished) return;
    DrawWindow();
    // Without focus only the help lines disappear; the window and its contents are still drawn.
    if (focus) {
        firstLine.Draw();
        secondLine.Draw();
    }
    const int32_t textLayer = GetPanelLayer() + 3;
    switch (state) {
    case kBuilding:
    case kLoadingCard:
        // While the card is loading the profile is already there, so this state shows the window
        // without the loading text.
        if (downloadState == kProfileDownloading) DrawNetworkMenuTextCentered(640, 351, PanelText(kLoadingText), textLayer);
        return;
    case kShowingPages:
        DrawPlayerName(textLayer);
        if (!comment.empty()) {
            // The downloaded comment is outside text too: measured and drawn raw.
            SetNetworkMenuTextColor(kCaptionColour);
            const std::string line = CaptionText(comment.c_str());
            const int32_t width = GetRawTextWidth(line.c_str());
            SetNetworkMenuRawText(true);
            DrawNetworkMenuText(1080 - width, 104, line.c_str(), textLayer);
            // Raw mode and colour apply to the text drawing as a whole, so both are put back
            // before the caption and the page are drawn.
            SetNetworkMenuRawText(false);
            SetNetworkMenuTextColor(0xFFFFFFFFu);
        }
        if (const std::string caption = GetSortCaption(); !caption.empty())
            DrawNetworkMenuTextCentered(640, 160, caption.c_str(), textLayer);
        if (withPage) DrawPage();
        return;
    case kDownloadFailed:
    case kDownloadRefused: DrawNetworkMenuTextCentered(640, 351, PanelText(kErrorText), textLayer); return;
    default: return;
    }
}

// The downloaded name is outside text: drawn raw, so no tag or button word inside it acts, in the
// names' font of the language.
void CNetworkPlayerInfoPanel::DrawPlayerName(int32_t layer) const
{
    SetNetworkMenuRawText(true);
    SetNetworkMenuTextFont(GetNetworkMenuFontLanguageType() <= 8 ? 4 : 0);
    DrawNetworkMenuText(113, 195, name.c_str(), layer);
    // The font and raw mode must go back to their defaults here, or the texts drawn after the name
    // would use them too.
    SetNetworkMenuTextFont(0);
    SetNetworkMenuRawText(false);
}

void CNetworkPlayerInfoPanel::DrawStatsPage(int32_t layer)
{
    CNetworkLayoutCursor cursor;
    // The lines share this cursor and each part moves it on, so the order of the calls below is
    // the order on the screen.
    cursor.y = kListTop - 24;
    CNetworkBoardLines lines(&cursor);
    lines.DrawBoardInfoRow(kListX, layer);
    lines.Gap(6);
    lines.DrawBoardPlayerList(statsPageList, layer);
}

void CNetworkPlayerInfoPanel::DrawMatchupPage(int32_t layer)
{
    CNetworkLayoutCursor cursor;
    cursor.y = 180;
    CNetworkBoardLines lines(&cursor);
    lines.DrawDividerCaption(kMatchupCaption, kPageWidth, layer);
    lines.DrawRankingDivider(kPageWidth, layer);
    lines.DrawBoardTitleEntry(matchupSelector, matchupRow, layer);
    lines.DrawDividerCaption(kOpponentCaption, kPageWidth, layer);
    lines.DrawRankingDivider(kPageWidth, layer);
    CNetworkPlayerList& list = matchupBoard.list;
    lines.DrawBoardPlayerList(list, layer);
    // The bar appears only when the rows are taller than the view. Its pulse counter advances with
    // each draw of the bar, so it stands still while none is needed.
    if (list.count * kRowPitch > list.viewHeight) {
        DrawScrollBar(915, 290, -list.scroll, list.viewHeight, list.count * kRowPitch, 300, 255, scrollPulse_++, layer);
    }
}

void CNetworkPlayerInfoPanel::DrawPage()
{
    const int32_t layer = GetPanelLayer() + 5;
    switch (page) {
    case kProfilePage:
        // Set on each draw so that the card follows a changed panel layer.
        infoCard.baseLayer = GetPanelLayer();
        infoCard.DrawProfileBoard(kBoardLeft, kBoardTop, boardData);
        return;
    case kStatsPage: DrawStatsPage(layer); return;
    case kMatchupPage: DrawMatchupPage(layer); return;
    case kFirstValuesPage:
    case kSecondValuesPage: PageList(page).Draw(kListX, kListTop, layer); return;
    case kActivityPage: {
        CNetworkLayoutCursor cursor;
        cursor.y = 180;
        CNetworkBoardLines lines(&cursor);
        lines.DrawDividerCaption(kActivityCaption, kPageWidth, layer);
        lines.DrawRankingDivider(kPageWidth, layer);
        lines.Gap(12);
        // The activity page is drawn at an absolute position and not through the board lines, so
        // the height the cursor still holds as pending has to be added by hand.
        activity.Draw(340, cursor.y + cursor.pendingHeight, 20, layer);
        return;
    }
    default: return;
    }
}
