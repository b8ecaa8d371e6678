#include "code/scene/networkmenucs/ranking/rankinglistprocess.h"

#include <cstring>

#include "code/scene/networkmenucs/ranking/rankinglayout.h"
#include "code/scene/networkmenucs/ranking/rankingrowstore.h"
#include "code/scene/networkmenucs/resources/netmenuresource.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/syswindow.h"

namespace {

constexpr int32_t kListTextLayer = 109;
constexpr int32_t kScrollBarLayer = 107;

const char* ListRankingText(int32_t row)
{
    return GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
}

// The ranking kind whose columns a page layout uses (layout 6: the replay lists).
int32_t KindOfLayout(int32_t layout)
{
    static constexpr int32_t kKinds[7] = {0, 1, 3, 4, 5, 6, 6};
    return layout >= 0 && layout < 7 ? kKinds[layout] : -1;
}

CNetworkRankRowInfo RowPlayer(const char* name, uint64_t account)
{
    CNetworkRankRowInfo info;
    info.present = true;
    info.name.valid = true;
    info.name.userId = account;
    std::strncpy(info.name.storedName, name, sizeof info.name.storedName - 1);
    return info;
}

}  // namespace

RankingScrollPosition ScaleRankingScrollPosition(int32_t first, int32_t total)
{
    if (total < 1000) return {first, total};
    return {int32_t(int64_t(first) * 1000 / total), 1000};
}

int32_t RankingHelpMessage(int32_t listMode, int32_t kind, bool filtered)
{
    int32_t pair = 0;
    if (listMode != 0) pair = 2;
    else if (kind >= 1 && kind <= 3) pair = 1;
    return filtered ? kRankingHelpMessages[pair * 2 + 1] : kRankingHelpMessages[pair * 2];
}

CNetworkRankingListProcess& GetNetworkRankingListProcess()
{
    static CNetworkRankingListProcess process;
    return process;
}

void CNetworkRankingListProcess::Reset()
{
    mode = 0;
    state = 0;
    finished = false;
    finishedResult = 0;
    result = 0;
    closeRequest = false;
    listPosition = 0;
    listTotal = 0;
    filtered = false;
    visual.Reset();
    columns_.Setup(this, &cursor_);
}

void CNetworkRankingListProcess::Open(int32_t listMode, int32_t kind, int32_t character, int32_t row)
{
    Reset();
    mode = listMode;
    // The placement record starts from its defaults; its extent is the list's widest column.
    CNetworkListMenuVisual& placement = columns_.Layout().Placement();
    placement.Reset();
    placement.extent = LargestWidth(columns_.Layout().Widths());
    visual.Open(listMode, kind, character, row);
    state = 1;
}

void CNetworkRankingListProcess::OpenHelpBar()
{
    constexpr int32_t kHelpBarLayer = 113;
    if (helpBar != nullptr) helpBar->Open(RankingHelpMessage(mode, 0, false), kHelpBarLayer, true, 3);
}

void CNetworkRankingListProcess::CloseHelpBar()
{
    if (helpBar != nullptr) helpBar->Close();
}

void CNetworkRankingListProcess::RequestClose()
{
    result = 1;
    CloseHelpBar();
    visual.Close();
    state = 3;
}

void CNetworkRankingListProcess::SetListPosition(int32_t first, int32_t total)
{
    listPosition = first;
    listTotal = total;
}

void CNetworkRankingListProcess::Update()
{
    if (helpBar != nullptr) helpBar->Update();
    switch (state) {
    case 1:
        visual.Update();
        if (visual.state == 2) state = 2;
        return;
    case 2:
        if (closeRequest) {
            result = 3;
            visual.closing = true;
            state = 5;
            return;
        }
        visual.Update();
        return;
    case 3:
    case 5:
        visual.Update();
        if (visual.state == (state == 3 ? 4 : 6)) {
            state = state == 3 ? 4 : 6;
            finishedResult = result;
            finished = true;
        }
        return;
    default: return;
    }
}

void CNetworkRankingListProcess::Draw()
{
    if (state >= 1 && state <= 6) visual.Draw();
    if (state == 2 || state == 5) DrawList();
    if (helpBar != nullptr) helpBar->Draw();
}

void CNetworkRankingListProcess::DrawHeaderRow()
{
    // Caption indexes after the rank (0) and name (3) captions, by ranking kind; -1: none.
    static constexpr int32_t kValueCaption[7] = {4, -1, -1, 8, 9, 10, 11};
    static constexpr bool kValueRight[7] = {true, false, false, false, true, false, false};
    const int32_t kind = GetRankingRowStore().displayedKind;
    if (kind < 0 || kind > (mode == 0 ? 6 : 9)) return;
    if (helpBar != nullptr && helpBar->state == 2) {
        const int32_t message = RankingHelpMessage(mode, kind, filtered);
        if (helpBar->messageId != message) helpBar->ChangeMessage(message, helpBar->layer);
    }
    if (mode != 0 && kind > 6) return;
    columns_.BeginKind(kind, 0);
    columns_.DrawCaptionRight(0);
    columns_.DrawCaptionCentred(3);
    if (mode != 0 || kValueCaption[kind] < 0) return;
    if (kValueRight[kind]) columns_.DrawCaptionRight(kValueCaption[kind]);
    else columns_.DrawCaptionCentred(kValueCaption[kind]);
}

void CNetworkRankingListProcess::DrawList()
{
    const CRankingRowStore& store = GetRankingRowStore();
    const int32_t layout = store.columnKind;
    const int32_t count = store.RowCount(layout);
    DrawHeaderRow();
    const int32_t pageState = store.listStatus;
    if (pageState < 3 || pageState > 8) return;
    if (pageState != 3) {
        if (pageState == 7 || count == 0) {
            SetNetworkMenuTextSize(18);
            DrawNetworkMenuTextCentered(640, 350, ListRankingText(66), kListTextLayer);
            SetNetworkMenuTextScale(100, 100);
        } else {
            visual.DrawCursor(count);
            for (int32_t i = 0; i < count && i < kRankingListDrawnRows; ++i) DrawRow(layout, i);
        }
    }
    const RankingScrollPosition bar = ScaleRankingScrollPosition(listPosition, listTotal);
    const int32_t rows = mode == 0 ? 8 : 9;
    const int32_t height = int32_t(float(ComputeRankingRowMetric() * rows - 16) * 0.805f);
    DrawScrollBar(1217, 200, bar.first, kRankingListDrawnRows, bar.total, height, 255, 0, kScrollBarLayer);
}

void CNetworkRankingListProcess::DrawRow(int32_t layout, int32_t i)
{
    const CRankingRowStore& store = GetRankingRowStore();
    const int32_t kind = KindOfLayout(layout);
    if (layout == kReplayRowKind) {
        const CReplayRow* replay = store.ReplayRow(i);
        if (replay == nullptr) return;
        if (replay->kind >= kRankingRowPending && replay->kind <= kRankingRowMissing) {
            DrawRankingHeaderRow(i, replay->rank, ListRankingText(65 + replay->kind));
            return;
        }
        if (replay->kind != kRankingRowFilled) return;
        columns_.BeginKind(kind, i);
        columns_.DrawNumberColumn(replay->rank);
        for (const CReplayRowPlayer& player : replay->players) {
            columns_.DrawRow(0, 0, RowPlayer(player.name, player.account), false, true);
        }
        columns_.DrawDateColumn(replay->year, replay->month, replay->day, replay->hour, replay->minute);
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
    const int64_t score = int64_t(uint64_t(row->scoreHi) << 32 | row->scoreLo);
    switch (layout) {
    // Kind 3 and kind 6 boards count up to 999, centred in their column.
    case 2:
    case 5: columns_.DrawSmallCountColumn(row->scoreLo); break;
    case 3: columns_.DrawInt64Column(score); break;
    case 4: columns_.DrawTimeColumn(int32_t(row->scoreLo)); break;
    default: columns_.DrawScoreColumn(int32_t(row->scoreLo)); break;
    }
}
