/*
 * Turns room settings, rank-match member cards, match selections and match requests into
 * big-endian bytes and back. Room settings travel as two Base64 blocks, rules and name, singly or
 * together behind a flag word; the other records are plain fixed-size fields. Each writer and its
 * reader list the fields by hand in the same order, so a change to one needs the same change in
 * the other and in the size constant. The delta, selection and card readers fill a copy and assign
 * it only once it is accepted. The free functions work on the current room settings and the local
 * member record.
 */
#include "network/match/matchrecords.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/storefront_client.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/storefront/onlinecontext.h"

namespace {

// Reset copies this over rules by the size of rules, so both arrays must keep the same 17 slots.
constexpr int32_t kDefaultRules[17] = {0, 0, 0, -1, -1, 0, 0, 0, 4, 0, 0, 2, 2, 2, 0, 1, 0};

// Accepts text in whole groups of four, with '=' only in the last two places; empty text passes
// too. The n - 2 cannot wrap below zero, because the loop only runs when n is at least 4.
bool IsBase64Text(const char* text, size_t n)
{
    if (n % 4 != 0) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        const bool padding = c == '=' && i >= n - 2;
        if (!letter && !padding) return false;
    }
    return true;
}

void WriteBlock(bytes::SpanWriter& writer, const uint8_t* raw, size_t size)
{
    // Holds the Base64 text and one spare byte: 196 raw bytes need 4 * 66 = 264 characters, 33
    // need 4 * 11 = 44.
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    size_t length = 0;
    Base64Encode(raw, text.data(), size, &length);
    // The prefix counts the text alone, without the zero byte that pads an odd length; ReadBlock
    // skips that byte by the same test.
    writer.u16be(uint16_t(length));
    writer.bytes(text.data(), length);
    if (length % 2) writer.u8(0);
}

// Reads one block's text and decodes at most `limit` bytes into raw; false when it is cut short,
// longer than the limit allows or not Base64.
bool ReadBlock(bytes::ByteReader& reader, uint8_t* raw, size_t limit, const char* what)
{
    const uint16_t length = reader.u16be();
    const auto text = reader.span(length);
    if (length % 2) reader.skip(1);
    // Longest text that can stand for limit bytes: 4 * 11 = 44 characters for a limit of 33, 4 *
    // 342 = 1368 for 1024. The reader's state is tested before the text is looked at, so a block
    // cut short is refused without examining its characters.
    const size_t maxText = 4 * ((limit + 2) / 3);
    if (!reader.ok() || length > maxText || !IsBase64Text(reinterpret_cast<const char*>(text.data()), length)) {
        LogDataError("ReadBlock", __LINE__, "%s block refused (%u characters)", what, unsigned(length));
        return false;
    }
    // The span comes from the middle of a message and need not end in a zero, while Base64Decode
    // is given a bare character pointer, hence this copy.
    std::string terminated(reinterpret_cast<const char*>(text.data()), length);
    // Starts zero-filled because the copy below takes all limit bytes, even when the text decodes
    // to fewer, and the callers' raw arrays are not initialised.
    std::vector<uint8_t> decoded(limit + 1, 0);
    Base64Decode(terminated.c_str(), decoded.data(), decoded.size());
    std::memcpy(raw, decoded.data(), limit);
    return true;
}

}  // namespace

void CPlayerMatchRoomSettings::Reset()
{
    roomRegion = 0;
    std::memcpy(rules, kDefaultRules, sizeof rules);
    std::memset(name, 0, sizeof name);
    owner.Clear();
    std::memset(ownerName, 0, sizeof ownerName);
    flagA = 0;
    wordA = -1;
    dataVersion = -1;
    for (auto& w : memberWords) w = -1;
    for (auto& c : memberColours) c.Clear();
    ownerIdCopy = 0;
    roomSerial = 0;
}

// The override replaces only the owner's name text; the owner account stays that of source.
// Without an override the name comes from source as well.
void CPlayerMatchRoomSettings::CopyFrom(const CPlayerMatchRoomSettings& source, const char* ownerNameOverride)
{
    *this = source;
    if (ownerNameOverride) {
        std::memset(ownerName, 0, sizeof ownerName);
        std::strncpy(ownerName, ownerNameOverride, sizeof ownerName - 1);
    }
}

void CPlayerMatchRoomSettings::SetRoomName(const char* text)
{
    // Clearing first and copying at most 32 bytes leaves the last of the 33 bytes zero, so a
    // longer text is cut but stays terminated. A null text empties the name.
    std::memset(name, 0, sizeof name);
    if (text) std::strncpy(name, text, sizeof name - 1);
}

void CPlayerMatchRoomSettings::SetOwner(const CNpAccountId& account, const char* ownerNameText)
{
    owner = SetAccountIdRecord(account.id, account.word);
    std::memset(ownerName, 0, sizeof ownerName);
    if (ownerNameText) std::strncpy(ownerName, ownerNameText, sizeof ownerName - 1);
}

// Fills the 196 raw bytes exactly: 32 up to dataVersion, 8 for the owner id, 9 member rows of 16,
// then 2 + 2 + 8 for the region, rules[4] and roomSerial. Values are cut to the 16 or 8 bits of
// their slot.
void CPlayerMatchRoomSettings::WriteRuleBlock(bytes::SpanWriter& writer) const
{
    uint8_t raw[kRuleRawBytes] = {};
    bytes::SpanWriter w(raw);
    for (int i : {0, 1, 2, 3}) w.u16be(uint16_t(rules[i]));
    // Slot 4 is left out of this run and travels after the region instead; ReadRuleBlock makes the
    // same jump.
    for (int i = 5; i <= 12; ++i) w.u16be(uint16_t(rules[i]));
    w.u8(uint8_t(rules[13]));
    w.u8(uint8_t(rules[14]));
    w.u8(uint8_t(rules[15]));
    w.u16be(uint16_t(rules[16]));
    w.u8(flagA ? 1 : 0);
    w.u8(uint8_t(wordA));
    w.u8(uint8_t(dataVersion));
    w.u64be(owner.id);
    for (int i = 0; i < kMembers; ++i) {
        w.u16be(uint16_t(memberWords[i]));
        w.u16be(uint16_t(memberColours[i].colourSlot));
        for (int32_t v : memberColours[i].colourValues) w.u16be(uint16_t(v));
    }
    w.u16be(uint16_t(roomRegion));
    w.u16be(uint16_t(rules[4]));
    w.u64be(roomSerial);
    WriteBlock(writer, raw, sizeof raw);
}

void CPlayerMatchRoomSettings::WriteNameBlock(bytes::SpanWriter& writer) const
{
    // The whole array goes out, zeros included, so the block has the same size for a short name as
    // for a long one.
    WriteBlock(writer, reinterpret_cast<const uint8_t*>(name), sizeof name);
}

bool CPlayerMatchRoomSettings::ReadRuleBlock(bytes::ByteReader& reader)
{
    // Larger than the 196 bytes in use: a longer rule block is accepted up to the decode limit,
    // and what follows the known fields is ignored because r sees only kRuleRawBytes.
    uint8_t raw[kRuleDecodeLimit];
    if (!ReadBlock(reader, raw, sizeof raw, "rule")) return false;
    bytes::ByteReader r(raw, kRuleRawBytes);
    // Signed reads restore negative rules, so a -1 sent as 0xFFFF is -1 again. Slots 13 to 15 are
    // single unsigned bytes and come back as 0 to 255.
    for (int i : {0, 1, 2, 3}) rules[i] = r.i16be();
    for (int i = 5; i <= 12; ++i) rules[i] = r.i16be();
    rules[13] = r.u8();
    rules[14] = r.u8();
    rules[15] = r.u8();
    rules[16] = r.i16be();
    flagA = r.u8() != 0 ? 1 : 0;
    wordA = r.u8();
    dataVersion = r.u8();
    const uint64_t id = r.u64be();
    // Only the id is on the wire, so the account's word becomes 0 here, and ownerName keeps
    // whatever it held before.
    owner = SetAccountIdRecord(id, 0);
    ownerIdCopy = id;
    for (int i = 0; i < kMembers; ++i) {
        memberWords[i] = r.i16be();
        memberColours[i].Clear();
        memberColours[i].colourSlot = r.i16be();
        for (int32_t& v : memberColours[i].colourValues) v = r.i16be();
        memberColours[i].valid = 1;
    }
    roomRegion = r.i16be();
    rules[4] = r.i16be();
    roomSerial = r.u64be();
    return true;
}

bool CPlayerMatchRoomSettings::ReadNameBlock(bytes::ByteReader& reader)
{
    uint8_t raw[kNameRawBytes];
    if (!ReadBlock(reader, raw, sizeof raw, "name")) return false;
    std::memcpy(name, raw, sizeof name);
    // The sender may have filled all 33 bytes, so the terminator is forced.
    name[sizeof name - 1] = 0;
    return true;
}

// Blocks follow the flag word in a fixed order, rules before name. With flags 6 the result is 2 +
// 266 + 46 = 314 bytes, each block being its text plus a two-byte length. A writer that reports
// failure gives 0, the same as having no block to send.
size_t CPlayerMatchRoomSettings::WriteDelta(uint16_t flags, uint8_t* buffer, size_t capacity) const
{
    if ((flags & 6) == 0) return 0;
    bytes::SpanWriter writer(std::span<uint8_t>(buffer, capacity));
    writer.u16be(flags);
    if (flags & 2) WriteRuleBlock(writer);
    if (flags & 4) WriteNameBlock(writer);
    return writer.ok() ? writer.position() : 0;
}

bool CPlayerMatchRoomSettings::ReadDelta(const uint8_t* body, size_t size)
{
    // Read into a copy: a refused block leaves the settings as they were.
    CPlayerMatchRoomSettings next = *this;
    bytes::ByteReader reader(body, size);
    // With neither block bit set the call succeeds and changes nothing; other bits are ignored.
    const uint16_t flags = reader.u16be();
    if (!reader.ok()) return false;
    if ((flags & 2) && !next.ReadRuleBlock(reader)) return false;
    if ((flags & 4) && !next.ReadNameBlock(reader)) return false;
    *this = next;
    return true;
}

bool CPlayerMatchRoomSettings::ReadBlocks(const uint8_t* rule, size_t ruleSize, const uint8_t* nameBlock, size_t nameSize)
{
    // Both blocks are read into one copy, so a good rule block is dropped too when the name block
    // is refused.
    CPlayerMatchRoomSettings next = *this;
    bytes::ByteReader ruleReader(rule, ruleSize);
    bytes::ByteReader nameReader(nameBlock, nameSize);
    if (!next.ReadRuleBlock(ruleReader) || !next.ReadNameBlock(nameReader)) return false;
    *this = next;
    return true;
}

// No capacity is passed, so the caller must provide 1024 bytes in each buffer. There is no flag
// word here: the two outputs are bare blocks, the form that ReadBlocks takes.
void CPlayerMatchRoomSettings::WriteSessionData(uint8_t* buffer1, size_t* length1, uint8_t* buffer2, size_t* length2) const
{
    bytes::SpanWriter rule(std::span<uint8_t>(buffer1, 1024));
    WriteRuleBlock(rule);
    *length1 = rule.position();
    bytes::SpanWriter nameWriter(std::span<uint8_t>(buffer2, 1024));
    WriteNameBlock(nameWriter);
    *length2 = nameWriter.position();
}

bool ReadCurrentRoomDelta(const uint8_t* body, size_t size)
{
    return GetCurrentRoomSettings().ReadDelta(body, size);
}

void SetGlobalMemberRecord(int row, int16_t word, const CNetworkCharaRecord& colour)
{
    // A row outside 0 to 8 is ignored without a log entry.
    if (row < 0 || row >= CPlayerMatchRoomSettings::kMembers) return;
    GetCurrentRoomSettings().memberWords[row] = word;
    GetCurrentRoomSettings().memberColours[row] = colour;
}

// ---------------------------------------------------------------------------------------------

void CMatchEntryBlock::Write(bytes::SpanWriter& writer) const
{
    // Fifteen 32-bit values make up the 60 bytes of kWireBytes. The valid flag is not sent; Read
    // sets it once the values are accepted.
    writer.i32be(charaIndex);
    writer.i32be(colourSlot);
    for (int32_t v : colourValues) writer.i32be(v);
    writer.i32be(stageIndex);
    writer.i32be(bgmIndex);
    writer.i32be(entryWord);
    writer.i32be(randomPick);
    writer.u32be(packedOptions);
    writer.u32be(secretCharaFlagA);
    writer.u32be(secretCharaFlagB);
}

bool CMatchEntryBlock::Read(bytes::ByteReader& reader)
{
    CMatchEntryBlock next;
    next.charaIndex = reader.i32be();
    next.colourSlot = reader.i32be();
    for (int32_t& v : next.colourValues) v = reader.i32be();
    next.stageIndex = reader.i32be();
    next.bgmIndex = reader.i32be();
    next.entryWord = reader.i32be();
    next.randomPick = reader.i32be();
    next.packedOptions = reader.u32be();
    next.secretCharaFlagA = reader.u32be();
    next.secretCharaFlagB = reader.u32be();
    // Both the character and the colour slot may be -1; the highest accepted slot is 46.
    if (!reader.ok() || next.charaIndex < -1 || next.charaIndex >= kProfileCharas || next.colourSlot < -1 ||
        next.colourSlot > 46) {
        LogDataError("CMatchEntryBlock::Read", __LINE__, "match selection refused");
        return false;
    }
    next.valid = 1;
    *this = next;
    return true;
}

void CMatchEntryBlock::SetLocalEntry(int32_t chara, int32_t slot, const int32_t values[6], int32_t stage, int32_t bgm,
                                     int32_t word, uint32_t optionA, uint32_t optionB, uint32_t flagA, uint32_t flagB)
{
    valid = 1;
    charaIndex = chara;
    colourSlot = slot;
    std::memcpy(colourValues, values, sizeof colourValues);
    stageIndex = stage;
    bgmIndex = bgm;
    entryWord = word;
    randomPick = 0;
    // The low four bits hold optionA and the rest optionB: 3 and 2 give 0x23. An optionA above 15
    // loses its upper bits instead of spilling into optionB.
    packedOptions = (optionA & 0xF) | (optionB << 4);
    secretCharaFlagA = flagA;
    secretCharaFlagB = flagB;
}

void CMatchMemberRecord::Reset()
{
    localEntry.Clear();
    peerEntry.Clear();
    connectionLimit = 0;
    flagA = 0;
    sameRegionOnly = 0;
    regionCode = 0;
    rating = 0;
    rank = subRank = frameRateGrade = 0;
    accountId = 0;
    searchLower = searchUpper = -1;
    connectionLimitCopy = 0;
    marked = 0;
    modeWord2 = 0;
    subMode = -1;
    optionWord = 0;
    excludeMode = 0;
    excludedAccount.Clear();
    charaIndex = 0;
    colour.Clear();
    wordM = 0;
    std::memset(name, 0, sizeof name);
}

// The 126 bytes are 22 of numbers, 8 of excluded id, 2 of wordM, 64 of name, 18 of character and
// colours, 4 of subRank and frameRateGrade, and 8 of user id. That id comes from the parameter,
// not from accountId, where Read stores it on the other side.
void CMatchMemberRecord::Write(bytes::SpanWriter& w, uint64_t localUserId) const
{
    w.u32be(rating);
    w.u16be(uint16_t(rank));
    w.u16be(uint16_t(connectionLimit));
    w.u16be(flagA);
    w.u16be(marked ? 1 : 0);
    w.u16be(regionCode);
    w.u16be(sameRegionOnly ? 1 : 0);
    w.u16be(uint16_t(excludeMode));
    w.u16be(uint16_t(connectionLimitCopy));
    w.u16be(uint16_t(subMode));
    w.u64be(excludedAccount.id);
    w.u16be(wordM);
    w.bytes(name, sizeof name);
    w.u32be(charaIndex);
    w.u16be(uint16_t(colour.colourSlot));
    for (int32_t v : colour.colourValues) w.u16be(uint16_t(v));
    w.u16be(uint16_t(subRank));
    w.u16be(uint16_t(frameRateGrade));
    w.u64be(localUserId);
}

bool CMatchMemberRecord::Read(const uint8_t* data, size_t size)
{
    if (size < kWireBytes) {
        LogDataError("CMatchMemberRecord::Read", __LINE__, "member card of %zu bytes refused", size);
        return false;
    }
    bytes::ByteReader r(data, kWireBytes);
    // Starts from the current record because the card lacks some fields, such as both entries, the
    // search bounds and optionWord, and these must survive the read.
    CMatchMemberRecord next = *this;
    next.rating = r.u32be();
    next.rank = r.i16be();
    next.connectionLimit = r.i16be();
    next.flagA = uint8_t(r.i16be());
    next.marked = r.u16be() != 0 ? 1 : 0;
    next.regionCode = r.u16be();
    next.sameRegionOnly = r.u16be() != 0 ? 1 : 0;
    next.excludeMode = r.i16be();
    next.connectionLimitCopy = r.i16be();
    next.subMode = r.i16be();
    next.excludedAccount = SetAccountIdRecord(r.u64be(), 0);
    next.wordM = r.u16be();
    r.bytes(next.name, sizeof next.name);
    next.name[sizeof next.name - 1] = 0;
    next.charaIndex = r.u32be();
    next.colour.Clear();
    next.colour.colourSlot = r.i16be();
    for (int32_t& v : next.colour.colourValues) v = r.i16be();
    next.colour.valid = 1;
    next.subRank = r.i16be();
    next.frameRateGrade = r.i16be();
    next.accountId = r.u64be();
    // Unlike in a match selection, a colour slot of -1 is refused here. charaIndex is unsigned, so
    // a single upper bound covers it.
    if (!r.ok() || next.rank < 0 || next.rank > 9 || next.subRank < 0 || next.subRank > 3 ||
        next.charaIndex >= uint32_t(kProfileCharas) || next.colour.colourSlot < 0 || next.colour.colourSlot > 46) {
        LogDataError("CMatchMemberRecord::Read", __LINE__, "member card out of range refused");
        return false;
    }
    *this = next;
    return true;
}

void CMatchMemberRecord::SetExcludedAccount(const CNpAccountId& account)
{
    excludedAccount = SetAccountIdRecord(account.id, account.word);
}

// Fills in the player's own details and puts wordM back to 0; search settings such as
// sameRegionOnly and excludedAccount keep their values.
void SetLocalMemberRecord(uint32_t rating, int32_t rank, int32_t subRank, const char* name, uint32_t charaIndex,
                          const CNetworkCharaRecord& colour, int32_t frameRateGrade)
{
    CMatchMemberRecord& r = GetLocalMemberRecord();
    r.rating = rating;
    r.rank = rank;
    r.subRank = subRank;
    std::memset(r.name, 0, sizeof r.name);
    if (name) std::strncpy(r.name, name, sizeof r.name - 1);
    r.charaIndex = charaIndex;
    r.colour = colour;
    r.frameRateGrade = frameRateGrade;
    r.wordM = 0;
}

size_t WriteRankMatchSessionData(bytes::SpanWriter& writer)
{
    const size_t start = writer.position();
    GetLocalMemberRecord().Write(writer, LocalUserId());
    // Taking the difference leaves out anything the writer already held, so a card written in full
    // counts as 126.
    return writer.position() - start;
}

void WriteLocalEntry(bytes::SpanWriter& writer)
{
    GetLocalMemberRecord().localEntry.Write(writer);
}

bool ReadPeerEntry(bytes::ByteReader& reader)
{
    // A refused selection leaves the earlier peerEntry in place with its valid flag, so the result
    // of this call, not that flag, tells whether new data arrived.
    return GetLocalMemberRecord().peerEntry.Read(reader);
}

uint64_t LocalUserId()
{
    host::store::Client* client = GetStorefrontClient();
    return client ? client->GetSteamID() : 0;
}

void WriteMatchRequest(bytes::SpanWriter& w)
{
    const CNetworkPlayerProfile& profile = GetLocalProfile();
    const CMatchMemberRecord& record = GetLocalMemberRecord();
    // The sender reports on itself in these two bytes: whether its own profile is marked, and
    // whether it avoids marked players. AcceptMatchRequest holds each against the opposite fact on
    // the receiving side.
    w.u8(profile.CheckCounterRatio() ? 1 : 0);
    w.u8(IsAvoidingFlaggedPlayers() ? 1 : 0);
    w.u16be(profile.regionCode);
    w.u16be(record.sameRegionOnly ? 1 : 0);
    w.u16be(uint16_t(record.optionWord));
    w.u16be(uint16_t(record.excludeMode));
    w.u64be(LocalUserId());
    w.u64be(record.excludedAccount.id);
    w.u16be(record.wordM);
    w.bytes(record.name, sizeof record.name);
}

bool AcceptMatchRequest(const uint8_t* request, size_t size)
{
    if (request == nullptr || size < kMatchRequestBytes) return false;
    bytes::ByteReader r(request, kMatchRequestBytes);
    const uint8_t senderMarked = r.u8();
    const uint8_t senderAvoids = r.u8();
    const uint16_t region = r.u16be();
    const uint16_t sameRegion = r.u16be();
    // Read only to move past it; without this call the fields after it would be taken from the
    // wrong bytes.
    r.u16be();  // option word
    const uint16_t excludeMode = r.i16be();
    const uint64_t sender = r.u64be();
    const uint64_t excluded = r.u64be();
    const CNetworkPlayerProfile& profile = GetLocalProfile();
    const CMatchMemberRecord& local = GetLocalMemberRecord();
    const uint64_t self = LocalUserId();
    if (IsAvoidingFlaggedPlayers() && senderMarked == 1) return false;
    if (senderAvoids == 1 && profile.CheckCounterRatio()) return false;
    // One side asking for the same region is enough: a sender from region 5 is refused by a player
    // in region 3 even if only the sender set the flag.
    if ((local.sameRegionOnly || sameRegion) && region != profile.regionCode) return false;
    // An excluded account counts only while the excludeMode next to it is 1, on the local side
    // here and on the sender's side in the next test.
    if (local.excludeMode == 1 && sender == local.excludedAccount.id) return false;
    if (excludeMode == 1 && excluded == self) return false;
    if (sender == self) return false;
    return true;
}
