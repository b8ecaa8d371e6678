/*
 * Turns match, list and self-info records into leaderboard scores and runs them in one slot table
 * shared by the whole program. A record becomes a board number, a 64-bit score and a big-endian
 * detail block; StartScoreRecord packs these into a request and the table starts it. The caller
 * then polls the slot until false, reads the result and releases the slot. StartLeaderboardLayer
 * comes before the first request and AbortAllLeaderboardRequests after the last, and a non-zero
 * start user has to be set or requests are kept in their slots without starting.
 */
#include "network/profile/leaderboardtable.h"

#include <cstring>
#include <memory>

#include "base/bytestream.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/cloud/leaderboards.h"
#include "platform/storefront/webapislots.h"

namespace {

// The request slots of the signed-in player's leaderboard reads and writes.
CWebApiSlotTable g_leaderboardTableTable;

// Detail blocks are written big-endian into a buffer the size of the details field.
class BlockWriter {
public:
    // Every block opens with the 32-bit value 4, so the first field of a record sits at offset 4.
    BlockWriter() : writer_(std::span<uint8_t>(buffer_)) { writer_.i32be(4); }
    bytes::SpanWriter& operator*() { return writer_; }
    bytes::SpanWriter* operator->() { return &writer_; }
    // All 48 bytes go out whatever the length of the name, which keeps the offsets of later fields
    // fixed.
    void Name(const char (&name)[48]) { writer_.bytes(name, sizeof name); }
    std::vector<uint8_t> Take() const { return std::vector<uint8_t>(buffer_, buffer_ + writer_.position()); }

private:
    // writer_ points into this array of the same object, so a copied BlockWriter would go on
    // writing into the original's buffer.
    uint8_t buffer_[LeaderboardDetailBlock::kMaxBytes] = {};
    bytes::SpanWriter writer_;
};

// The boards of the self-info rows after the first, which goes to the played fighter's board.
constexpr int32_t kBestRatingBoard = 27, kTotalWinsBoard = 30, kWinStreakBoard = 150, kMonthWinsBoard = 180;

// Boards 90 and 91 + x keep the flag as stored; the others carry 1 for any non-zero flag.
uint16_t ListFlag(int32_t board, uint8_t flag)
{
    // Flag 2 stays 2 on boards 90 to 119 and becomes 1 on board 120.
    const bool asStored = board >= 90 && board < 120;
    return asStored ? flag : uint16_t(flag != 0 ? 1 : 0);
}

// Serves both list entry types, which share these field names. The block is 80 bytes: 4 for the
// opening value, 8 for two words, 48 for the name, 14 for the colour and 6 for three 16-bit
// values. The score is not in it; it travels in the request.
template <class Entry>
void WriteListEntry(BlockWriter& w, int32_t board, const Entry& e)
{
    w->i32be(e.id);
    w->i32be(e.zeroOnSet);
    w.Name(e.name);
    e.colour.Write(*w);
    w->u16be(e.pair[0]);
    w->u16be(e.pair[1]);
    w->u16be(ListFlag(board, e.flag));
}

bool StartScoreRecord(int32_t slot, int32_t board, int64_t score, const std::vector<uint8_t>& block,
                      const std::vector<uint8_t>& attached)
{
    auto request = std::make_unique<CNpCppWebApiLeaderboardsRecordScore>();
    request->SetBoard(board);
    request->SetScore(score);
    request->SetScoreData(nullptr, 0, block.data(), block.size());
    // Size, bytes and flag are set together or not at all, so a request without attached data
    // keeps its defaults.
    if (!attached.empty()) {
        request->SetAttachedData(attached.size());
        request->AttachedData() = attached;
        request->SetAttachedFlag(1);
    }
    // The table owns the request from here, also when the start fails: the slot then stays issued
    // and holds the request with its error result.
    return g_leaderboardTableTable.Start(slot, kBoardSlotRecordScore, std::move(request));
}

}  // namespace

int32_t GetLeaderboardBaseId(int32_t kind)
{
    return kind >= 0 && kind <= 9 ? 210 + 30 * kind : -1;
}

// The index is not checked. Each kind spans 30 numbers, so indexes 0 to 28 stay inside it: kind 0
// reaches 239, and index 29 would give 240, the base board of kind 1.
int32_t GetLeaderboardIdForKind(int32_t kind, int32_t index)
{
    return kind >= 0 && kind <= 9 ? 211 + 30 * kind + index : -1;
}

// The block is 182 bytes: the opening 4, 87 for each side and one closing word. Side 1 therefore
// starts at offset 91. wordB goes out before wordA, and a reader depends on that order.
std::vector<uint8_t> BuildSidePairBlock(const CMatchSideSlots& r)
{
    BlockWriter w;
    for (int side = 0; side < 2; ++side) {
        w->i32be(r.wordB[side]);
        w->i32be(r.wordA[side]);
        w->i32be(r.wordC[side]);
        w.Name(r.name[side]);
        w->u16be(r.wordD[side]);
        w->u16be(r.wordE[side]);
        r.colour[side].Write(*w);
        w->u64be(r.accountId[side]);
        w->u8(r.flag[side] != 0 ? 1 : 0);
    }
    // Only words[0] is part of the block; words[1] and words[2] form the score in
    // StartLeaderboardRequest.
    w->i32be(r.words[0]);
    return w.Take();
}

std::vector<uint8_t> BuildListEntryBlock(int32_t board, const CListPlayerEntry& entry)
{
    BlockWriter w;
    WriteListEntry(w, board, entry);
    return w.Take();
}

std::vector<uint8_t> BuildListEntryBlock(int32_t board, const CListPlayerEntryEx& entry)
{
    BlockWriter w;
    WriteListEntry(w, board, entry);
    return w.Take();
}

SelfInfoScore BuildSelfInfoScore(int32_t row, const CMatchSelfInfo& in)
{
    SelfInfoScore out;
    // This has to return before a BlockWriter is taken, since even an unused one yields 4 bytes
    // and StartSelfInfoRequest recognises a bad row by its empty block.
    if (row < int32_t(SelfInfoRow::kPlayedFighterRating) || row > int32_t(SelfInfoRow::kMonthWins)) return out;
    BlockWriter w;
    w->u16be(in.flag);
    // The common end of all five rows. The first switch puts in.word between the pair and the
    // name, the second puts in.last between the name and the colour; each adds 4 bytes.
    auto tail = [&](bool withW10, bool withW11, const CNetworkCharaRecord& colour) {
        w->u16be(in.pair[0]);
        w->u16be(in.pair[1]);
        if (withW10) w->i32be(in.word);
        w.Name(in.name);
        if (withW11) w->i32be(in.last);
        colour.Write(*w);
    };
    switch (SelfInfoRow(row)) {
    case SelfInfoRow::kPlayedFighterRating:
        out.board = in.first[0];
        // The cast to uint32_t makes the score non-negative: a stored -1 would become 4294967295.
        out.score = uint32_t(in.first[1]);
        w->i32be(in.first[0]);
        tail(true, false, in.colourA);
        break;
    case SelfInfoRow::kBestFighterRating:
        out.board = kBestRatingBoard;
        out.score = uint32_t(in.second[1]);
        w->i32be(in.second[0]);
        tail(false, false, in.colourB);
        break;
    case SelfInfoRow::kTotalWins:
        out.board = kTotalWinsBoard;
        out.score = uint32_t(in.words[1]);
        w->i32be(in.words[0]);
        tail(true, true, in.colourC);
        break;
    case SelfInfoRow::kWinStreak:
        out.board = kWinStreakBoard;
        out.score = uint32_t(in.words[2]);
        // This row has no leading word of its own, so its block is 80 bytes where the other two
        // win rows have 84.
        tail(true, true, in.colourC);
        break;
    case SelfInfoRow::kMonthWins:
        out.board = kMonthWinsBoard;
        out.score = uint32_t(in.words[4]);
        w->i32be(in.words[3]);
        tail(true, true, in.colourC);
        break;
    }
    out.block = w.Take();
    return out;
}

void SetLeaderboardStartUser(uint32_t user)
{
    g_leaderboardTableTable.startUser = user;
}

void SetLeaderboardRequestValue(int32_t value)
{
    g_leaderboardTableTable.requestValue = value;
}

bool StartLeaderboardRequest(int32_t slot, int32_t board, const CMatchSideSlots& record,
                             const std::vector<uint8_t>& attached)
{
    // words[1] is the low half and words[2] the high half: 7 and 1 give 4294967303. Without the
    // uint32_t step a negative low word would be sign-extended over the high half.
    const int64_t score = int64_t(uint64_t(uint32_t(record.words[1])) | uint64_t(uint32_t(record.words[2])) << 32);
    return StartScoreRecord(slot, board, score, BuildSidePairBlock(record), attached);
}

// With kinds {1, 3} and wordB {2, 4}, choosing side 0 gives board 240 for index 0, 243 for index 1
// and 305 for index 2. Any chosenSide other than 1 counts as side 0. The attached data goes with
// whichever index is started.
bool StartSidePairUpload(int32_t index, int32_t chosenSide, const CMatchSideSlots& record,
                         const std::vector<uint8_t>& attached)
{
    if (index == 0) {
        const int side = chosenSide == 1 ? 1 : 0;
        return StartLeaderboardRequest(0, GetLeaderboardBaseId(record.wordD[side]), record, attached);
    }
    const int s = index == 1 ? 0 : 1;
    return StartLeaderboardRequest(index, GetLeaderboardIdForKind(record.wordD[s], record.wordB[s]), record, attached);
}

bool StartSidePairUploads(int32_t chosenSide, const CMatchSideSlots& record, const std::vector<uint8_t>& attached)
{
    bool all = true;
    // The call stands left of && so that a failed start does not keep the remaining uploads from
    // being tried.
    for (int32_t index = 0; index < 3; ++index) all = StartSidePairUpload(index, chosenSide, record, attached) && all;
    return all;
}

bool StartListEntryRequest(int32_t slot, int32_t board, const CListPlayerEntry& entry)
{
    return StartScoreRecord(slot, board, uint32_t(entry.word), BuildListEntryBlock(board, entry), {});
}

bool StartListEntryRequest(int32_t slot, int32_t board, const CListPlayerEntryEx& entry)
{
    // Here the halves are words[0] and words[1], one place earlier than in the side-pair record.
    const int64_t score = int64_t(uint64_t(uint32_t(entry.words[0])) | uint64_t(uint32_t(entry.words[1])) << 32);
    return StartScoreRecord(slot, board, score, BuildListEntryBlock(board, entry), {});
}

bool StartSelfInfoRequest(int32_t row, const CMatchSelfInfo& info)
{
    const SelfInfoScore s = BuildSelfInfoScore(row, info);
    if (s.block.empty()) return false;
    // The row is also the slot. Rows 0 to 2 thus use the same slots as the side-pair uploads, and
    // a slot holds one request at a time.
    return StartScoreRecord(row, s.board, s.score, s.block, {});
}

// Takes ownership of the raw pointer even when the start fails. The caller must not delete it and
// may read through it only until the slot is released or reused.
bool StartLeaderboardSlotRequest(int32_t slot, int32_t kind, CNpCppWebApiBase* request)
{
    return g_leaderboardTableTable.Start(slot, kind, std::unique_ptr<CNpCppWebApiBase>(request));
}

bool PollLeaderboardRequest(int32_t slot)
{
    return g_leaderboardTableTable.Poll(slot);
}

int32_t GetLeaderboardResult(int32_t slot)
{
    return g_leaderboardTableTable.Result(slot);
}

bool IsLeaderboardSlotIssued(int32_t slot)
{
    return g_leaderboardTableTable.Issued(slot);
}

int32_t GetLeaderboardSlotKind(int32_t slot)
{
    return g_leaderboardTableTable.Kind(slot);
}

CNpCppWebApiBase* GetLeaderboardSlotRequest(int32_t slot)
{
    return g_leaderboardTableTable.Request(slot);
}

void ReleaseLeaderboardSlot(int32_t slot)
{
    g_leaderboardTableTable.Release(slot);
}

int32_t StartLeaderboardLayer()
{
    for (int32_t slot = 0; slot < kLeaderboardTableSlots; ++slot) g_leaderboardTableTable.Release(slot);
    CreateSteamLeaderboards();
    return 0;
}

void AbortAllLeaderboardRequests()
{
    // The requests go first so that none of them outlives the call-result holder freed next.
    g_leaderboardTableTable.ReleaseAll();
    DestroySteamLeaderboards();
}
