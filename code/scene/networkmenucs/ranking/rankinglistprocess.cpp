/*
 * Runs the list screen of the online rankings and replay lists and paints its rows from the shared
 * ranking page data. Open resets the screen state, prepares notes, column layout and visual, and
 * leaves the state at opening. Update then follows the visual until it reports shown, and after a
 * close until it reports its closed state, when the result is published. Draw adds captions, rows
 * and scroll bar only while the list is open or closing on request. Captions go by the displayed
 * kind and rows by the column kind, both placed through one cursor, so each line starts with
 * BeginKind and draws its columns in order.
 */
#include "code/scene/networkmenucs/ranking/rankinglistprocess.h"

#include <cstring>

#include "code/scene/networkmenucs/ranking/rankingboards.h"
#include "code/scene/networkmenucs/ranking/rankinglayout.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kListTextLayer = 109;
constexpr int32_t kScrollBarLayer = 107;
constexpr int32_t kCaptionLayer = 105;
constexpr int32_t kPairGap = 30;
// ranking.csv: the versus text between a replay's players and the two players' captions.
constexpr int32_t kVersusText = 81;
constexpr int32_t kFirstPlayerCaption = 83;
constexpr int32_t kSecondPlayerCaption = 84;
// Also the colour of the marker beside the local user's name.
constexpr uint32_t kVersusColour = 0xFFFFE860u;

const char* ListRankingText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
}

// The ranking kind whose line a column kind is laid out on (the replay lists take the
// per-character tally's line).
int32_t KindOfLayout(int32_t layout)
{
    // Indexed by column kind 0 to 6. The two win-record rankings share column kind 1, so rows of
    // the second are laid out on the first one's line, while the captions use the displayed kind
    // itself.
    static constexpr int32_t kKinds[kReplayRowKind + 1] = {
        kRankingKindScore, kRankingKindWinRecord, kRankingKindTally, kRankingKindTotal,
        kRankingKindPlayTime, kRankingKindTallyByCharacter, kRankingKindTallyByCharacter};
    return layout >= 0 && layout <= kReplayRowKind ? kKinds[layout] : -1;
}

bool IsWinRecordKind(int32_t kind)
{
    return kind == kRankingKindWinRecord || kind == kRankingKindWinRecordSecond;
}

CNetworkRankRowInfo RowPlayer(const char* name, uint64_t account)
{
    CNetworkRankRowInfo info;
    info.present = true;
    info.name.valid = true;
    info.name.userId = account;
    // strncpy adds no terminator when the name fills the space, so the last byte is kept out of
    // the copy and must already be zero in the new info.
    std::strncpy(info.name.storedName, name, sizeof info.name.storedName - 1);
    return info;
}

}  // namespace

// Row 2500 of 5000 becomes 500 of 1000, while 40 of 999 passes through unchanged. A total of zero
// also takes the early return, so the division never sees it.
RankingScrollPosition ScaleRankingScrollPosition(int32_t first, int32_t total)
{
    if (total < 1000) return {first, total};
    return {int32_t(int64_t(first) * 1000 / total), 1000};
}

int32_t RankingHelpMessage(int32_t listMode, int32_t kind, bool filtered)
{
    // The rankings that count (the win records and the tally) have their own pair.
    int32_t pair = 0;
    // The list mode is tested first because a replay list numbers its kinds separately; they must
    // not be compared with the ranking kinds.
    if (listMode != kRankingListRankings) pair = 2;
    else if (IsWinRecordKind(kind) || kind == kRankingKindTally) pair = 1;
    // The filtered message follows its plain one. A win record around the player is pair 1, index
    // 3, message 38; an unfiltered replay list is pair 2, index 4, message 37.
    return filtered ? kRankingHelpMessages[pair * 2 + 1] : kRankingHelpMessages[pair * 2];
}

CNetworkRankingListProcess& GetNetworkRankingListProcess()
{
    static CNetworkRankingListProcess process;
    return process;
}

// Leaves the lent help bar, the scroll bar's pulse and the replay figures alone, so the owner need
// not lend the bar again after each Open.
void CNetworkRankingListProcess::Reset()
{
    mode = 0;
    state = RankingListState::kIdle;
    finished = false;
    finishedResult = 0;
    result = 0;
    closeRequest = false;
    listPosition = 0;
    listTotal = 0;
    filtered = false;
    visual.Reset();
    // The columns work on this object's own cursor, which the painters below read back to place
    // their texts, markers and figures.
    columns_.Setup(this, &cursor_);
}

// The mode is stored after Reset, which zeroes it. Reset also clears the filter switch, the close
// request and the list position, so an owner has to set those after Open.
void CNetworkRankingListProcess::Open(int32_t listMode, int32_t kind, int32_t character, int32_t row)
{
    Reset();
    mode = listMode;
    // The replay lists name their two players over the rows; the rankings have no notes.
    if (mode == kRankingListReplays) SetRankingNoteTexts(ListRankingText(kFirstPlayerCaption), ListRankingText(kSecondPlayerCaption));
    else SetRankingNoteTexts("", "");
    // The columns start again on the ranking layout; the placement record from its defaults, its
    // extent the list's widest column.
    columns_.Layout().ResetToRanking();
    // The layout goes back to the ranking columns before its widths are measured; otherwise the
    // extent would come from the columns of the list shown before.
    CNetworkListMenuVisual& placement = columns_.Layout().Placement();
    placement.Reset();
    placement.extent = LargestWidth(columns_.Layout().Widths());
    visual.Open(listMode, kind, character, row);
    state = RankingListState::kOpening;
}

// Picks the message from the mode, so it belongs after Open. It starts with kind 0, unfiltered;
// the header row swaps in the message of the displayed kind once the bar is shown.
void CNetworkRankingListProcess::OpenHelpBar()
{
    constexpr int32_t kHelpBarLayer = 113;
    if (helpBar != nullptr) helpBar->Open(RankingHelpMessage(mode, 0, false), kHelpBarLayer, true, HelpBarAlign::kRight);
}

void CNetworkRankingListProcess::CloseHelpBar()
{
    if (helpBar != nullptr) helpBar->Close();
}

// Takes effect at once, whatever the state, and closes the help bar too. A close request instead
// waits for Update in the open state and leaves the bar to its owner.
void CNetworkRankingListProcess::RequestClose()
{
    result = 1;
    CloseHelpBar();
    visual.Close();
    state = RankingListState::kClosing;
}

// Both values are kept unscaled; the scaling happens on each draw.
void CNetworkRankingListProcess::SetListPosition(int32_t first, int32_t total)
{
    listPosition = first;
    listTotal = total;
}

// Steps the help bar in every state, even idle, so that it can finish its own closing after the
// list has closed.
void CNetworkRankingListProcess::Update()
{
    if (helpBar != nullptr) helpBar->Update();
    switch (state) {
    case RankingListState::kOpening:
        visual.Update();
        if (visual.state == RankingScreenState::kShown) state = RankingListState::kOpen;
        return;
    case RankingListState::kOpen:
        // A request made during opening stays set and is taken on the first update in the open
        // state. The visual is only told to close here; its first closing step comes with the next
        // update.
        if (closeRequest) {
            result = 3;
            visual.closing = true;
            state = RankingListState::kClosingOnRequest;
            return;
        }
        visual.Update();
        return;
    case RankingListState::kClosing:
    case RankingListState::kClosingOnRequest: {
        visual.Update();
        const bool onRequest = state == RankingListState::kClosingOnRequest;
        // The visual's own closed states: 4 after a close, 6 after a close request.
        if (visual.state != (onRequest ? RankingScreenState::kFaded : RankingScreenState::kClosed)) return;
        state = onRequest ? RankingListState::kClosedOnRequest : RankingListState::kClosed;
        // Runs once per opening: the closed states fall to the default case, so the result, 1 or
        // 3, stays readable until the next Reset.
        finishedResult = result;
        finished = true;
        return;
    }
    default: return;
    }
}

void CNetworkRankingListProcess::Draw()
{
    if (state != RankingListState::kIdle) visual.Draw();
    // After RequestClose the rows, captions and scroll bar vanish at once while the visual plays
    // out; after a close request they stay until it has faded.
    if (state == RankingListState::kOpen || state == RankingListState::kClosingOnRequest) DrawList();
    if (helpBar != nullptr) helpBar->Draw();
}

// Besides drawing the captions, keeps the help bar's message in step with the displayed kind and
// the filter, which can change while the list is open.
void CNetworkRankingListProcess::DrawHeaderRow()
{
    // The value column after the rank and name captions, by ranking kind, and whether its caption
    // stands right-aligned (the win records show their three columns instead).
    static constexpr int32_t kValueCaption[kRankingGroup0Kinds] = {
        kRankingColumnScore, kRankingColumnWins,     kRankingColumnWins,          kRankingColumnTally,
        kRankingColumnTotal, kRankingColumnPlayTime, kRankingColumnTallyByCharacter};
    static constexpr bool kValueRight[kRankingGroup0Kinds] = {true, false, false, false, true, false, false};
    const int32_t kind = GetRankingPageData().displayedKind;
    // Guards the caption tables below against a kind outside the group of the current mode;
    // neither captions nor help message change then.
    if (kind < 0 || kind >= (mode == kRankingListRankings ? kRankingGroup0Kinds : kRankingGroup1Kinds)) return;
    if (helpBar != nullptr && helpBar->state == NetworkPanelPhase::kShown) {
        const int32_t message = RankingHelpMessage(mode, kind, filtered);
        // This runs on every drawn frame, so a change is asked for only when the message differs.
        // The bar keeps its layer.
        if (helpBar->messageId != message) helpBar->ChangeMessage(message, helpBar->layer);
    }
    if (mode != kRankingListRankings) {
        DrawReplayCaptions();
        return;
    }
    columns_.BeginKind(kind, 0);
    columns_.DrawCaptionRight(kRankingColumnRank);
    columns_.DrawCaptionCentred(kRankingColumnNameWithAvatar);
    if (IsWinRecordKind(kind)) {
        // Wins, losses and the win rate, 30 apart.
        columns_.DrawCaptionCentred(kRankingColumnWins);
        columns_.DrawSpacer(kPairGap);
        columns_.DrawCaptionCentred(kRankingColumnLosses);
        columns_.DrawSpacer(kPairGap);
        columns_.DrawCaptionCentred(kRankingColumnWinRate);
        return;
    }
    if (kValueRight[kind]) columns_.DrawCaptionRight(kValueCaption[kind]);
    else columns_.DrawCaptionCentred(kValueCaption[kind]);
}

// The replay lists' captions: the two players' texts 150 px either side of the versus column's
// centre, the versus text between them, then the date's caption.
void CNetworkRankingListProcess::DrawReplayCaptions()
{
    columns_.BeginKind(KindOfLayout(kReplayRowKind), 0);
    columns_.DrawCaptionRight(kRankingColumnRank);
    columns_.DrawSpacer(GetRankingHeaderCaptionWidth());
    // Read after the spacer, since the cursor then describes the versus column. With a cell at 400
    // and a width of 300 the centre is 550: the first text ends at 400 and the second starts at
    // 700.
    const int32_t centre = cursor_.CellX() + cursor_.pendingWidth / 2;
    SetNetworkMenuTextSize(18);
    DrawNetworkMenuTextRight(centre - 150, kRankingCaptionY, GetRankingNoteText(0), kCaptionLayer);
    DrawNetworkMenuText(centre + 150, kRankingCaptionY, GetRankingNoteText(1), kCaptionLayer);
    DrawNetworkMenuTextCentered(centre, kRankingCaptionY, ListRankingText(kVersusText), kCaptionLayer);
    // The text size outlives this method, so it is put back before the date's caption is drawn.
    SetNetworkMenuTextScale(100, 100);
    columns_.DrawCaptionCentred(kRankingColumnDate);
}

// The captions come before the status check, so they stay up during a kind or board switch. While
// the first page loads only the captions and the scroll bar are drawn.
void CNetworkRankingListProcess::DrawList()
{
    const CNetworkRankingPageData& store = GetRankingPageData();
    const int32_t layout = store.columnKind;
    const int32_t count = store.RowCount(layout);
    DrawHeaderRow();
    const RankingListStatus status = store.listStatus;
    if (status < RankingListStatus::kFirstPageLoading) return;
    if (status != RankingListStatus::kFirstPageLoading) {
        // The count is tested as well as the status, so a page without rows shows the message
        // instead of a cursor over nothing.
        if (status == RankingListStatus::kEmpty || count == 0) {
            SetNetworkMenuTextSize(18);
            // Text 66 is also what a pending row shows.
            DrawNetworkMenuTextCentered(640, 350, ListRankingText(66), kListTextLayer);
            SetNetworkMenuTextScale(100, 100);
        } else {
            visual.DrawCursor(count);
            // A page table can hold 32 rows; stopping at ten also keeps the row index inside the
            // replay figures' array.
            for (int32_t i = 0; i < count && i < kRankingListDrawnRows; ++i) DrawRow(layout, i);
        }
    }
    const RankingScrollPosition bar = ScaleRankingScrollPosition(listPosition, listTotal);
    const int32_t rows = mode == kRankingListRankings ? 8 : 9;
    // The bar spans 8 ranking rows or 9 replay rows less 16, then scaled. A row metric of 50 would
    // give 8 * 50 - 16 = 384 and a height of 309.
    const int32_t height = int32_t(float(ComputeRankingRowMetric() * rows - 16) * 0.805f);
    DrawScrollBar(1217, 200, bar.first, kRankingListDrawnRows, bar.total, height, 255, scrollPulse_++, kScrollBarLayer);
}

void CNetworkRankingListProcess::DrawRow(int32_t layout, int32_t i)
{
    const CNetworkRankingPageData& store = GetRankingPageData();
    const int32_t kind = KindOfLayout(layout);
    if (layout == kReplayRowKind) {
        const CReplayRow* replay = store.ReplayRow(i);
        if (replay == nullptr) return;
        // Kinds 1 to 3 select texts 66 to 68, as for the ranking rows below. An empty row draws
        // nothing.
        if (replay->kind >= kRankingRowPending && replay->kind <= kRankingRowMissing) {
            DrawRankingHeaderRow(i, replay->rank, ListRankingText(65 + replay->kind));
            return;
        }
        if (replay->kind == kRankingRowFilled) DrawReplayRow(*replay, i);
        return;
    }
    const CRankingRow* row = store.Row(layout, i);
    if (row == nullptr) return;
    if (row->kind >= kRankingRowPending && row->kind <= kRankingRowMissing) {
        // Rows 66-68 of the ranking texts: waiting, being read, missing.
        DrawRankingHeaderRow(i, row->rank, ListRankingText(65 + row->kind));
        return;
    }
    if (row->kind != kRankingRowFilled) return;
    columns_.BeginKind(kind, i);
    columns_.DrawNumberColumn(row->rank);
    columns_.DrawRow(0, 0, RowPlayer(row->name, row->account.id), true, true);
    // The high word is widened before the shift, which would otherwise lose it: high 1 and low 5
    // make 4294967301. Only the totals use all 64 bits; the other layouts read the low word.
    const int64_t score = int64_t(uint64_t(row->scoreHi) << 32 | row->scoreLo);
    switch (layout) {
    // The win records: the score is the wins, the details' first word the matches.
    case kRankingColumnsWinRecord: DrawPairColumns(row->w1, row->scoreLo); break;
    // The tallies count up to 999, centred in their column.
    case kRankingColumnsTally:
    case kRankingColumnsTallyByCharacter: columns_.DrawSmallCountColumn(row->scoreLo); break;
    case kRankingColumnsTotal: columns_.DrawInt64Column(score); break;
    case kRankingColumnsPlayTime: columns_.DrawTimeColumn(int32_t(row->scoreLo)); break;
    default: columns_.DrawScoreColumn(int32_t(row->scoreLo)); break;
    }
}

// Wins, losses (matches minus wins) and the win rate, 30 apart; counts shown up to 999,999.
void CNetworkRankingListProcess::DrawPairColumns(uint32_t matches, uint32_t wins)
{
    // Matches come first in the parameters but wins are drawn first. 5 wins of 10 matches give 5,
    // 5 and a rate of 50.00.
    columns_.DrawCountColumn(wins);
    columns_.DrawSpacer(kPairGap);
    columns_.DrawLossColumn(matches, wins);
    columns_.DrawSpacer(kPairGap);
    columns_.DrawWinRateColumn(matches, wins);
}

// A marker in front of the local user's name.
void CNetworkRankingListProcess::DrawUserMarker(bool isUser)
{
    if (!isUser) return;
    const int32_t y = GetRankingRowCentreY(columns_.Row());
    // The 10 px square starts 14 px before the coming column, leaving a gap of 4, and is centred
    // on the row. Its place comes from the cursor, so it must be drawn before the name's column.
    DrawColorRectSolid(nullptr, cursor_.x + cursor_.pendingWidth - 14, y - 5, 10, 10, kVersusColour, kListTextLayer,
                       true);
}

// The first player, the versus text, the second player's figure and name, and the upload date.
void CNetworkRankingListProcess::DrawReplayRow(const CReplayRow& replay, int32_t i)
{
    columns_.BeginKind(KindOfLayout(kReplayRowKind), i);
    columns_.DrawNumberColumn(replay.rank);
    const CReplayRowPlayer& first = replay.players[0];
    const CReplayRowPlayer& second = replay.players[1];
    DrawUserMarker(first.isUser);
    columns_.DrawRow(0, 0, RowPlayer(first.name, first.account), false, true);
    const char* versus = ListRankingText(kVersusText);
    SetNetworkMenuTextSize(18);
    const int32_t versusWidth = GetNetworkMenuTextWidth(versus);
    // Reserves the measured width plus 8 px, so the second player's columns move with the length
    // of the versus text.
    columns_.DrawSpacer(versusWidth + 8);
    // The versus text hangs from the row's lower edge: with a centre of 225 and a metric of 50 the
    // edge is 250 and the text stands at 218.
    const int32_t bottom = GetRankingRowCentreY(i) + ComputeRankingRowMetric() / 2;
    SetNetworkMenuTextColor(kVersusColour);
    DrawNetworkMenuText(cursor_.CellX(), bottom - 32, versus, kListTextLayer);
    SetNetworkMenuTextColor(0xFFFFFFFFu);
    SetNetworkMenuTextScale(100, 100);
    // Each drawn row has its own figure, set up again on every draw because scrolling puts other
    // replays in the same row.
    CNetworkAvatar& avatar = replayAvatars_[size_t(i)];
    const int32_t character = int32_t(second.p1);
    columns_.DrawAvatarColumn();
    // The figure's column is already taken at this point, so an unknown character leaves a blank
    // cell and the name keeps its place. Values too large for a signed number turn negative and
    // are refused as well.
    if (character >= 0 && character < kProfileCharas) {
        avatar.Setup(character, second.chara);
        avatar.Draw(cursor_.CellX(), GetRankingRowCentreY(i) - 23, 1, CNetworkAvatar::kWhite, kListTextLayer);
    }
    DrawUserMarker(second.isUser);
    columns_.DrawRow(0, 0, RowPlayer(second.name, second.account), false, true);
    columns_.DrawDateColumn(replay.year, replay.month, replay.day, replay.hour, replay.minute);
}
