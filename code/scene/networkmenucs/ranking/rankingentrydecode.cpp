/*
 * Turns leaderboard entries into rows of the page data. The two entry points share DecodeEntry,
 * which maps the group and kind to a column layout and runs the reader for it over the entry's
 * binary details. The readers take the fields strictly in stored order and do not check each one;
 * whether the details were long enough is asked once at the end. Rank, account and score come from
 * the entry itself, not from the details.
 */
#include "code/scene/networkmenucs/ranking/rankingentrydecode.h"

#include <algorithm>
#include <cstring>

#include "base/bytestream.h"
#include "code/scene/networkmenucs/ranking/rankingboards.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/cloud/leaderboardrequests.h"
#include "platform/system/rtctick.h"

namespace {

constexpr size_t kBlobTextBytes = 48;
// Everything but the chara record takes 12 + 48 + 2 + 2 + 8 + 1 = 73 bytes, which leaves 14 for
// that record.
constexpr size_t kReplayPlayerBytes = 87;
constexpr uint16_t kLargestPlatformCode = 9;

// The 48-byte text field into a row's name: up to its terminator, at most 47 characters.
void ReadBlobText(bytes::ByteReader& in, char (&name)[kRankingNameBytes])
{
    uint8_t field[kBlobTextBytes] = {};
    in.bytes(field, sizeof field);
    // A field with no terminator in its 48 bytes is cut to 47 characters, and the cleared byte
    // after them ends the name. The name array must therefore hold at least 48 bytes.
    const size_t length = std::min(bytes::FieldLength(field, sizeof field), kBlobTextBytes - 1);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, field, length);
}

void ReadChara(bytes::ByteReader& in, CNetworkCharaRecord& chara)
{
    // The record gets a reader of its own over a fixed span, so the fields after it start at the
    // right place however much of the span Read uses.
    bytes::ByteReader record(in.span(CNetworkCharaRecord::kWireBytes));
    chara.Read(record);
}

CRankingRow EntryRow(const CNpMemberParam& entry, uint64_t ownAccount)
{
    CRankingRow row;
    row.kind = kRankingRowFilled;
    row.rank = entry.rank2;
    row.account = SetAccountIdRecord(entry.account.id, 1);
    row.own = entry.account.id == ownAccount;
    // The score is made unsigned before it is split, so the shift is well defined for negative
    // values too: -1 gives 0xFFFFFFFF in both halves. Some layouts clear the high half afterwards.
    row.scoreLo = uint32_t(uint64_t(entry.score));
    row.scoreHi = uint32_t(uint64_t(entry.score) >> 32);
    return row;
}

// The total, play-time and per-character tally columns: kind, w1, w2, text, chara, h1, h2, h3.
void ReadLayoutWithTrailingHalves(bytes::ByteReader& in, CRankingRow& row, bool keepScoreHi)
{
    // The stored kind is stepped over; the layout follows from the column kind the caller asked
    // for.
    in.skip(4);
    row.w1 = in.u32be();
    const uint32_t w2 = in.u32be();
    ReadBlobText(in, row.name);
    ReadChara(in, row.chara);
    // Declarators are initialised from left to right, so the halves are read in stored order. As
    // arguments of a single call their order would not be fixed.
    const uint16_t h1 = in.u16be(), h2 = in.u16be(), h3 = in.u16be();
    row.flag = h3 != 0;
    row.first = h1;
    row.second = h2;
    row.third = w2;
    if (!keepScoreHi) row.scoreHi = 0;
}

// The tally columns: kind, h1, h2, h3, w2, text, w3, chara.
void ReadLayoutWithLeadingHalves(bytes::ByteReader& in, CRankingRow& row)
{
    in.skip(4);
    const uint16_t h1 = in.u16be(), h2 = in.u16be(), h3 = in.u16be();
    const uint32_t w2 = in.u32be();
    ReadBlobText(in, row.name);
    row.w3 = in.u32be();
    ReadChara(in, row.chara);
    // Here the flag is the first of the three halves, while the layout with trailing halves keeps
    // it in the last.
    row.flag = h1 != 0;
    row.first = h2;
    row.second = h3;
    row.third = w2;
    row.scoreHi = 0;
}

// The score and win-record columns: kind, h1, w1, h2, h3, w2, text, (win record: w3), chara.
void ReadLayoutWithCount(bytes::ByteReader& in, CRankingRow& row, bool withW3)
{
    in.skip(4);
    const uint16_t h1 = in.u16be();
    row.w1 = in.u32be();
    const uint16_t h2 = in.u16be(), h3 = in.u16be();
    const uint32_t w2 = in.u32be();
    ReadBlobText(in, row.name);
    // Reading this word for a layout without it, or leaving it out for one that has it, would
    // shift the chara record by four bytes.
    if (withW3) row.w3 = in.u32be();
    ReadChara(in, row.chara);
    row.flag = h1 != 0;
    row.first = h2;
    row.second = h3;
    row.third = w2;
    row.scoreHi = 0;
}

void ReadReplayPlayer(bytes::ByteReader& in, CReplayRowPlayer& player)
{
    // Each player is confined to a block of 87 bytes, so the second one starts at a fixed distance
    // from the first.
    bytes::ByteReader block(in.span(kReplayPlayerBytes));
    player.p1 = block.u32be();
    player.p2 = block.u32be();
    player.p3 = block.u32be();
    ReadBlobText(block, player.name);
    player.code = block.u16be();
    // Codes up to 9 are kept; a larger one, such as 12, becomes 0.
    if (player.code > kLargestPlatformCode) player.code = 0;
    player.p4 = block.u16be();
    ReadChara(block, player.chara);
    player.account = block.u64be();
    player.flag = block.u8();
}

bytes::ByteReader BlobReader(const CNpMemberParam& entry)
{
    // The stated length is limited to the buffer's size, so an oversized length cannot lead the
    // reader past the array.
    return bytes::ByteReader(entry.data.large.data(), std::min(entry.data.largeLength, entry.data.large.size()));
}

bool ReadRankingRow(int32_t columnKind, const CNpMemberParam& entry, uint64_t ownAccount, CRankingRow& row)
{
    bytes::ByteReader in = BlobReader(entry);
    // This replaces the whole row, so it has to come before the layout readers, which fill in the
    // rest and may clear the high score word.
    row = EntryRow(entry, ownAccount);
    switch (columnKind) {
    case kRankingColumnsTallyByCharacter:
    case kRankingColumnsPlayTime: ReadLayoutWithTrailingHalves(in, row, false); break;
    // The total's score keeps its high word.
    case kRankingColumnsTotal: ReadLayoutWithTrailingHalves(in, row, true); break;
    case kRankingColumnsTally: ReadLayoutWithLeadingHalves(in, row); break;
    case kRankingColumnsWinRecord: ReadLayoutWithCount(in, row, true); break;
    case kRankingColumnsScore: ReadLayoutWithCount(in, row, false); break;
    default: return false;
    }
    // On failure the row may be partly filled, so the caller must not store it.
    return in.ok();
}

bool ReadReplayRow(const CNpMemberParam& entry, uint64_t ownAccount, CReplayRow& row)
{
    bytes::ByteReader in = BlobReader(entry);
    in.skip(4);
    for (CReplayRowPlayer& player : row.players) {
        ReadReplayPlayer(in, player);
        player.isUser = player.account == ownAccount;
        // Set only if the entry was uploaded by the user and this player is the user. With own
        // account 5 and an entry uploaded by 8, player 5 is marked as the user but neither player
        // gets this flag.
        player.rowIsUsers = entry.account.id == player.account && player.isUser;
    }
    row.tail = in.u32be();
    row.kind = kRankingRowFilled;
    row.rank = entry.rank2;
    row.account = entry.account.id;
    // The score is the upload time in seconds: shown in local time.
    CRtcTick tick;
    tick.SetUtc(entry.score);
    tick.SetTime(entry.score);
    row.year = tick.year;
    row.month = tick.month;
    row.day = tick.day;
    row.hour = tick.hour;
    row.minute = tick.minute;
    row.second = tick.second;
    return in.ok();
}

void LogShortBlob(int32_t columnKind, const CNpMemberParam& entry)
{
    // The casts give the variadic call the int arguments that %d expects.
    LogDataError("DecodeListEntry", __LINE__, "leaderboard entry of rank %d: details of %d bytes too short for layout %d",
                 int(entry.rank2), int(entry.data.largeLength), int(columnKind));
}

}  // namespace

// Both win-record kinds share one layout, and the valid kinds of group 1 all give the replay row.
// Anything else gives -1, which DecodeEntry rejects before it touches the store.
int32_t GetRankingColumnKind(int32_t group, int32_t kind)
{
    if (group == 0) {
        // In RankingKind order.
        constexpr int32_t kColumnOfKind[kRankingGroup0Kinds] = {
            kRankingColumnsScore, kRankingColumnsWinRecord, kRankingColumnsWinRecord, kRankingColumnsTally,
            kRankingColumnsTotal, kRankingColumnsPlayTime, kRankingColumnsTallyByCharacter};
        return kind >= 0 && kind < kRankingGroup0Kinds ? kColumnOfKind[kind] : -1;
    }
    if (group == 1) return kind >= 0 && kind < kRankingGroup1Kinds ? kReplayRowKind : -1;
    return -1;
}

namespace {

// The one decoder behind both entry points: a list row is appended (a blob too short for its
// layout gives a missing row), an own row replaces the kind's own row (the replay lists keep none).
bool DecodeEntry(CNetworkRankingPageData& store, int32_t group, int32_t kind, const CNpMemberParam& entry,
                 uint64_t ownAccount, bool ownRow)
{
    const int32_t columnKind = GetRankingColumnKind(group, kind);
    if (columnKind < 0) return false;
    bool ok = false;
    if (columnKind == kReplayRowKind) {
        CReplayRow row;
        ok = ReadReplayRow(entry, ownAccount, row);
        // For a list row the result is the store's own answer, so false can also mean that a
        // well-decoded row was not added.
        if (ok && !ownRow) return store.AddReplayRow(row);
    } else {
        CRankingRow row;
        ok = ReadRankingRow(columnKind, entry, ownAccount, row);
        if (ok && !ownRow) return store.AddRankingRow(columnKind, row);
        if (ok) store.SetOwnRow(columnKind, row);
    }
    if (!ok) {
        LogShortBlob(columnKind, entry);
        // The missing row keeps the rank's place in the list. The result is still false, so a
        // caller cannot take false to mean that the list is unchanged.
        if (!ownRow) store.AddMissingRow(entry.rank2);
    }
    return ok;
}

}  // namespace

bool DecodeListEntry(CNetworkRankingPageData& store, int32_t group, int32_t kind, const CNpMemberParam& entry,
                     uint64_t ownAccount)
{
    return DecodeEntry(store, group, kind, entry, ownAccount, false);
}

bool DecodeOwnEntry(CNetworkRankingPageData& store, int32_t group, int32_t kind, const CNpMemberParam& entry,
                    uint64_t ownAccount)
{
    // An own entry that cannot be decoded is logged but leaves the stored own row as it was and
    // adds nothing to the list. For a replay kind a good entry returns true without storing
    // anything.
    return DecodeEntry(store, group, kind, entry, ownAccount, true);
}
