/*
 * Maps ranking groups and kinds to leaderboard numbers, and supports fetching and paging through
 * those boards. The board lists pair each board with its character; a request slot holds the
 * settings for one block of ranks and writes them into a web request. The search and paging
 * helpers then work on the slots' rank ranges and on the rows a request has filled. Ranks count
 * from 1 here, while rows and request offsets count from 0.
 */
#include "code/scene/networkmenucs/ranking/rankingboards.h"

#include <algorithm>
#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "network/profile/leaderboardtable.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/storefront/npaccount.h"

namespace {

constexpr int32_t kGroup0Overall[kRankingGroup0Kinds] = {27, 30, 180, 150, 60, 120, 90};
// A character's board is the base plus the character number: kind 4 has base 61, so character 5
// uses board 66. A base of -1 means the kind has only its overall board.
constexpr int32_t kGroup0CharacterBase[kRankingGroup0Kinds] = {0, -1, -1, -1, 61, 121, 91};

bool IsGroup0Kind(int32_t kind)
{
    return kind >= 0 && kind < kRankingGroup0Kinds;
}

// A character a per-character board exists for: valid, living and selectable in menus.
bool HasCharacterBoard(int32_t character)
{
    const BTL_CHARA_ENTRY* entry = GetBtlCharaTable().GetLiving(uint32_t(character));
    return entry != nullptr && entry->unselect == 0;
}

}  // namespace

// ---- board numbers ----

int32_t GetRankingOverallBoard(int32_t group, int32_t kind)
{
    if (group == 0) return IsGroup0Kind(kind) ? kGroup0Overall[kind] : -1;
    if (group == 1) return GetLeaderboardBaseId(kind);
    return -1;
}

int32_t GetRankingCharacterBase(int32_t group, int32_t kind)
{
    if (group == 0) return IsGroup0Kind(kind) ? kGroup0CharacterBase[kind] : -1;
    if (group == 1) return GetLeaderboardIdForKind(kind, 0);
    return -1;
}

// Unlike GetRankingOverallBoard, an unknown kind falls back to kind 0's board, 27, instead of -1.
int32_t GetRankingOverallBoardOfGroup0(int32_t kind)
{
    return IsGroup0Kind(kind) ? kGroup0Overall[kind] : kGroup0Overall[0];
}

int32_t GetRankingCharacterBaseOfGroup0(int32_t kind)
{
    return IsGroup0Kind(kind) ? kGroup0CharacterBase[kind] : -1;
}

int32_t GetRankingOverallBoardOfGroup1(int32_t kind)
{
    const int32_t board = GetLeaderboardBaseId(kind);
    return board >= 0 ? board : GetLeaderboardBaseId(0);
}

// The character boards follow directly after the overall board. An unknown kind gets kind 0's base
// through the same fallback.
int32_t GetRankingCharacterBaseOfGroup1(int32_t kind)
{
    return GetRankingOverallBoardOfGroup1(kind) + 1;
}

// ---- board lists ----

bool CNetworkRankingBoardList::Add(int32_t board, int32_t character)
{
    if (count >= kRankingBoardListPairs) return false;
    pairs[size_t(count)] = {board, character};
    ++count;
    return true;
}

void CNetworkRankingBoardLists::Clear()
{
    for (CNetworkRankingBoardList& list : lists_) list.Clear();
}

// The lists are a snapshot of the character order and table at the time of the call, so a change
// in either needs another Build.
void CNetworkRankingBoardLists::Build()
{
    Clear();
    BuildGroup(0);
    BuildGroup(1);
}

void CNetworkRankingBoardLists::BuildGroup(int32_t group)
{
    const int32_t kinds = group == 0 ? kRankingGroup0Kinds : kRankingGroup1Kinds;
    for (int32_t kind = 0; kind < kinds; ++kind) {
        CNetworkRankingBoardList* list = MutableList(group, kind);
        if (list == nullptr) return;
        list->Clear();
        const int32_t overall = GetRankingOverallBoard(group, kind);
        // The overall board goes in first, so it is pair 0 whenever the kind has one.
        if (overall >= 0) list->Add(overall, kRankingAllCharacters);
        const int32_t base = GetRankingCharacterBase(group, kind);
        if (base < 0) {
            list->singleBoard = 1;
            continue;
        }
        // Pairs follow the menu order and skip characters without a board, so a pair index is
        // neither a character number nor an order position. With base 121, character 3 is stored
        // as board 124.
        for (int32_t pos = 0; pos < GetCharaOrderCount(); ++pos) {
            const int32_t character = GetCharaAtOrderPos(pos);
            if (!HasCharacterBoard(character)) continue;
            if (!list->Add(base + character, character)) break;
        }
    }
}

// Both groups share one array, with group 1's lists placed after those of group 0.
CNetworkRankingBoardList* CNetworkRankingBoardLists::MutableList(int32_t group, int32_t kind)
{
    if (group == 0 && IsGroup0Kind(kind)) return &lists_[size_t(kind)];
    if (group == 1 && kind >= 0 && kind < kRankingGroup1Kinds) return &lists_[size_t(kRankingGroup0Kinds + kind)];
    return nullptr;
}

const CNetworkRankingBoardList* CNetworkRankingBoardLists::List(int32_t group, int32_t kind) const
{
    // The cast is only there to share the lookup; MutableList picks an address and changes
    // nothing.
    return const_cast<CNetworkRankingBoardLists*>(this)->MutableList(group, kind);
}

// A pair outside the list gives 0, which is also character 0's board in group 0, kind 0. Compare
// the pair with the list's count where the difference matters.
int32_t CNetworkRankingBoardLists::Board(int32_t group, int32_t kind, int32_t pair) const
{
    const CNetworkRankingBoardList* list = List(group, kind);
    if (list == nullptr || pair < 0 || pair >= list->count) return 0;
    return list->pairs[size_t(pair)].board;
}

int32_t CNetworkRankingBoardLists::Character(int32_t group, int32_t kind, int32_t pair) const
{
    const CNetworkRankingBoardList* list = List(group, kind);
    if (list == nullptr || pair < 0 || pair >= list->count) return 0;
    return list->pairs[size_t(pair)].character;
}

// ---- request slots ----

CNetworkRankingRequestSlot::CNetworkRankingRequestSlot() = default;

CNetworkRankingRequestSlot::~CNetworkRankingRequestSlot()
{
    Release();
}

void CNetworkRankingRequestSlot::Release()
{
    users_.clear();
    userValues_.clear();
    request_.reset();
}

// Release also empties the user list, so SetSingleUser has to come after SetUp. The board number
// is not touched here.
void CNetworkRankingRequestSlot::SetUp(int32_t entryCount, int32_t kind)
{
    Release();
    entryCount_ = entryCount;
    firstRank_ = 1;
    kind_ = kind;
    request_ = std::make_unique<CNpCppWebApiLeaderboardsGetRanking>();
}

void CNetworkRankingRequestSlot::SetSingleUser(uint64_t accountId, int32_t value)
{
    users_.assign(1, accountId);
    userValues_.assign(1, value);
}

void CNetworkRankingRequestSlot::ApplyTo(CNpCppWebApiLeaderboardsGetRanking& request) const
{
    request.ClearUsers();
    if (kind_ == kUsers) {
        request.SetUsers(users_, userValues_);
    } else if (kind_ == kAroundLocalUser) {
        // The request reads around the signed-in storefront user.
        request.SetAround(true);
    }
    request.SetRowCount(entryCount_);
    request.SetBoard(board_);
    // The request takes an offset from 0: first rank 101 is sent as 100.
    request.SetFirstRank(firstRank_ - 1);
}

// The slot's own request and the live one get the same settings; when they are the same object it
// is filled once.
void CNetworkRankingRequestSlot::Prepare(CNpCppWebApiLeaderboardsGetRanking& live)
{
    if (request_ != nullptr && request_.get() != &live) ApplyTo(*request_);
    ApplyTo(live);
}

int32_t CNetworkRankingRequestSlot::FirstRank() const
{
    switch (kind_) {
    case kRange:
    case kUsers: return firstRank_;
    case kAroundLocalUser: return 1;
    default: return 0;
    }
}

// The last rank is inclusive: first rank 101 with 100 entries gives 200. Without a request the
// result is one below FirstRank, an empty range that matches no rank.
int32_t CNetworkRankingRequestSlot::LastRank() const
{
    return FirstRank() - 1 + (request_ != nullptr ? entryCount_ : 0);
}

// The single-slot view returns its fixed slot without looking at ranks. Otherwise slots still
// fetching count as well, and if ranges overlap the highest slot index wins.
int32_t FindRankingSlotOfRank(const std::array<CNetworkRankingRequestSlot, 3>& slots,
                              const std::array<RankingPageState, 3>& fetchStates, int32_t rank, int32_t viewMode,
                              int32_t fixedSlot)
{
    if (viewMode == kRankingSingleSlotView) return fixedSlot;
    int32_t found = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (fetchStates[i] == RankingPageState::kEmpty) continue;
        if (slots[i].FirstRank() <= rank && slots[i].LastRank() >= rank) found = int32_t(i);
    }
    return found;
}

bool IsAnyRankingSlotFetching(const std::array<RankingPageState, 3>& fetchStates)
{
    return std::find(fetchStates.begin(), fetchStates.end(), RankingPageState::kFetching) != fetchStates.end();
}

// ---- results ----

int32_t GetRankingResultCount(CNpCppWebApiLeaderboardsGetRanking* request)
{
    return request != nullptr ? request->RowsFilled() : 0;
}

// On false the entry is left untouched.
bool GetRankingResultEntry(CNpCppWebApiLeaderboardsGetRanking* request, int32_t i, CNpMemberParam& entry)
{
    if (request == nullptr || i < 0 || i >= request->RowsFilled()) return false;
    entry = request->GetRow(i);
    return true;
}

void ClearRankingResult(CNpCppWebApiLeaderboardsGetRanking& request)
{
    request.ClearResults();
}

// ---- paging ----

int32_t GetRankingPageRows(int32_t group)
{
    return group == 1 ? 9 : 8;
}

int32_t ClampRankingTopRow(int32_t top, int32_t count, int32_t rows)
{
    // With 20 entries and 8 rows the top row stops at 12. With 5 entries the difference is
    // negative, and the inner max keeps clamp's upper bound from falling below its lower one.
    return std::clamp(top, 0, std::max(count - rows, 0));
}

// The flags describe the cursor before clamping, and either pointer may be null. On an empty list
// cursor 0 already counts as past, and the result is 0.
int32_t ClampRankingCursor(int32_t cursor, int32_t count, bool* below, bool* past)
{
    if (below != nullptr) *below = cursor < 0;
    if (past != nullptr) *past = cursor > count - 1;
    return std::clamp(cursor, 0, std::max(count - 1, 0));
}

// The range view computes the row directly, so rank 25 is row 24. The single-slot view searches
// the fetched rows, where the account id tells apart entries of equal rank. No match gives row 0.
int32_t FindRankingEntryByRank(int32_t viewMode, int32_t rank, const uint64_t* accountId,
                               CNpCppWebApiLeaderboardsGetRanking* fixedSlotRequest)
{
    if (viewMode == kRankingRangeView) return rank - 1;
    if (viewMode != kRankingSingleSlotView) return 0;
    const int32_t count = GetRankingResultCount(fixedSlotRequest);
    for (int32_t i = 0; i < count; ++i) {
        CNpMemberParam entry;
        if (!GetRankingResultEntry(fixedSlotRequest, i, entry) || entry.rank2 != rank) continue;
        if (accountId == nullptr || entry.account.id == *accountId) return i;
    }
    return 0;
}

// ---- selected entry ----

void CNetworkLeaderboardQuery::Reset()
{
    name.clear();
    word = valid = value = first = second = 0;
    accountId = 0;
    std::memset(accountText, 0, sizeof accountText);
    // The buffer is only let go, not freed; it stays with whoever attached it.
    data = nullptr;
    capacity = length = 0;
}

void CNetworkLeaderboardQuery::SetFromEntry(const CNpMemberParam& entry, int32_t firstValue, int32_t secondValue)
{
    valid = 1;
    accountId = entry.account.id;
    FormatAccountIdText(accountId, accountText);
    value = int32_t(entry.score);
    first = firstValue;
    second = secondValue;
}

// The buffer must hold at least kDataCapacity bytes, since that is the only limit StoreData
// checks.
void CNetworkLeaderboardQuery::AttachData(uint8_t* buffer)
{
    data = buffer;
    capacity = buffer != nullptr ? kDataCapacity : 0;
    length = 0;
}

// Data that does not fit is refused whole, and the earlier bytes and length stay. Size 0 succeeds
// without reading bytes.
bool CNetworkLeaderboardQuery::StoreData(const uint8_t* bytes, size_t size)
{
    if (data == nullptr || size > capacity) return false;
    if (size > 0) std::memcpy(data, bytes, size);
    length = size;
    return true;
}
