// The ranking page data: the rows the online ranking lists show, per column kind a table of up to
// 32 rows (entries or message rows standing for ranks not read yet) and the viewer's own row, the
// list's status words that the list screen reads (column kind, list and fetch status, totals,
// displayed kind and character, the around-the-user and alternate-row switches) and the profile
// summary of the player last looked at.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "code/scene/networkmenucs/ranking/profilesummary.h"
#include "network/profile/networkprofile.h"
#include "platform/storefront/npaccount.h"

constexpr int32_t kRankingRowTableRows = 32;
// The column kinds: the page layouts of the rankings (the two win-record rankings share one) and
// of the replay lists. Each has its own row table.
enum : int32_t {
    kRankingColumnsScore = 0,
    kRankingColumnsWinRecord = 1,
    kRankingColumnsTally = 2,
    kRankingColumnsTotal = 3,
    kRankingColumnsPlayTime = 4,
    kRankingColumnsTallyByCharacter = 5,
    kReplayRowKind = 6,
};
constexpr int32_t kRankingRowKinds = 6;
constexpr int32_t kRankingNameBytes = 64;

// What the list shows, as the ranking mode last prepared it: nothing yet, a kind or board switch
// under way, the first page loading, rows of which some are loading, pending or missing, an empty
// list, or every row shown.
enum class RankingListStatus : int32_t {
    kNone = 0,
    kSwitching = 2,
    kFirstPageLoading = 3,
    kRowsLoading = 4,
    kRowsPending = 5,
    kRowsMissing = 6,
    kEmpty = 7,
    kShown = 8,
};
// Writes the status's number (for test messages).
std::ostream& operator<<(std::ostream& out, RankingListStatus status);

// Row kinds: message rows for ranks waiting for their page, being read or missing, and entries.
enum : int32_t { kRankingRowEmpty = 0, kRankingRowPending = 1, kRankingRowLoading = 2, kRankingRowMissing = 3,
                 kRankingRowFilled = 4 };

struct CRankingRow {
    int32_t kind = kRankingRowEmpty;
    int32_t rank = 0;
    CNpAccountId account;
    bool flag = false;
    uint32_t first = 0, second = 0, third = 0;
    bool own = false;
    char name[kRankingNameBytes] = {};
    // The values the row keeps beside its columns.
    uint32_t w1 = 0, w3 = 0;
    uint32_t scoreLo = 0, scoreHi = 0;
    CNetworkCharaRecord chara;
};

struct CReplayRowPlayer {
    uint32_t p1 = 0, p2 = 0, p3 = 0;
    char name[kRankingNameBytes] = {};
    uint16_t code = 0;
    uint16_t p4 = 0;
    CNetworkCharaRecord chara;
    uint64_t account = 0;
    uint8_t flag = 0;
    bool isUser = false;
    bool rowIsUsers = false;
};

struct CReplayRow {
    int32_t kind = kRankingRowEmpty;
    int32_t rank = 0;
    uint64_t account = 0;
    std::array<CReplayRowPlayer, 2> players{};
    uint32_t tail = 0;
    // The upload time in local calendar fields.
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class CNetworkRankingPageData {
public:
    void Reset();
    // Empties the row tables (the status words stay).
    void ClearRows();
    // A message row for a rank in the table of the current column kind.
    void AddPendingRow(int32_t rank);
    void AddLoadingRow(int32_t rank);
    void AddMissingRow(int32_t rank);
    // Appends an entry to the table of a column kind 0-5; false when the table is full.
    bool AddRankingRow(int32_t columnKind, const CRankingRow& row);
    bool AddReplayRow(const CReplayRow& row);
    void SetOwnRow(int32_t columnKind, const CRankingRow& row);

    [[nodiscard]] int32_t RowCount(int32_t columnKind) const;
    // Row i of a column kind's table (null outside the rows added).
    [[nodiscard]] const CRankingRow* Row(int32_t columnKind, int32_t i) const;
    [[nodiscard]] const CReplayRow* ReplayRow(int32_t i) const;
    [[nodiscard]] const CRankingRow* OwnRow(int32_t columnKind) const;

    // The profile of the player last looked at: the replay board writes it in, the player
    // information panel copies it out. A summary claiming more character blocks than a profile
    // has keeps the 29 it holds (logged).
    void CopyProfileIn(const CNetworkProfileSummary& source);
    void CopyProfileOut(CNetworkProfileSummary* destination) const { *destination = profile_; }
    void ResetProfile() { profile_.Reset(); }

    int32_t columnKind = 0;
    RankingListStatus listStatus = RankingListStatus::kNone;
    int32_t fetchStatus = 0;
    int32_t displayedTotal = 0;
    // The ranking kind shown (0-6); the message rows are laid out by it.
    int32_t displayedKind = 0;
    int32_t displayedCharacter = 27;
    bool aroundUser = false;
    bool altRows = false;

private:
    void AddMessageRow(int32_t kind, int32_t rank);
    // False (logged) once the table of the kind holds its 32 rows.
    [[nodiscard]] bool HasRoom(int32_t kind) const;

    std::array<std::array<CRankingRow, kRankingRowTableRows>, kRankingRowKinds> tables_{};
    std::array<int32_t, kRankingRowKinds + 1> counts_{};
    std::array<CReplayRow, kRankingRowTableRows> replayRows_{};
    std::array<CRankingRow, kRankingRowKinds> ownRows_{};
    CNetworkProfileSummary profile_;
};

CNetworkRankingPageData& GetRankingPageData();
