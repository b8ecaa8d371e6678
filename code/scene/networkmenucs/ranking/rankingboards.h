// What the online ranking mode keeps to read the storefront leaderboards: the board numbers of
// each ranking kind (an overall board and, for some kinds, one board per character), the board
// lists of both kind groups, the three request slots that fetch pages of a board, the record of
// the selected entry with its attached-data buffer, and the paging and look-up rules of the list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNpCppWebApiLeaderboardsGetRanking;
struct CNpMemberParam;

// The rankings (group 0) by what their lines show: a score; wins, losses and the win rate (two
// boards); a tally up to 999 (one board, and one with per-character boards); a large total; a
// play time. The numbers are the kind's place in the rankings' order.
enum RankingKind : int32_t {
    kRankingKindScore = 0,
    kRankingKindWinRecord = 1,
    kRankingKindWinRecordSecond = 2,
    kRankingKindTally = 3,
    kRankingKindTotal = 4,
    kRankingKindPlayTime = 5,
    kRankingKindTallyByCharacter = 6,
};

// The character index that stands for all characters.
constexpr int32_t kRankingAllCharacters = 27;
constexpr int32_t kRankingBoardListPairs = 32;
constexpr int32_t kRankingGroup0Kinds = 7;
constexpr int32_t kRankingGroup1Kinds = 10;

// -1 where a kind has no such board and for a group other than 0 and 1.
[[nodiscard]] int32_t GetRankingOverallBoard(int32_t group, int32_t kind);
[[nodiscard]] int32_t GetRankingCharacterBase(int32_t group, int32_t kind);
// Single-group forms: an unknown kind reads kind 0's board (group 0: 27; group 1: 210 and 211).
[[nodiscard]] int32_t GetRankingOverallBoardOfGroup0(int32_t kind);
[[nodiscard]] int32_t GetRankingCharacterBaseOfGroup0(int32_t kind);
[[nodiscard]] int32_t GetRankingOverallBoardOfGroup1(int32_t kind);
[[nodiscard]] int32_t GetRankingCharacterBaseOfGroup1(int32_t kind);

struct CNetworkRankingBoardList {
    struct Pair {
        int32_t board = 0;
        int32_t character = 0;
    };
    std::array<Pair, kRankingBoardListPairs> pairs{};
    int32_t count = 0;
    uint8_t singleBoard = 0;

    void Clear() { *this = CNetworkRankingBoardList(); }
    // False (nothing added) when the list is full.
    bool Add(int32_t board, int32_t character);
};

// The lists of both groups: 7 kinds of group 0, then 10 of group 1.
class CNetworkRankingBoardLists {
public:
    void Clear();
    // Clears, then fills both groups from the character display order.
    void Build();
    // Fills the group's lists: the overall board with character 27, then one board per valid,
    // living, selectable character in display order (at most 32 pairs).
    void BuildGroup(int32_t group);

    // Pair j of kind i of the group; 0 for another group or outside the lists.
    [[nodiscard]] int32_t Board(int32_t group, int32_t kind, int32_t pair) const;
    [[nodiscard]] int32_t Character(int32_t group, int32_t kind, int32_t pair) const;
    [[nodiscard]] const CNetworkRankingBoardList* List(int32_t group, int32_t kind) const;

private:
    [[nodiscard]] CNetworkRankingBoardList* MutableList(int32_t group, int32_t kind);
    std::array<CNetworkRankingBoardList, kRankingGroup0Kinds + kRankingGroup1Kinds> lists_{};
};

// One request slot of the ranking list.
class CNetworkRankingRequestSlot {
public:
    enum Kind : int32_t { kNone = 0, kRange = 1, kUsers = 2, kAroundLocalUser = 3 };

    CNetworkRankingRequestSlot();
    ~CNetworkRankingRequestSlot();
    CNetworkRankingRequestSlot(const CNetworkRankingRequestSlot&) = delete;
    CNetworkRankingRequestSlot& operator=(const CNetworkRankingRequestSlot&) = delete;

    // Frees the user list and any request, then a new request for that many entries of the kind.
    void SetUp(int32_t entryCount, int32_t kind);
    void SetSingleUser(uint64_t accountId, int32_t value);
    void Release();
    void SetBoard(int32_t board) { board_ = board; }
    void SetFirstRank(int32_t rank) { firstRank_ = rank; }

    // Applies the slot to its own request and to the live one: the users or the around mode, the
    // entry capacity, the board and the start offset (first rank - 1).
    void Prepare(CNpCppWebApiLeaderboardsGetRanking& live);

    // First rank of the slot's window: first rank (kinds 1, 2), 1 (kind 3), else 0.
    [[nodiscard]] int32_t FirstRank() const;
    // The last rank the window can hold: first rank - 1 + the request's capacity (0 without one).
    [[nodiscard]] int32_t LastRank() const;
    [[nodiscard]] int32_t GetKind() const { return kind_; }
    [[nodiscard]] int32_t EntryCount() const { return entryCount_; }
    [[nodiscard]] CNpCppWebApiLeaderboardsGetRanking* Request() const { return request_.get(); }

private:
    void ApplyTo(CNpCppWebApiLeaderboardsGetRanking& request) const;

    int32_t kind_ = kNone;
    int32_t entryCount_ = 0;
    int32_t firstRank_ = 1;
    int32_t board_ = -1;
    std::unique_ptr<CNpCppWebApiLeaderboardsGetRanking> request_;
    std::vector<uint64_t> users_;
    std::vector<int32_t> userValues_;
};

// Where a page buffer (or the player's own entry) stands.
enum class RankingPageState : int32_t { kEmpty = 0, kFetching = 1, kLoaded = 2 };

// The slot holding a rank: in the single-slot view (view mode 3) that view's slot; otherwise the
// last of the slots fetching or loaded whose window holds the rank; -1 for none.
constexpr int32_t kRankingSingleSlotView = 3;
constexpr int32_t kRankingRangeView = 1;
[[nodiscard]] int32_t FindRankingSlotOfRank(const std::array<CNetworkRankingRequestSlot, 3>& slots,
                                            const std::array<RankingPageState, 3>& fetchStates, int32_t rank, int32_t viewMode,
                                            int32_t fixedSlot);
[[nodiscard]] bool IsAnyRankingSlotFetching(const std::array<RankingPageState, 3>& fetchStates);

// ---- results (read after the request has finished) ----
[[nodiscard]] int32_t GetRankingResultCount(CNpCppWebApiLeaderboardsGetRanking* request);
// False without a result or for i outside 0 .. count - 1.
bool GetRankingResultEntry(CNpCppWebApiLeaderboardsGetRanking* request, int32_t i, CNpMemberParam& entry);
// Resets every entry and the total under the request's result mutex.
void ClearRankingResult(CNpCppWebApiLeaderboardsGetRanking& request);

// ---- paging ----
// 8 rows a page in group 0, 9 in group 1.
[[nodiscard]] int32_t GetRankingPageRows(int32_t group);
[[nodiscard]] int32_t ClampRankingTopRow(int32_t top, int32_t count, int32_t rows);
// The cursor clamped to 0 .. count - 1; tells whether it went below 0 or past the end.
int32_t ClampRankingCursor(int32_t cursor, int32_t count, bool* below, bool* past);
// The entry index of a rank: rank - 1 in the range view; in the single-slot view the first entry
// of the request with the rank (and the account when one is given); 0 otherwise or when none.
[[nodiscard]] int32_t FindRankingEntryByRank(int32_t viewMode, int32_t rank, const uint64_t* accountId,
                                             CNpCppWebApiLeaderboardsGetRanking* fixedSlotRequest);

// The selected entry with its attached-data buffer.
class CNetworkLeaderboardQuery {
public:
    static constexpr size_t kDataCapacity = 31368;

    CNetworkLeaderboardQuery() { name.reserve(256); }
    void Reset();
    void SetFromEntry(const CNpMemberParam& entry, int32_t first, int32_t second);
    void AttachData(uint8_t* buffer);
    // False without a buffer or for more bytes than its capacity (nothing copied).
    bool StoreData(const uint8_t* bytes, size_t length);

    std::string name;
    int32_t word = 0;
    int32_t valid = 0;
    uint64_t accountId = 0;
    int32_t value = 0;
    char accountText[64] = {};
    int32_t first = 0;
    int32_t second = 0;
    uint8_t* data = nullptr;
    size_t capacity = 0;
    size_t length = 0;
};
