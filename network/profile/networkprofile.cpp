/*
 * Holds the player profiles and turns them into byte layouts: the cloud buffer, the header and
 * statistics images, and the snapshot. Each layout is a list of fields in a template that runs
 * with Out to write and In to read. Reading goes into a copy, which replaces the live profile only
 * when the input was long enough and its ranges hold, so a refused input leaves that profile as it
 * was. The local profile is number 0 and the two sides are 1 and 2. The accessors that give out a
 * changeable profile renew a stamp; ReadProfile does not.
 */
#include "network/profile/networkprofile.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "librariesandsdks/dxtools/files/eventlog.h"
#include "network/profile/localpublish.h"

namespace {

// One field list drives every layout: Out writes each field, In reads it back.
// A writer over the rest of a block whose cursor lives in a local of the routine that uses it, so
// the compiler keeps it in a register instead of reloading the shared stream after every byte. It
// tests every field against the end as the shared stream does; a failed cursor has nothing left.
struct BlockCursor {
    uint8_t* p;
    uint8_t* end;
    // Turns false at the first field that does not fit and stays so.
    bool good;

    uint8_t* take(size_t n)
    {
        // Comparing with the bytes left avoids forming a pointer past the end.
        if (n > size_t(end - p)) {
            good = false;
            // Closing the block here makes later fields fail too: with 3 bytes left a u32 fails,
            // and the u8 after it does not slip into those bytes.
            end = p;
            return nullptr;
        }
        uint8_t* at = p;
        p += n;
        return at;
    }
    void u8(uint8_t v)
    {
        if (uint8_t* at = take(1)) *at = v;
    }
    void u16be(uint16_t v)
    {
        if (uint8_t* at = take(2)) bytes::StoreU16BE(at, v);
    }
    void i16be(int16_t v) { u16be(uint16_t(v)); }
    void u32be(uint32_t v)
    {
        if (uint8_t* at = take(4)) bytes::StoreU32BE(at, v);
    }
    void i32be(int32_t v) { u32be(uint32_t(v)); }
    void u64be(uint64_t v)
    {
        // High half first, which gives the same bytes as one big-endian 64-bit value.
        u32be(uint32_t(v >> 32));
        u32be(uint32_t(v));
    }
    void bytes(const void* data, size_t n)
    {
        uint8_t* at = take(n);
        // With n of 0 nothing is copied, so data is not looked at.
        if (at && n) std::memcpy(at, data, n);
    }
    void zeros(size_t n)
    {
        uint8_t* at = take(n);
        if (at && n) std::memset(at, 0, n);
    }
};

template <class Writer>
struct Out {
    // The methods take const references under the names In uses, so one field list compiles for
    // both.
    Writer& w;
    static constexpr bool kReading = false;
    void u8(const uint8_t& v) { w.u8(v); }
    void u16(const uint16_t& v) { w.u16be(v); }
    void u32(const uint32_t& v) { w.u32be(v); }
    void i32(const int32_t& v) { w.i32be(v); }
    void u64(const uint64_t& v) { w.u64be(v); }
    void i64(const int64_t& v) { w.u64be(uint64_t(v)); }
    // A 32-bit value that travels as 16 bits (read back sign-extended).
    void i16of32(const int32_t& v) { w.i16be(int16_t(v)); }
    // A byte flag that travels as four bytes. Values other than 0 become 1 on the way out, and
    // again on the way in.
    void flag32(const uint8_t& v) { w.i32be(v ? 1 : 0); }
    void flag16(const uint8_t& v) { w.u16be(v ? 1 : 0); }
    void raw(const void* p, size_t n) { w.bytes(p, n); }
    void pad(size_t n) { w.zeros(n); }
};

struct In {
    bytes::ByteReader& r;
    static constexpr bool kReading = true;
    void u8(uint8_t& v) { v = r.u8(); }
    void u16(uint16_t& v) { v = r.u16be(); }
    void u32(uint32_t& v) { v = r.u32be(); }
    void i32(int32_t& v) { v = r.i32be(); }
    void u64(uint64_t& v) { v = r.u64be(); }
    void i64(int64_t& v) { v = int64_t(r.u64be()); }
    // The sign survives the narrowing: -1 travels as 0xFFFF and comes back as -1.
    void i16of32(int32_t& v) { v = r.i16be(); }
    void flag32(uint8_t& v) { v = r.i32be() != 0 ? 1 : 0; }
    void flag16(uint8_t& v) { v = r.u16be() != 0 ? 1 : 0; }
    void raw(void* p, size_t n) { r.bytes(p, n); }
    // Padding is passed over unread, so its content does not matter.
    void pad(size_t n) { r.skip(n); }
};

// The cloud buffer and the statistics image share this list. The order and the padding are the
// format: moving a field would make stored profiles read wrongly.
template <class IO, class Stored>
void StoredHead(IO& io, Stored& s)
{
    io.u64(s.storedAccountId);
    for (auto& v : s.storedCardValues) io.i32(v);
    io.raw(s.storedShownKinds, 3);
    // Three kind bytes and one of padding make four, so the words after them stay aligned with the
    // start of the list.
    io.pad(1);
    for (auto& record : s.storedShownValues) {
        for (auto& v : record) io.u32(v);
    }
    io.raw(s.storedName, sizeof s.storedName);
    io.u16(s.periodYear);
    io.u16(s.periodMonth);
    io.i32(s.rank);
    io.i32(s.rankPoints);
    io.i32(s.subRank);
    io.i32(s.frameRateGrade);
    io.u32(s.storedWord);
    io.u8(s.matchFlag);
    // Fills the single flag byte up to four.
    io.pad(3);
    io.i32(s.matchValue);
    io.u64(s.lastOpponentId);
    io.i32(s.sessionValue);
}

template <class IO, class Stored>
void KindTotals(IO& io, Stored& s)
{
    for (auto& row : s.kindTotals) {
        for (auto& v : row) io.u32(v);
    }
}

// Runs over the rows three times, because the layout groups the fields: ratings with played, won
// and streak first, then the best streaks of all rows, then the month counts. SnapshotFields
// writes the same numbers row by row, so the two layouts cannot be exchanged.
template <class IO, class Stored>
void StatsRows(IO& io, Stored& s)
{
    for (auto& row : s.versusStats) {
        io.u32(row.rating);
        for (int c = 0; c < kProfileCharas; ++c) {
            io.u32(row.played[c]);
            io.u32(row.won[c]);
            io.u32(row.streak[c]);
        }
    }
    for (auto& row : s.versusStats) {
        for (auto& v : row.bestStreak) io.u32(v);
    }
    for (auto& row : s.versusStats) {
        for (int c = 0; c < kProfileCharas; ++c) {
            io.u32(row.monthPlayed[c]);
            io.u32(row.monthWon[c]);
        }
    }
}

// bgmFollowsStage and dirty do not travel. The fields of the extended part are written only on
// request, and both ends must pass the same withExtended or the stream shifts.
template <class IO, class Entry>
void EntryFields(IO& io, Entry& e, bool withExtended)
{
    io.i32(e.charaIndex);
    io.i32(e.colourSlot);
    for (auto& v : e.entryColourValues) io.i32(v);
    io.i32(e.stageIndex);
    io.flag32(e.stageRandom);
    io.i32(e.bgmIndex);
    io.flag32(e.bgmFlag);
    io.u32(e.packedOptions);
    io.flag16(e.valid);
    if (withExtended) {
        io.u64(e.availMask1);
        io.u64(e.availMask2);
        io.u32(e.secretCharaFlagA);
        io.u32(e.secretCharaFlagB);
        io.u16(e.ready);
    }
}

// The record's valid flag is not part of the layout; CNetworkCharaRecord::Read sets it to 1.
template <class IO, class Chara>
void CharaFields(IO& io, Chara& c)
{
    io.i16of32(c.colourSlot);
    for (auto& v : c.colourValues) io.i16of32(v);
}

// Carries counters, rank and statistics, but no name, card values, entry or match log.
// ReadSnapshot keeps the present values of those.
template <class IO, class Profile>
void SnapshotFields(IO& io, Profile& p)
{
    io.i64(p.disconnectCount);
    io.i64(p.matchCount);
    io.u16(p.regionCode);
    io.i64(p.cloudTime);
    io.u32(p.stored.formatVersion);
    io.u32(p.stored.formatReserved);
    io.u16(p.stored.periodYear);
    io.u16(p.stored.periodMonth);
    io.i32(p.stored.rank);
    io.i32(p.stored.rankPoints);
    io.i32(p.stored.subRank);
    for (int c = 0; c < kProfileCharas; ++c) {
        for (auto& v : p.stored.kindTotals[c]) io.u32(v);
        auto& row = p.stored.versusStats[c];
        io.u32(row.rating);
        for (int o = 0; o < kProfileCharas; ++o) {
            io.u32(row.played[o]);
            io.u32(row.won[o]);
            io.u32(row.streak[o]);
            io.u32(row.bestStreak[o]);
            io.u32(row.monthPlayed[o]);
            io.u32(row.monthWon[o]);
        }
        io.u32(p.stored.thirdKindPlayed[c]);
    }
    for (auto& recent : p.recentResults) {
        // The bits come before the two counts here, while the cloud buffer has them after.
        io.raw(recent.bits, sizeof recent.bits);
        io.u32(recent.count);
        io.u32(recent.wins);
    }
}

template <class IO, class Profile>
void HeaderFields(IO& io, Profile& p, bool hideName)
{
    io.i64(p.disconnectCount);
    io.i64(p.matchCount);
    io.u64(p.accountId);
    if (hideName) {
        // A hidden name is sent as zeros of the same length, so the fields after it keep their
        // places and the reader needs no flag.
        io.pad(sizeof p.name);
    } else {
        io.raw(p.name, sizeof p.name);
    }
    for (auto& v : p.cardValues) io.i32(v);
    io.raw(p.shownKinds, 3);
    io.pad(1);
    for (auto& record : p.shownValues) {
        for (auto& v : record) io.u32(v);
    }
    io.raw(p.charaBytes, sizeof p.charaBytes);
    io.u32(p.headerTag);
}

// What a profile read from outside must hold; names are cut inside their fields.
bool CheckRanges(CNetworkPlayerProfile& p, const char** why)
{
    // The last byte of each name is set to 0 before the checks, so an unterminated name is cut and
    // not refused.
    p.name[sizeof p.name - 1] = 0;
    p.stored.storedName[sizeof p.stored.storedName - 1] = 0;
    const NetworkProfileStored& s = p.stored;
    // The comma expression stores the reason and then answers false.
    if (s.rank < 0 || s.rank > 9) return *why = "rank out of range", false;
    if (s.subRank < 0 || s.subRank > 3) return *why = "sub-rank out of range", false;
    if (s.rankPoints < -100 || s.rankPoints > 100) return *why = "rank points out of range", false;
    // -1 is what Reset sets for no choice, so it has to pass.
    if (p.entry.charaIndex < -1 || p.entry.charaIndex >= kProfileCharas) return *why = "character index out of range", false;
    if (p.entry.colourSlot < -1 || p.entry.colourSlot > 46) return *why = "colour slot out of range", false;
    for (const auto& c : p.charaRecords) {
        // A record that is not valid is skipped. Those read from the cloud buffer are marked valid
        // by their Read, so their slots are checked.
        if (c.valid && (c.colourSlot < 0 || c.colourSlot > 46)) return *why = "colour record slot out of range", false;
    }
    for (const auto& r : p.recentResults) {
        // The limits match what CNetworkRecentResults::Push can produce: at most 100 results, and
        // no more wins than results.
        if (r.count > 100 || r.wins > r.count) return *why = "recent results count out of range", false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void CNetworkEntryRecord::Reset()
{
    // The masks, the secret character flags, ready and dirty are left alone here. The profile's
    // constructor gives them their first values.
    valid = 0;
    charaIndex = -1;
    colourSlot = -1;
    for (auto& v : entryColourValues) v = -1;
    stageIndex = 0;
    stageRandom = 0;
    bgmFollowsStage = 1;
    bgmIndex = -1;
    bgmFlag = 0;
    packedOptions = 0;
}

// Without withExtended the masks, the secret character flags and ready keep this record's own
// values. The source must be another record, because Reset clears this one before anything is
// read.
void CNetworkEntryRecord::CopyFrom(const CNetworkEntryRecord& source, bool withExtended)
{
    Reset();
    valid = source.valid;
    charaIndex = source.charaIndex;
    colourSlot = source.colourSlot;
    std::memcpy(entryColourValues, source.entryColourValues, sizeof entryColourValues);
    stageIndex = source.stageIndex;
    stageRandom = source.stageRandom;
    bgmFollowsStage = source.bgmFollowsStage;
    bgmIndex = source.bgmIndex;
    bgmFlag = source.bgmFlag;
    packedOptions = source.packedOptions;
    if (withExtended) {
        availMask1 = source.availMask1;
        availMask2 = source.availMask2;
        secretCharaFlagA = source.secretCharaFlagA;
        secretCharaFlagB = source.secretCharaFlagB;
        ready = source.ready;
    }
}

void CNetworkEntryRecord::Write(bytes::SpanWriter& writer, bool withExtended) const
{
    Out out{writer};
    EntryFields(out, *this, withExtended);
}

void CNetworkEntryRecord::Read(bytes::ByteReader& reader, bool withExtended)
{
    // bgmFollowsStage is not in the stream, so after a read it has Reset's value, 1.
    Reset();
    In in{reader};
    EntryFields(in, *this, withExtended);
}

void CNetworkEntryRecord::SetStage(int32_t stage)
{
    stageIndex = stage;
    // While the music follows the stage, a new stage drops the earlier choice and goes back to -1.
    // Otherwise the chosen music stays.
    if (bgmFollowsStage) {
        bgmIndex = -1;
        bgmFlag = 0;
    }
}

void CNetworkCharaRecord::Set(int32_t slot, const int32_t values[6])
{
    valid = 1;
    colourSlot = slot;
    std::memcpy(colourValues, values, sizeof colourValues);
}

// The valid flags are not compared, so a record counts as equal by its slot and colours alone.
bool CNetworkCharaRecord::Equals(const CNetworkCharaRecord& other) const
{
    return colourSlot == other.colourSlot && std::memcmp(colourValues, other.colourValues, sizeof colourValues) == 0;
}

void CNetworkCharaRecord::Write(bytes::SpanWriter& writer) const
{
    Out out{writer};
    CharaFields(out, *this);
}

void CNetworkCharaRecord::Read(bytes::ByteReader& reader)
{
    Clear();
    In in{reader};
    CharaFields(in, *this);
    // The stream has no flag for this, so a record that was read counts as set.
    valid = 1;
}

// The bytes are shifted from 12 down to 1, so each takes the top bit of its lower neighbour before
// that one moves. With bits[0] at 0x80, a win leaves bits[1] with its lowest bit set and bits[0]
// at 0x01.
void CNetworkRecentResults::Push(bool win)
{
    // The 13 bytes shift up by one bit as one 104-bit number; the newest result is bit 0.
    for (int i = 12; i > 0; --i) bits[i] = uint8_t((bits[i] << 1) | (bits[i - 1] >> 7));
    bits[0] = uint8_t((bits[0] << 1) | (win ? 1 : 0));
    // Stops at 100, although the bytes have room for 104 results.
    if (count < 100) ++count;
    uint32_t set = 0;
    // Counts again over the newest 100 bits. Bits 100 to 103 still hold older results, which must
    // not count as wins.
    for (int i = 0; i < 100; ++i) set += (bits[i / 8] >> (i % 8)) & 1;
    wins = set;
}

// ---------------------------------------------------------------------------------------------

CNetworkPlayerProfile::CNetworkPlayerProfile()
{
    // Reset does not reach these fields, so they get their first values here. A later Clear leaves
    // the masks, the flags and ready as they are.
    entry.availMask1 = entry.availMask2 = 0;
    entry.secretCharaFlagA = entry.secretCharaFlagB = 0;
    entry.ready = 0;
    entry.dirty = 0;
    Clear();
}

void CNetworkPlayerProfile::Clear()
{
    disconnectCount = matchCount = 0;
    regionCode = 0;
    bandwidthGrade = -1;
    // The entry's masks, secret character flags and ready survive this, so a cleared profile still
    // knows them.
    entry.Reset();
    entry.dirty = 0;
    for (auto& c : charaRecords) c.Clear();
    for (auto& r : recentResults) r.Clear();
    matchLog.Clear();
    accountId = 0;
    std::memset(cardValues, 0, sizeof cardValues);
    std::memset(shownKinds, 0, sizeof shownKinds);
    std::memset(shownValues, 0, sizeof shownValues);
    std::memset(name, 0, sizeof name);
    headerTag = 0;
    std::memset(charaBytes, 0, sizeof charaBytes);
    std::memset(tailValues, 0, sizeof tailValues);
    stored = NetworkProfileStored();
    cloudTime = 0;
}

// Copies what describes the player. The bandwidth grade and the entry's masks, secret character
// flags, ready and dirty belong to the place the profile is kept in and stay.
void CNetworkPlayerProfile::CopyFrom(const CNetworkPlayerProfile& source)
{
    // Copying onto itself would lose the entry, because its CopyFrom resets before it reads.
    if (&source == this) return;
    const int32_t grade = bandwidthGrade;
    // Kept whole, so that the fields that stay can be put back after the entry is copied.
    const CNetworkEntryRecord keep = entry;
    disconnectCount = source.disconnectCount;
    matchCount = source.matchCount;
    regionCode = source.regionCode;
    accountId = source.accountId;
    std::memcpy(cardValues, source.cardValues, sizeof cardValues);
    std::memcpy(shownKinds, source.shownKinds, sizeof shownKinds);
    std::memcpy(shownValues, source.shownValues, sizeof shownValues);
    std::memcpy(name, source.name, sizeof name);
    headerTag = source.headerTag;
    std::memcpy(charaBytes, source.charaBytes, sizeof charaBytes);
    stored = source.stored;
    cloudTime = source.cloudTime;
    entry.CopyFrom(source.entry, false);
    entry.availMask1 = keep.availMask1;
    entry.availMask2 = keep.availMask2;
    entry.secretCharaFlagA = keep.secretCharaFlagA;
    entry.secretCharaFlagB = keep.secretCharaFlagB;
    entry.ready = keep.ready;
    entry.dirty = keep.dirty;
    for (int i = 0; i < kProfileCharas; ++i) {
        charaRecords[i] = source.charaRecords[i];
        recentResults[i].CopyFrom(source.recentResults[i]);
    }
    matchLog.CopyFrom(source.matchLog);
    std::memcpy(tailValues, source.tailValues, sizeof tailValues);
    bandwidthGrade = grade;
}

void CNetworkPlayerProfile::Serialize(uint8_t* buffer) const
{
    // The buffer must hold kCloudBufferBytes. Bytes after the last field are left as zeros, so
    // equal profiles give equal buffers.
    std::memset(buffer, 0, kCloudBufferBytes);
    bytes::SpanWriter writer(std::span<uint8_t>(buffer, kCloudBufferBytes));
    Out out{writer};
    // Format version 2 is written whatever stored.formatVersion holds, because the layout below is
    // that of version 2.
    out.u32(2u);
    out.u32(0u);
    StoredHead(out, stored);
    KindTotals(out, stored);
    StatsRows(out, stored);
    entry.Write(writer, false);
    for (const auto& c : charaRecords) c.Write(writer);
    for (const auto& r : recentResults) {
        out.u32(r.count);
        out.u32(r.wins);
        out.raw(r.bits, sizeof r.bits);
        // One byte of padding after the 13 bytes of bits makes a result record 4 + 4 + 13 + 1 = 22
        // bytes.
        out.pad(1);
    }
    matchLog.Write(writer);
    for (const auto& v : tailValues) out.u32(v);
    // These come last: Deserialize reads this place only for version 2 and above.
    for (const auto& v : stored.thirdKindPlayed) out.u32(v);
}

bool CNetworkPlayerProfile::Deserialize(const uint8_t* blob, size_t size)
{
    // A short blob reads as if zero-filled to the cloud buffer's size; a longer one is cut there.
    std::vector<uint8_t> padded(kCloudBufferBytes, 0);
    if (blob && size) std::memcpy(padded.data(), blob, size < kCloudBufferBytes ? size : kCloudBufferBytes);
    // A profile is large, its match log alone being 256 lines of 100 values, so the working copy
    // lives on the heap.
    auto next = std::make_unique<CNetworkPlayerProfile>();
    next->CopyFrom(*this);
    // CopyFrom leaves out the grade and parts of the entry. They are copied here, because the
    // assignment at the end replaces the whole live profile with this copy.
    next->bandwidthGrade = bandwidthGrade;
    next->entry = entry;
    bytes::ByteReader reader(padded.data(), padded.size());
    In in{reader};
    NetworkProfileStored& s = next->stored;
    in.u32(s.formatVersion);
    in.u32(s.formatReserved);
    StoredHead(in, s);
    KindTotals(in, s);
    StatsRows(in, s);
    next->entry.Read(reader, false);
    for (auto& c : next->charaRecords) c.Read(reader);
    for (auto& r : next->recentResults) {
        // The record is emptied first, so no earlier result stays in it.
        r.Clear();
        in.u32(r.count);
        in.u32(r.wins);
        in.raw(r.bits, sizeof r.bits);
        in.pad(1);
    }
    next->matchLog.Read(reader);
    for (auto& v : next->tailValues) in.u32(v);
    // Older layouts are brought up to version 2. Version 0 has neither a sub-rank nor the third
    // kind's counts, so both become 0; version 1 lacks only the counts. A blob of no bytes is all
    // zeros and so reads as version 0.
    if (s.formatVersion == 0) {
        s.subRank = 0;
        std::memset(s.thirdKindPlayed, 0, sizeof s.thirdKindPlayed);
        s.formatVersion = 2;
    } else if (s.formatVersion == 1) {
        std::memset(s.thirdKindPlayed, 0, sizeof s.thirdKindPlayed);
        s.formatVersion = 2;
    } else {
        for (auto& v : s.thirdKindPlayed) in.u32(v);
    }
    const char* why = nullptr;
    // The ranges are checked only when the reader did not run out. That is why a missing reason is
    // logged as too short.
    if (!reader.ok() || !CheckRanges(*next, &why)) {
        LogDataError("CNetworkPlayerProfile::Deserialize", __LINE__, "cloud profile refused: %s",
                     why ? why : "too short");
        return false;
    }
    *this = *next;
    return true;
}

size_t CNetworkPlayerProfile::WriteHeaderImage(bytes::SpanWriter& writer, bool hideName) const
{
    const size_t start = writer.position();
    Out out{writer};
    HeaderFields(out, *this, hideName);
    // Answers the bytes this call added; the writer may already hold something before them.
    return writer.position() - start;
}

size_t CNetworkPlayerProfile::WriteStatsImage(bytes::SpanWriter& writer) const
{
    const size_t start = writer.position();
    Out out{writer};
    // Apart from the two version words, this is how the cloud buffer begins, up to and including
    // the entry.
    StoredHead(out, stored);
    KindTotals(out, stored);
    StatsRows(out, stored);
    entry.Write(writer, false);
    return writer.position() - start;
}

size_t CNetworkPlayerProfile::ReadHeaderImage(bytes::ByteReader& reader)
{
    // A full copy and not CopyFrom, so the fields the header lacks, the grade among them, come
    // through the assignment unchanged.
    auto next = std::make_unique<CNetworkPlayerProfile>(*this);
    In in{reader};
    // A hidden name arrives as zeros in its usual place, so it is read like any other and becomes
    // empty.
    HeaderFields(in, *next, false);
    const char* why = nullptr;
    if (!reader.ok() || !CheckRanges(*next, &why)) {
        LogDataError("ReadHeaderImage", __LINE__, "peer profile header refused: %s", why ? why : "too short");
        return 0;
    }
    *this = *next;
    // Success answers the fixed image size and refusal 0, so the caller can use the value both as
    // a test and as a step forward.
    return kHeaderImageBytes;
}

size_t CNetworkPlayerProfile::ReadStatsImage(bytes::ByteReader& reader)
{
    auto next = std::make_unique<CNetworkPlayerProfile>(*this);
    In in{reader};
    StoredHead(in, next->stored);
    KindTotals(in, next->stored);
    StatsRows(in, next->stored);
    // The extended fields are not in this image and keep their present values.
    next->entry.Read(reader, false);
    const char* why = nullptr;
    if (!reader.ok() || !CheckRanges(*next, &why)) {
        LogDataError("ReadStatsImage", __LINE__, "peer profile statistics refused: %s", why ? why : "too short");
        return 0;
    }
    *this = *next;
    return kStatsImageBytes;
}

// A snapshot is saved every frame of online play: its thousands of fields go through a cursor held
// in a register, and the shared stream moves once at the end (failing as field-wise writes would).
__attribute__((flatten)) void CNetworkPlayerProfile::WriteSnapshot(bytes::SpanWriter& writer) const
{
    // Reserving 0 bytes gives the present write position without moving it. With a failed stream
    // the cursor starts empty and not good.
    uint8_t* begin = writer.ok() ? writer.reserve(0) : nullptr;
    BlockCursor cursor{begin, begin ? begin + writer.remaining() : nullptr, begin != nullptr};
    Out out{cursor};
    SnapshotFields(out, *this);
    // Moves the stream over the bytes that the cursor has filled.
    writer.reserve(size_t(cursor.p - begin));
    // Asking for one byte more than is left makes the stream itself fail, so the caller's ok()
    // sees the cursor's failure.
    if (!cursor.good) writer.reserve(writer.remaining() + 1);
}

bool CNetworkPlayerProfile::ReadSnapshot(bytes::ByteReader& reader)
{
    // Starts from the present profile, because the snapshot carries only part of the fields.
    auto next = std::make_unique<CNetworkPlayerProfile>(*this);
    In in{reader};
    SnapshotFields(in, *next);
    const char* why = nullptr;
    if (!reader.ok() || !CheckRanges(*next, &why)) {
        LogDataError("ReadSnapshot", __LINE__, "profile snapshot refused: %s", why ? why : "too short");
        return false;
    }
    *this = *next;
    return true;
}

CNetworkCharaRecord* CNetworkPlayerProfile::GetCharaRecord(int index)
{
    // An index outside the characters gives null, which the caller must expect.
    return index >= 0 && index < kProfileCharas ? &charaRecords[index] : nullptr;
}

CNetworkRecentResults* CNetworkPlayerProfile::GetRecentResults(int index)
{
    return index >= 0 && index < kProfileCharas ? &recentResults[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------

namespace {
// Stamps are taken from one count for every context's profiles, so two records never show the
// same stamp: a match session saves its snapshot on a thread of its own, so the count is atomic.
std::atomic<uint64_t> g_profilesHandOutStamps{0};

uint64_t NextHandOutStamp()
{
    // fetch_add answers the old count, so the first stamp is 1. Relaxed order is enough: the
    // stamps only have to differ and order no other memory.
    return g_profilesHandOutStamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

CNetworkPlayerProfile& Profile(int which)
{
    // The index is not checked here; callers pass 0 to 2. No stamp is taken either.
    return GetNetworkProfiles().profiles[which];
}

CNetworkPlayerProfile& HandOutProfile(int which)
{
    CNetworkProfiles& profiles = GetNetworkProfiles();
    // The stamp is renewed when the profile is given out, not when it is changed. A reference that
    // is kept and written through later does not move it, so changes should start from a fresh
    // call.
    profiles.handOutStamp.store(NextHandOutStamp(), std::memory_order_relaxed);
    return profiles.profiles[which];
}
}  // namespace

// A new set starts with a stamp of its own, so it cannot be mistaken for another set.
CNetworkProfiles::CNetworkProfiles() : handOutStamp(NextHandOutStamp()) {}

// Renews the stamp even when the caller only reads; ReadProfile is the way to look without doing
// so.
CNetworkPlayerProfile& GetLocalProfile()
{
    return HandOutProfile(0);
}

CNetworkPlayerProfile& GetSideProfile(int side)
{
    // Side 1 is profile 2, and other values mean side 0, profile 1.
    return HandOutProfile(side == 1 ? 2 : 1);
}

// A caller can keep this value and compare it later: if it is the same, no changeable profile was
// given out in between.
uint64_t ProfilesHandOutSerial()
{
    return GetNetworkProfiles().handOutStamp.load(std::memory_order_relaxed);
}

const CNetworkPlayerProfile& ReadProfile(int which)
{
    // A number outside 0 to 2 falls back to the local profile.
    return Profile(which >= 0 && which < 3 ? which : 0);
}

void CopyLocalToSide(int side)
{
    // CopyFrom leaves the side its own bandwidth grade and extended entry fields.
    GetSideProfile(side).CopyFrom(GetLocalProfile());
}

void ClearSideProfile(int side)
{
    GetSideProfile(side).Clear();
}

bool LoadLocalProfile(const uint8_t* blob, size_t size, int64_t time)
{
    CNetworkPlayerProfile& local = GetLocalProfile();
    if (blob) {
        // A refused blob ends the load here, with the local profile and its cloud time as they
        // were.
        if (!local.Deserialize(blob, size)) return false;
        // The time is not in the blob, so it is set from the argument once the profile has been
        // accepted.
        local.cloudTime = time;
        // Runs after the load, because the entry has just been replaced by the one from the blob.
        ValidateLocalSelection();
        return true;
    }
    // A null blob counts as a success: there is nothing to read, and only ClearStoredSection runs.
    ClearStoredSection();
    return true;
}

void SaveLocalProfile(uint8_t* buffer)
{
    // The buffer must have room for kCloudBufferBytes, which Serialize fills completely.
    GetLocalProfile().Serialize(buffer);
}

size_t WriteProfilesSnapshot(uint8_t* buffer, size_t capacity)
{
    bytes::SpanWriter writer(std::span<uint8_t>(buffer, capacity));
    // Uses Profile and not the accessors that hand out, so saving a snapshot does not renew the
    // stamp.
    for (int which = 0; which < 3; ++which) Profile(which).WriteSnapshot(writer);
    // The writer remembers a failure, so one test after the three profiles is enough. 0 means the
    // capacity was too small.
    return writer.ok() ? writer.position() : 0;
}

size_t ReadProfilesSnapshot(const uint8_t* buffer, size_t size)
{
    // Checked for all three profiles at once, so a short snapshot is refused before the first one
    // is replaced.
    if (size < 3 * CNetworkPlayerProfile::kSnapshotBytes) {
        LogDataError("ReadProfilesSnapshot", __LINE__, "snapshot of %zu bytes is too short", size);
        return 0;
    }
    bytes::ByteReader reader(buffer, size);
    // Reads in the order of writing: local, side 0, side 1, which are profiles 0, 1 and 2. The
    // first refusal ends the reading, and the profiles before it are already replaced by then.
    if (!GetLocalProfile().ReadSnapshot(reader) || !GetSideProfile(0).ReadSnapshot(reader) ||
        !GetSideProfile(1).ReadSnapshot(reader)) {
        return 0;
    }
    return 3 * CNetworkPlayerProfile::kSnapshotBytes;
}
