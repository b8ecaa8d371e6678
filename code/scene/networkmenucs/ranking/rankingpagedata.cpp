/*
 * Keeps the one shared store of ranking and replay rows that the list screen reads back by column
 * kind and index. Rows are appended behind a count per table, and readers get null or zero for
 * anything outside the rows added. Message rows go to the table of the current column kind, so
 * that field must be set before they are added.
 */
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"

#include <algorithm>
#include <ostream>

#include "librariesandsdks/dxtools/files/eventlog.h"

std::ostream& operator<<(std::ostream& out, RankingListStatus status) { return out << int32_t(status); }

namespace {

bool IsRowKind(int32_t columnKind)
{
    return columnKind >= 0 && columnKind < kRankingRowKinds;
}

}  // namespace

CNetworkRankingPageData& GetRankingPageData()
{
    static CNetworkRankingPageData store;
    return store;
}

// Clears everything, including the own rows and the profile. The store stays at its address, so
// row pointers handed out earlier then show empty rows.
void CNetworkRankingPageData::Reset()
{
    *this = CNetworkRankingPageData();
}

// The own rows and the profile stay too.
void CNetworkRankingPageData::ClearRows()
{
    counts_.fill(0);
    for (auto& table : tables_) table.fill(CRankingRow());
    replayRows_.fill(CReplayRow());
}

void CNetworkRankingPageData::AddMessageRow(int32_t kind, int32_t rank)
{
    if (columnKind == kReplayRowKind) {
        CReplayRow row;
        row.kind = kind;
        row.rank = rank;
        AddReplayRow(row);
        return;
    }
    CRankingRow row;
    row.kind = kind;
    row.rank = rank;
    AddRankingRow(columnKind, row);
}

void CNetworkRankingPageData::AddPendingRow(int32_t rank)
{
    AddMessageRow(kRankingRowPending, rank);
}

void CNetworkRankingPageData::AddLoadingRow(int32_t rank)
{
    AddMessageRow(kRankingRowLoading, rank);
}

void CNetworkRankingPageData::AddMissingRow(int32_t rank)
{
    AddMessageRow(kRankingRowMissing, rank);
}

bool CNetworkRankingPageData::AddRankingRow(int32_t kind, const CRankingRow& row)
{
    // The kind is checked first because HasRoom indexes the counts without a check of its own.
    if (!IsRowKind(kind) || !HasRoom(kind)) return false;
    tables_[size_t(kind)][size_t(counts_[size_t(kind)]++)] = row;
    return true;
}

bool CNetworkRankingPageData::AddReplayRow(const CReplayRow& row)
{
    if (!HasRoom(kReplayRowKind)) return false;
    replayRows_[size_t(counts_[size_t(kReplayRowKind)]++)] = row;
    return true;
}

bool CNetworkRankingPageData::HasRoom(int32_t kind) const
{
    if (counts_[size_t(kind)] < kRankingRowTableRows) return true;
    // A page holds 32 rows: one more is refused and the table stays as it is.
    LogDataError("CNetworkRankingPageData", __LINE__, "row table %d full: a row past %d refused", kind,
                 kRankingRowTableRows);
    return false;
}

void CNetworkRankingPageData::SetOwnRow(int32_t kind, const CRankingRow& row)
{
    if (IsRowKind(kind)) ownRows_[size_t(kind)] = row;
}

int32_t CNetworkRankingPageData::RowCount(int32_t kind) const
{
    // The replay table counts as kind 6 here, though Row refuses it.
    return kind >= 0 && kind <= kReplayRowKind ? counts_[size_t(kind)] : 0;
}

const CRankingRow* CNetworkRankingPageData::Row(int32_t kind, int32_t i) const
{
    // The limit is the count, not the table size: with 3 rows added, index 3 gives null.
    if (!IsRowKind(kind) || i < 0 || i >= counts_[size_t(kind)]) return nullptr;
    return &tables_[size_t(kind)][size_t(i)];
}

const CReplayRow* CNetworkRankingPageData::ReplayRow(int32_t i) const
{
    if (i < 0 || i >= counts_[size_t(kReplayRowKind)]) return nullptr;
    return &replayRows_[size_t(i)];
}

const CRankingRow* CNetworkRankingPageData::OwnRow(int32_t kind) const
{
    // An own row that was never set is returned as an empty row, not as null, so callers must look
    // at its kind.
    return IsRowKind(kind) ? &ownRows_[size_t(kind)] : nullptr;
}

void CNetworkRankingPageData::CopyProfileIn(const CNetworkProfileSummary& source)
{
    profile_ = source;
    if (source.blockCount >= 0 && source.blockCount <= kProfileCharas) return;
    LogDataError("CopyProfileIn", __LINE__, "profile with %d character blocks: %d taken", source.blockCount,
                 kProfileCharas);
    // Only the block count is corrected: 40 becomes 29 and -2 becomes 0, so readers can loop up to
    // it.
    profile_.blockCount = std::clamp(source.blockCount, 0, int32_t(kProfileCharas));
}
