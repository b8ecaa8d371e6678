/*
 * Fills the program-wide local profile from a replaceable set of functions that answer for the
 * character table, player record and save data. The simple setters write straight into
 * GetLocalProfile(), while the refresh, mask and validation code asks GetLocalSelectionSources()
 * first, so the game's sources must be installed before it runs or the defaults decide the result.
 * A selection has to be set before a header refresh, which copies the selected edited colour into
 * the entry and the character's record.
 */
#include "network/profile/localpublish.h"

#include <algorithm>
#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/unlockavail.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "network/match/matchrecords.h"
#include "network/match/networkversion.h"
#include "network/profile/networkmatchlog.h"
#include "platform/storefront/npaccount.h"

namespace {

// Sets every function, since calling an empty std::function throws. Characters 0 to 26 and slots 0
// to 46 pass, while ComputeMasks ends with two empty masks.
LocalSelectionSources LeastSources()
{
    LocalSelectionSources s;
    s.playerCard = [] { return LocalPlayerCard(); };
    s.charaCount = [] { return 27; };
    s.charaEntryValid = [](int) { return true; };
    s.isCharaIndexAvailable = [](int) { return true; };
    s.isCharaColorAvailable = [](int, int slot) { return slot >= 0 && slot <= 46; };
    s.getColorSlotData = [](int, int, int32_t out[8]) { std::fill(out, out + 8, 0); };
    s.stageFlag = [](int) -> uint8_t { return 0; };
    s.musicFlag = [](int) -> uint8_t { return 0; };
    s.stageMusicIds = [] { return std::vector<int32_t>(); };
    s.isStageEntryAvailable = [](int) { return false; };
    return s;
}

// Slots 42 to 46 are the player's edited colours. The sources count them from 0, so slot 43 is
// asked for as edit slot 1.
constexpr int kFirstEditSlot = 42;
constexpr int kLastEditSlot = 46;

CNetworkEntryRecord& LocalEntry()
{
    return GetLocalProfile().entry;
}

// A character the table holds with a valid entry and the player may choose.
bool IsCharaUsable(int chara)
{
    const LocalSelectionSources& s = GetLocalSelectionSources();
    // The range test comes first, so the lookups after it, some of which cast to unsigned, never
    // get a negative index.
    return chara >= 0 && chara < s.charaCount() && s.charaEntryValid(chara) && s.isCharaIndexAvailable(chara);
}

void ResetColour(CNetworkEntryRecord& r)
{
    r.colourSlot = 0;
    std::fill(std::begin(r.entryColourValues), std::end(r.entryColourValues), -1);
}

// Clears both fields in full, so no tail of a longer old name remains, and copies at most 63 bytes
// to leave a terminator.
void CopyName(CNetworkPlayerProfile& p, const char (&text)[64])
{
    std::memset(p.name, 0, sizeof p.name);
    std::memset(p.stored.storedName, 0, sizeof p.stored.storedName);
    const size_t length = strnlen(text, sizeof text - 1);
    std::memcpy(p.name, text, length);
    std::memcpy(p.stored.storedName, text, length);
}

}  // namespace

// What the game installs once for the program: its tables and save data.
LocalSelectionSources& GetLocalSelectionSources()
{
    static LocalSelectionSources sources = LeastSources();
    return sources;
}

void ResetLocalSelectionSources()
{
    GetLocalSelectionSources() = LeastSources();
}

void InstallGameSelectionSources()
{
    LocalSelectionSources& s = GetLocalSelectionSources();
    s.playerCard = [] {
        const CPlayerResult& record = GetLocalPlayerResult();
        LocalPlayerCard card;
        card.name.assign(record.displayName, strnlen(record.displayName, sizeof record.displayName));
        // A record without a name of its own (no account, no name in its file) is shown to peers
        // under the signed-in player's storefront name, never under the unknown-name stand-in.
        if (card.name.empty() || card.name == kUnknownPlayerName) card.name = GetOwnPersonaName();
        for (uint32_t k = 0; k < 4; ++k) card.cardValues[k] = record.GetProfileSlot(k);
        for (int k = 0; k < 3; ++k) {
            card.shownKinds[k] = record.GetInfoLineKind(k);
            for (int v = 0; v < 3; ++v) card.shownValues[k][v] = uint32_t(record.infoLineParams[k][v]);
        }
        return card;
    };
    s.charaCount = [] { return int(GetBtlCharaTable().GetEntryCount()); };
    s.charaEntryValid = [](int chara) { return GetBtlCharaTable().GetValid(uint32_t(chara)) != nullptr; };
    s.isCharaIndexAvailable = [](int chara) { return IsCharaAvailableForRandom(chara); };
    // Edited colours are always offered; the others as the character's colour table allows.
    s.isCharaColorAvailable = [](int chara, int slot) {
        if (slot >= kFirstEditSlot && slot <= kLastEditSlot) return true;
        return slot >= 0 && slot < kFirstEditSlot && IsCharaColorAvailable(uint32_t(chara), uint32_t(slot));
    };
    s.getColorSlotData = [](int chara, int editSlot, int32_t out[8]) {
        GetLocalPlayerResult().GetCustomColour(chara, editSlot, out);
    };
    // The match log names a match's character by the battle character table's id.
    SetBattleCharaIdResolver([](int chara) {
        const BTL_CHARA_ENTRY* entry = chara >= 0 ? GetBtlCharaTable().GetValid(uint32_t(chara)) : nullptr;
        return entry != nullptr ? int(entry->number) : -1;
    });
}

void CNetworkEntryRecord::ClearMasks()
{
    availMask1 = 0;
    availMask2 = 0;
}

// Rebuilds both masks from zero. In availMask1 stages 0 to 31 set the bit of their own number and
// stage 90 sets bit 62; availMask2 comes from the music list.
void CNetworkEntryRecord::ComputeMasks()
{
    const LocalSelectionSources& s = GetLocalSelectionSources();
    ClearMasks();
    for (int n = 0; n < 32; ++n) {
        if (s.stageFlag(n) != 0) availMask1 |= uint64_t(1) << n;
    }
    if (s.stageFlag(90) != 0) availMask1 |= uint64_t(1) << 62;
    const std::vector<int32_t> ids = s.stageMusicIds();
    // The loop below skips the first three entries, so a shorter list has nothing to offer. On
    // this return availMask2 stays 0 and availMask1 keeps its bits.
    if (ids.size() < 4 || ids.size() > 63) return;
    for (size_t i = 3; i < ids.size(); ++i) {
        const int32_t id = ids[i];
        // Ids 0 to 61 are their own bit; 90 and 91 take the last two. Id 62 gets none, as its bit
        // would be read as id 90.
        const int bit = id >= 0 && id <= 61 ? id : id == 90 ? 62 : id == 91 ? 63 : -1;
        if (bit < 0) continue;
        // Availability goes by list position, the flag by music id: id 5 at position 4 asks for
        // entry 4 and flag 5. A non-zero flag withholds the bit, the reverse of stageFlag.
        if (s.isStageEntryAvailable(int(i)) && s.musicFlag(id) == 0) availMask2 |= uint64_t(1) << bit;
    }
}

void CNetworkEntryRecord::Validate()
{
    // With no character chosen (-1) the colour slot is left unchecked too.
    if (charaIndex == -1) return;
    if (!IsCharaUsable(charaIndex)) {
        charaIndex = 0;
        ResetColour(*this);
    }
    // Comes after the character repair, so the slot is judged against the final character. Slot
    // -1, no colour chosen, passes, and slot 0 stays even if refused.
    if (colourSlot != -1 && !GetLocalSelectionSources().isCharaColorAvailable(charaIndex, colourSlot)) {
        ResetColour(*this);
    }
}

void ValidateLocalSelection()
{
    LocalEntry().Validate();
    ValidateCharaRecords();
}

// Moves records with a colour the player may not use to slot 0, in place. Records of unusable
// characters are passed over and keep their slot, whatever it is.
void ValidateCharaRecords()
{
    const LocalSelectionSources& s = GetLocalSelectionSources();
    CNetworkPlayerProfile& p = GetLocalProfile();
    for (int i = 0; i < kProfileCharas; ++i) {
        CNetworkCharaRecord& r = p.charaRecords[i];
        if (!IsCharaUsable(i) || !r.valid) continue;
        const int slot = r.colourSlot;
        const bool edited = slot >= kFirstEditSlot && slot <= kLastEditSlot;
        // Edited slots are kept without asking the source. The rebuilt record has colour values of
        // 0, where a repaired entry gets -1.
        if (!edited && (slot < 0 || slot > kLastEditSlot || !s.isCharaColorAvailable(i, slot))) BuildCharaRecord(i, 0, &r);
    }
}

// Takes name and card from the playerCard source and the colour from the entry as it stands, so
// the selection must be set first. The name goes through the filter, which SetLocalName does not
// apply.
void RefreshLocalProfileHeader()
{
    CNetworkPlayerProfile& p = GetLocalProfile();
    p.accountId = LocalUserId();
    p.stored.storedAccountId = p.accountId;
    const LocalPlayerCard card = GetLocalSelectionSources().playerCard();
    char name[64] = {};
    // A name too long for the field keeps its first 63 bytes, masked like any other.
    CopyFilteredName(name, card.name.substr(0, sizeof name - 1).c_str());
    CopyName(p, name);
    for (int k = 0; k < 4; ++k) p.cardValues[k] = p.stored.storedCardValues[k] = card.cardValues[k];
    for (int k = 0; k < 3; ++k) {
        p.SetShownRecord(k, card.shownKinds[k], card.shownValues[k][0], card.shownValues[k][1], card.shownValues[k][2]);
    }
    p.headerTag = 5;
    SetEntryColourValues(p.entry.charaIndex, p.entry.colourSlot);
    if (p.entry.charaIndex >= 0) SetCharaRecordFromSelection(p.entry.charaIndex, p.entry.colourSlot);
}

// Sets the header from the caller's values, with the name unfiltered. Unlike
// RefreshLocalProfileHeader it leaves the entry and character records alone.
void SetLocalHeader(const char* name, const CNpAccountId& account, const int32_t cardValues[4],
                    const uint8_t kinds[3], const uint32_t values[3][3], uint32_t headerTag)
{
    SetLocalName(name);
    SetLocalAccountId(account);
    for (int k = 0; k < 4; ++k) SetLocalCardValue(k, cardValues[k]);
    for (int k = 0; k < 3; ++k) GetLocalProfile().SetShownRecord(k, kinds[k], values[k][0], values[k][1], values[k][2]);
    SetLocalHeaderTag(headerTag);
}

void SetLocalAccountId(const CNpAccountId& account)
{
    CNetworkPlayerProfile& p = GetLocalProfile();
    p.accountId = p.stored.storedAccountId = account.id;
}

// A null name gives an empty one; an 80-byte name keeps its first 63 bytes.
void SetLocalName(const char* name)
{
    char text[64] = {};
    if (name) std::memcpy(text, name, strnlen(name, sizeof text - 1));
    CopyName(GetLocalProfile(), text);
}

void SetLocalCardValue(int k, int32_t value)
{
    if (k < 0 || k > 3) return;
    CNetworkPlayerProfile& p = GetLocalProfile();
    p.cardValues[k] = p.stored.storedCardValues[k] = value;
}

void SetLocalHeaderTag(uint32_t value)
{
    GetLocalProfile().headerTag = value;
}

void ClearProfileNames(CNetworkPlayerProfile& profile)
{
    std::memset(profile.name, 0, sizeof profile.name);
    std::memset(profile.stored.storedName, 0, sizeof profile.stored.storedName);
}

void ClearSideNames(int side)
{
    ClearProfileNames(GetSideProfile(side));
}

// Reads the block into locals and writes the fields only when every read succeeded, so a short
// block leaves the old header intact. The layout is 8 bytes of id, 16 of card values, 3 of kinds,
// 1 skipped, 36 of shown values, 64 of name and 4 of tag: 132 in all.
bool CNetworkPlayerProfile::SetHeaderBytes(const uint8_t* bytes, size_t size)
{
    bytes::ByteReader reader(bytes, size);
    uint64_t id = reader.u64be();
    int32_t cards[4];
    for (auto& v : cards) v = reader.i32be();
    uint8_t kinds[3];
    reader.bytes(kinds, sizeof kinds);
    reader.skip(1);
    uint32_t values[3][3];
    for (auto& record : values) {
        for (auto& v : record) v = reader.u32be();
    }
    char text[64];
    reader.bytes(text, sizeof text);
    const uint32_t tag = reader.u32be();
    if (!reader.ok()) {
        LogDataError("SetHeaderBytes", __LINE__, "profile header of %zu bytes refused", size);
        return false;
    }
    text[sizeof text - 1] = '\0';  // the name ends inside its field
    accountId = id;
    std::memcpy(cardValues, cards, sizeof cardValues);
    std::memcpy(shownKinds, kinds, sizeof shownKinds);
    std::memcpy(shownValues, values, sizeof shownValues);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text, strnlen(text, sizeof name));
    headerTag = tag;
    // These start afresh with each accepted header. The stored section, with its own id and name,
    // is not touched.
    disconnectCount = 0;
    matchCount = 0;
    std::memset(charaBytes, 0, sizeof charaBytes);
    return true;
}

bool SetSideHeaderBytes(int side, const uint8_t* bytes, size_t size)
{
    return GetSideProfile(side).SetHeaderBytes(bytes, size);
}

// Writes the values unchecked; ValidateLocalSelection repairs them. Reset drops the old colour
// values, so an edited slot has none here until SetEntryColourValues or a header refresh fetches
// them.
void SetLocalSelection(int32_t chara, int32_t colourSlot, int32_t stage, int32_t bgm, uint8_t bgmFlag,
                       uint32_t optionLow, uint32_t optionHigh)
{
    CNetworkEntryRecord& e = LocalEntry();
    e.Reset();
    e.charaIndex = chara;
    e.colourSlot = colourSlot;
    e.stageIndex = stage;
    e.bgmIndex = bgm;
    e.bgmFlag = bgmFlag;
    e.stageRandom = stage == 0 ? 1 : 0;
    // The low four bits come from optionLow, the rest from optionHigh: 0x13 and 5 give 3 | 0x50 =
    // 0x53.
    e.packedOptions = (optionLow & 15) | (optionHigh << 4);
    e.bgmFollowsStage = 0;
    e.valid = 1;
}

void SetLocalEntryDefault()
{
    SetLocalSelection(0, 0, 0, 0, 0, 0, 0);
}

void SetLocalStageIndex(int32_t stage)
{
    CNetworkEntryRecord& e = LocalEntry();
    // Must be read before the flag is cleared below. Music that followed the old stage is dropped
    // to -1; music chosen on its own is kept.
    const bool followed = e.bgmFollowsStage == 1;
    e.stageIndex = stage;
    e.bgmFollowsStage = 0;
    if (followed) {
        e.bgmIndex = -1;
        e.bgmFlag = 0;
    }
}

void SetLocalEntryFrom(const CNetworkEntryRecord& entry)
{
    LocalEntry().CopyFrom(entry, false);  // the extended part stays the local one
}

void SetEntryColourValues(int32_t chara, int32_t colourSlot)
{
    if (colourSlot < kFirstEditSlot || colourSlot > kLastEditSlot || chara < 0) return;
    // The source writes eight values, so the buffer needs room for eight; the entry takes the
    // first six.
    int32_t values[8] = {};
    GetLocalSelectionSources().getColorSlotData(chara, colourSlot - kFirstEditSlot, values);
    SetLocalEntryColourValues(values);
}

void SetLocalEntryColourValues(const int32_t values[6])
{
    std::copy(values, values + 6, LocalEntry().entryColourValues);
}

// Sets both secret flags to exactly 1, so bits added by OrSecretCharaFlagA and OrSecretCharaFlagB
// must come after this call. ready is 0 while the masks are rebuilt and turns 1 last.
void FillLocalEntryExtended()
{
    CNetworkEntryRecord& e = LocalEntry();
    e.ready = 0;
    e.secretCharaFlagA = e.secretCharaFlagB = 1;
    e.ComputeMasks();
    e.ready = 1;
}

void ClearLocalEntryExtended()
{
    ClearLocalEntryFlags();
    ClearLocalEntryMasks();
}

void ComputeLocalEntryMasks()
{
    LocalEntry().ComputeMasks();
}

void ClearLocalEntryMasks()
{
    LocalEntry().ClearMasks();
}

void ClearLocalEntryFlags()
{
    CNetworkEntryRecord& e = LocalEntry();
    e.ready = 0;
    e.secretCharaFlagA = e.secretCharaFlagB = 0;
}

void MarkLocalEntryReady()
{
    LocalEntry().ready = 1;
}

void OrSecretCharaFlagA(uint32_t value)
{
    LocalEntry().secretCharaFlagA |= value;
}

void OrSecretCharaFlagB(uint32_t value)
{
    LocalEntry().secretCharaFlagB |= value;
}

// The caller's record must not be null. A slot outside 42 to 46 gets colour values of 0, and
// nothing checks that the character is usable.
void BuildCharaRecord(int32_t chara, int32_t colourSlot, CNetworkCharaRecord* out)
{
    int32_t values[8] = {};
    if (colourSlot >= kFirstEditSlot && colourSlot <= kLastEditSlot && chara >= 0) {
        GetLocalSelectionSources().getColorSlotData(chara, colourSlot - kFirstEditSlot, values);
    }
    out->Set(colourSlot, values);
    out->valid = 1;
}

void SetLocalCharaRecord(int32_t chara, const CNetworkCharaRecord& record)
{
    if (chara < 0 || chara >= kProfileCharas) return;
    GetLocalProfile().charaRecords[chara] = record;
}

void SetCharaRecordFromSelection(int32_t chara, int32_t colourSlot)
{
    if (chara < 0 || chara >= kProfileCharas) return;
    CNetworkCharaRecord record;
    BuildCharaRecord(chara, colourSlot, &record);
    SetLocalCharaRecord(chara, record);
}

void SetRegionCode(uint16_t value) { GetLocalProfile().regionCode = value; }
void SetBandwidthGrade(int32_t value) { GetLocalProfile().bandwidthGrade = value; }
void SetMatchFlag() { GetLocalProfile().stored.matchFlag = 1; }
void SetMatchValue(int32_t value) { GetLocalProfile().stored.matchValue = value; }
void SetSessionValue(int32_t value) { GetLocalProfile().stored.sessionValue = value; }
void SetLastOpponentId(const CNpAccountId& account) { GetLocalProfile().stored.lastOpponentId = account.id; }

// The first word is the low half and the second the high half of the value MemberWords() returns.
void SetMemberWords(int32_t a, int32_t b)
{
    GetLocalProfile().stored.memberWords[0] = a;
    GetLocalProfile().stored.memberWords[1] = b;
}

void SetCloudTime(int64_t value) { GetLocalProfile().cloudTime = value; }
int64_t GetCloudTime() { return GetLocalProfile().cloudTime; }

// Also wipes the cloud time and the entry. The header's own name, id and card values stay, so they
// can differ from the stored copies until set again.
void ClearStoredSection()
{
    CNetworkPlayerProfile& p = GetLocalProfile();
    p.stored = NetworkProfileStored();
    p.cloudTime = 0;
    p.entry.Reset();
    p.entry.dirty = 0;
}
