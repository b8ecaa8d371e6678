/*
 * Stores the player's lasting progress and settings as byte images and gives bounds-checked access
 * to the tables inside them. Getters and setters turn a table, row or index into a byte offset; a
 * getter answers an index outside its table with zero or an empty result. Several setters raise a
 * shared data-changed flag, while SetFlag and the plain counters leave that to their caller. The
 * helpers at the end build on these records: key bindings, the random system voice, the colour
 * lists and achievement unlocks. The colour lists must be built before they are counted or read.
 */
#include "code/savedata/systemsavedata.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/pointwallet.h"
#include "code/playerresult/unlockavail.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "platform/storefront/storefront.h"

namespace {

constexpr uint32_t kCounterLimit = 99999999;
constexpr uint32_t kListCapacity = 256;
constexpr int kFlagRowSize = 128;
constexpr uint32_t kGalleryLowFlags = 3072;
// Flags 0 to 3071 lie in the low block of a family and the other 2048 in its high block, which is
// why clearing a high block takes 2048 bytes.
constexpr uint32_t kGalleryFlags = 5120;

int32_t g_currentLanguage = 1;
// Drawn on the loader threads of the screens that apply the system voice, read by the frame.
std::atomic<int32_t> g_pickedVoice{0};
SystemVoiceOwnerFn g_voiceOwner = nullptr;
// One row per character: the available colours in ascending order, then 0xFF up to the end. A row
// with all 42 colours has no 0xFF. Before BuildCharaColorLists runs the rows hold zeros, which do
// not read as an empty list.
uint8_t g_colorLists[28][42];

// Setting record defaults by byte (the language byte 4 and the tables from 19 on are filled apart).
constexpr uint8_t kSettingDefaults[19] = {1, 1, 0, 0, 0, 1, 3, 2, 2, 2, 2, 0, 0, 2, 25, 25, 25, 1, 0};
constexpr uint8_t kPadButtonDefaults[12] = {0, 1, 2, 3, 6, 5, 4, 7, 0xFF, 9, 10, 11};
constexpr uint8_t kKeyTable1Defaults[2][8] = {
    {'W', 'D', 'S', 'A', 'U', 'I', 'K', 'J'},
    {0x26, 0x27, 0x28, 0x25, 0x64, 0x65, 0x66, 0x61},
};
constexpr uint8_t kKeyTable2Defaults[2][14] = {
    {'W', 'D', 'S', 'A', 'K', 'J', 'U', 'I', 'L', 'O', 0x0D, 0x08, 0xBB, 'P'},
    {0x26, 0x27, 0x28, 0x25, 0x66, 0x61, 0x64, 0x65, 0x62, 0x63, 0x67, 0x69, 0x60, 0x6E},
};
// The tables follow each other without gaps: the pad tables fill bytes 19 to 66, the two rows of
// key table 1 bytes 67 to 94, and the two rows of key table 2 bytes 95 to 126.
constexpr size_t kPadTablesAt = 19, kKeyTable1At = 67, kKeyTable2At = 95;
// These words start at odd offsets, so they are read and written through the byte-wise
// little-endian helpers and not through a uint32_t pointer.
constexpr size_t kWord127 = 127, kWord131 = 131, kWord135 = 135;

struct FlagRange {
    size_t offset;
    uint32_t count;
};

FlagRange RangeOf(CSystemSaveData::FlagTable table)
{
    using T = CSystemSaveData::FlagTable;
    switch (table) {
    case T::T512: return {CSystemSaveData::kT512, 512};
    case T::T256a: return {CSystemSaveData::kT256a, 256};
    case T::T8192: return {CSystemSaveData::kT8192, 8192};
    case T::T256b: return {CSystemSaveData::kT256b, 256};
    case T::C64a: return {CSystemSaveData::kC64a, 64};
    case T::C64b: return {CSystemSaveData::kC64b, 64};
    case T::CharaFlags: return {CSystemSaveData::kCharaFlags, 64};
    case T::StageSelection: return {CSystemSaveData::kStageSelection, 128};
    case T::StageEntry: return {CSystemSaveData::kStageEntry, 128};
    }
    // A table value outside the enum gets a count of 0, so GetFlag returns 0 and SetFlag writes
    // nothing.
    return {0, 0};
}

bool IsRowFlag(int row, uint32_t n) { return row >= 0 && row < CSystemSaveData::kCharaRows && n < kFlagRowSize; }

// Does no check of its own: callers must first make sure that family is 0 or 1 and p is below
// 5120. Flag 3100 lies 28 bytes into the high block.
size_t GalleryFlagOffset(int family, uint32_t p)
{
    if (p < kGalleryLowFlags) return (family == 0 ? CSystemSaveData::kF1Low : CSystemSaveData::kF2Low) + p;
    return (family == 0 ? CSystemSaveData::kF1High : CSystemSaveData::kF2High) + (p - kGalleryLowFlags);
}

uint32_t SaturatingAdd(uint32_t value, uint32_t n, uint32_t limit)
{
    // The sum is formed in 64 bits so that it cannot wrap before the comparison. With a limit of
    // 9999, 9990 plus 20 gives 9999; a stored value already above the limit is brought down to it.
    const uint64_t sum = uint64_t(value) + n;
    return sum > limit ? limit : uint32_t(sum);
}

}  // namespace

void SetSystemDataChanged(int32_t value) { RecordChangedFlag() = value; }
int32_t GetSystemDataChanged() { return RecordChangedFlag(); }
int32_t& SystemDataChangedFlag() { return RecordChangedFlag(); }

// ---- CSystemSettingData ----------------------------------------------------------------------

void CSystemSettingData::ResetAll()
{
    std::fill(bytes_.begin(), bytes_.end(), uint8_t(0));
    std::copy(std::begin(kSettingDefaults), std::end(kSettingDefaults), bytes_.begin());
    // Must follow the copy above, which would otherwise put the table's 0 back over the language
    // byte.
    SetLanguage(uint32_t(LanguageIndexFromStorefront()));
    for (int pad = 0; pad < kPadCount; ++pad) ResetPadButtons(pad);
    for (int player = 0; player < 2; ++player) {
        SetKeyTable1(player, kKeyTable1Defaults[player]);
        SetKeyTable2(player, kKeyTable2Defaults[player]);
    }
}

void CSystemSettingData::SetDefaultByte(int n)
{
    // Bytes 1, 4 and 13 are left as they are, and so is everything when n is outside 0 to 18.
    if (n >= 0 && n < 19 && n != 1 && n != 4 && n != 13) bytes_[size_t(n)] = kSettingDefaults[n];
}

const uint8_t* CSystemSettingData::PadButtons(int pad) const
{
    // A pad number out of range gives null, so a caller with an unchecked number has to test the
    // result.
    return pad >= 0 && pad < kPadCount ? bytes_.data() + kPadTablesAt + size_t(pad) * kPadButtonBytes : nullptr;
}

void CSystemSettingData::ResetPadButtons(int pad)
{
    if (pad < 0 || pad >= kPadCount) return;
    std::memcpy(bytes_.data() + kPadTablesAt + size_t(pad) * kPadButtonBytes, kPadButtonDefaults, kPadButtonBytes);
}

const uint8_t* CSystemSettingData::KeyTable1(int player) const
{
    return player == 0 || player == 1 ? bytes_.data() + kKeyTable1At + size_t(player) * kKeyTable1Row : nullptr;
}

const uint8_t* CSystemSettingData::KeyTable2(int player) const
{
    return player == 0 || player == 1 ? bytes_.data() + kKeyTable2At + size_t(player) * kKeyTable2Row : nullptr;
}

void CSystemSettingData::SetKeyTable1(int player, const uint8_t (&codes)[8])
{
    if (player != 0 && player != 1) return;
    uint8_t* row = bytes_.data() + kKeyTable1At + size_t(player) * kKeyTable1Row;
    // The whole row is cleared before the codes go in, so bytes behind the 8 codes hold zero and
    // not remains of an earlier row.
    std::memset(row, 0, kKeyTable1Row);
    std::memcpy(row, codes, 8);
}

void CSystemSettingData::SetKeyTable2(int player, const uint8_t (&codes)[14])
{
    if (player != 0 && player != 1) return;
    uint8_t* row = bytes_.data() + kKeyTable2At + size_t(player) * kKeyTable2Row;
    // The row has 16 bytes and the codes fill 14; the last two stay zero, and GetKeyboardBindings
    // hands them out along with the rest.
    std::memset(row, 0, kKeyTable2Row);
    std::memcpy(row, codes, 14);
}

uint32_t CSystemSettingData::GetWord127() const { return bytes::LoadU32LE(bytes_.data() + kWord127); }
uint32_t CSystemSettingData::GetWord131() const { return bytes::LoadU32LE(bytes_.data() + kWord131); }
uint32_t CSystemSettingData::GetSecondKeyboardPlayer() const { return bytes::LoadU32LE(bytes_.data() + kWord135); }
void CSystemSettingData::SetSecondKeyboardPlayer(uint32_t value) { bytes::StoreU32LE(bytes_.data() + kWord135, value); }
void CSystemSettingData::ClearWord127() { bytes::StoreU32LE(bytes_.data() + kWord127, 0); }
void CSystemSettingData::ClearWord131() { bytes::StoreU32LE(bytes_.data() + kWord131, 0); }

// ---- CSystemSaveData ----------------------------------------------------------------------------

uint32_t CSystemSaveData::Word(size_t offset) const
{
    // An offset whose four bytes would pass the end of the image reads as 0, and SetWord ignores
    // the same offsets.
    return offset + 4 <= bytes.size() ? bytes::LoadU32LE(bytes.data() + offset) : 0;
}

void CSystemSaveData::SetWord(size_t offset, uint32_t value)
{
    if (offset + 4 <= bytes.size()) bytes::StoreU32LE(bytes.data() + offset, value);
}

void CSystemSaveData::ResetProgressDefaults()
{
    SetFlag(FlagTable::T512, 0);
    SetFlag(FlagTable::T256a, 0);
    SetFlag(FlagTable::T256b, 0);
    // This appends to the lists and does not clear them, so the record has to be empty beforehand:
    // a second call would add another 0 to each list.
    for (int list = 0; list < 4; ++list) AppendListEntry(list, 0);
    for (int row = 0; row < kCharaRows; ++row) {
        // Flags 0 to 9 have no colour mask bit, so writing the bytes directly gives the same
        // result as SetRowFlag.
        for (uint32_t n = 0; n < 10; ++n) bytes[kRowFlags + size_t(row) * kFlagRowSize + n] = 1;
    }
    SetFlag(FlagTable::C64a, 50);
    SetFlag(FlagTable::C64b, 50);
    bytes[kSettingBytes] = 1;
    bytes[kSettingBytes + 1] = 10;
    bytes[kSettingBytes + 2] = 6;
    SetSystemDataChanged(1);
}

// The score total stops at 2,000,000,000 and the survival run count at 9,999; the play records
// read the new values for their achievements.
void CSystemSaveData::AddPointsTotal(uint32_t n)
{
    SetWord(kStatistics, SaturatingAdd(Word(kStatistics), n, 2000000000u));
}

void CSystemSaveData::AddStatisticsCount(uint32_t n)
{
    SetWord(kStatistics + 4, SaturatingAdd(Word(kStatistics + 4), n, 9999u));
}

void CSystemSaveData::CountStatisticsByte208() { ++bytes[208]; }
// Stops at 255, since one more step would wrap the byte to 0.
void CSystemSaveData::CountStatisticsByte209() { if (bytes[209] < 255) ++bytes[209]; }
void CSystemSaveData::CountStatisticsByte210() { if (bytes[210] < 255) ++bytes[210]; }
void CSystemSaveData::AddStatisticsWord239(uint32_t n) { SetWord(239, SaturatingAdd(Word(239), n, kCounterLimit)); }

uint8_t CSystemSaveData::GetStatisticsByte(int n) const
{
    return n >= 208 && n <= 210 ? bytes[size_t(n)] : 0;
}

void CSystemSaveData::SetCustomiseCount(uint8_t count)
{
    // Compared before the write, so that storing the same count again does not cause a save.
    if (bytes[kCustomiseCount] != count) SetSystemDataChanged(1);
    bytes[kCustomiseCount] = count;
}

uint8_t CSystemSaveData::GetFlag(FlagTable table, uint32_t n) const
{
    const FlagRange range = RangeOf(table);
    return n < range.count ? bytes[range.offset + n] : 0;
}

void CSystemSaveData::SetFlag(FlagTable table, uint32_t n, uint8_t value)
{
    const FlagRange range = RangeOf(table);
    if (n < range.count) bytes[range.offset + n] = value;
}

void CSystemSaveData::SetC64a(uint32_t n)
{
    if (n >= 64) return;
    // The flag is raised just when the entry goes from 0 to 1; setting it again costs no save.
    if (bytes[kC64a + n] == 0) SetSystemDataChanged(1);
    bytes[kC64a + n] = 1;
}

void CSystemSaveData::SetC64b(uint32_t n, uint8_t value)
{
    if (n >= 64) return;
    if (bytes[kC64b + n] != value) SetSystemDataChanged(1);
    bytes[kC64b + n] = value;
}

uint32_t CSystemSaveData::GetListEntry(int list, uint32_t n) const
{
    if (list < 0 || list >= 4 || n >= kListCapacity) return 0;
    // Each list takes 1024 bytes, 256 words of four. The index is checked against that capacity
    // and not against the list's count, so callers stop at GetListCount themselves.
    return Word(kLists + size_t(list) * 1024 + n * 4);
}

uint32_t CSystemSaveData::GetListCount(int list) const
{
    return list >= 0 && list < 4 ? Word(kListCounts + size_t(list) * 4) : 0;
}

bool CSystemSaveData::AppendListEntry(int list, uint32_t value)
{
    // Reading the count before the list number is checked is harmless, because GetListCount
    // returns 0 for a bad list and the next line then refuses it.
    const uint32_t count = GetListCount(list);
    if (list < 0 || list >= 4 || count >= kListCapacity) return false;
    // The value goes into the first free slot and then the count grows: with a count of 5 it lands
    // 20 bytes into the list. Duplicates are not filtered, and a list with 256 entries refuses
    // more.
    SetWord(kLists + size_t(list) * 1024 + count * 4, value);
    SetWord(kListCounts + size_t(list) * 4, count + 1);
    return true;
}

uint8_t CSystemSaveData::GetRowFlag(int row, uint32_t n) const
{
    return IsRowFlag(row, n) ? bytes[kRowFlags + size_t(row) * kFlagRowSize + n] : 0;
}

void CSystemSaveData::SetRowFlag(int row, uint32_t n)
{
    if (!IsRowFlag(row, n)) return;
    bytes[kRowFlags + size_t(row) * kFlagRowSize + n] = 1;
    // Flags 10 to 41 are mirrored as bits 0 to 31 of the character's colour mask, so flag 17 also
    // sets bit 7. Writing such a flag by another way would leave the two out of step.
    if (n >= 10 && n <= 41) SetCharaColorMaskBit(row, int32_t(n - 10));
}

std::string CSystemSaveData::GetSelectionText(int k) const
{
    if (k < 0 || k >= 3) return {};
    const uint8_t* field = bytes.data() + kSelectionTexts + size_t(k) * kSelectionTextSize;
    return std::string(reinterpret_cast<const char*>(field), bytes::FieldLength(field, kSelectionTextSize));
}

void CSystemSaveData::ClearSelectionTexts()
{
    std::memset(bytes.data() + kSelectionTexts, 0, 3 * kSelectionTextSize);
}

void CSystemSaveData::SetSelectionText(int k, const std::string& text)
{
    if (k < 0 || k >= 3) return;
    uint8_t* field = bytes.data() + kSelectionTexts + size_t(k) * kSelectionTextSize;
    // Clearing first removes the tail of a longer earlier text. The copy below stops one byte
    // short of the field, so a terminating zero remains; longer texts are cut by bytes.
    std::memset(field, 0, kSelectionTextSize);
    std::memcpy(field, text.data(), std::min(text.size(), kSelectionTextSize - 1));
    SetSystemDataChanged(1);
}

uint8_t CSystemSaveData::GetSettingByte(int k) const
{
    return k >= 0 && k < 3 ? bytes[kSettingBytes + size_t(k)] : 0;
}

void CSystemSaveData::SetSettingByte(int k, uint8_t value)
{
    if (k < 0 || k >= 3) return;
    bytes[kSettingBytes + size_t(k)] = value;
    // Raised even when the value is unchanged, unlike in SetC64b.
    SetSystemDataChanged(1);
}

// This table has 29 counters, 0 to 28, one more than the 28 of GetG2.
uint32_t CSystemSaveData::GetG1(uint32_t n) const { return n <= 28 ? Word(kG1 + n * 4) : 0; }

void CSystemSaveData::CountG1(uint32_t n)
{
    if (n <= 28) SetWord(kG1 + n * 4, SaturatingAdd(Word(kG1 + n * 4), 1, kCounterLimit));
}

uint32_t CSystemSaveData::GetG2(uint32_t n) const { return n < 28 ? Word(kG2 + n * 4) : 0; }

void CSystemSaveData::CountG2(uint32_t n)
{
    if (n < 28) SetWord(kG2 + n * 4, SaturatingAdd(Word(kG2 + n * 4), 1, kCounterLimit));
}

uint64_t CSystemSaveData::GetG2Total() const
{
    // The total is 64 bits wide: 28 counters at their limit make 2,799,999,972, and words loaded
    // from a file could be larger still.
    uint64_t total = 0;
    for (uint32_t n = 0; n < 28; ++n) total += GetG2(n);
    return total;
}

uint8_t CSystemSaveData::GetGalleryFlag(int family, uint32_t p) const
{
    if ((family != 0 && family != 1) || p >= kGalleryFlags) return 0;
    return bytes[GalleryFlagOffset(family, p)];
}

void CSystemSaveData::SetGalleryFlag(int family, uint32_t p)
{
    if (family != 0 && family != 1) return;
    if (p >= kGalleryFlags) {
        SetSystemDataChanged(1);
        return;
    }
    uint8_t& flag = bytes[GalleryFlagOffset(family, p)];
    // Tested before the write below, so a flag that is already set does not raise the changed flag
    // again.
    if (flag == 0) SetSystemDataChanged(1);
    flag = 1;
}

uint8_t CSystemSaveData::GetWinDemoFlag(int row, uint32_t n) const
{
    return IsRowFlag(row, n) ? bytes[kWinDemoRows + size_t(row) * kFlagRowSize + n] : 0;
}

void CSystemSaveData::SetWinDemoFlag(int row, uint32_t n)
{
    if (IsRowFlag(row, n)) bytes[kWinDemoRows + size_t(row) * kFlagRowSize + n] = 1;
}

bool CSystemSaveData::IsUnlockConditionMet(int32_t n) const
{
    if (n < 0 || n >= 28) return false;
    // Each condition owns two words, eight bytes in all, and a nonzero value in either one meets
    // it. Condition 3 has its words 24 and 28 bytes into the area.
    return Word(kUnlockPairs + size_t(n) * 8) != 0 || Word(kUnlockPairs + size_t(n) * 8 + 4) != 0;
}

uint32_t CSystemSaveData::ClearedRunCount(int32_t n) const
{
    return n >= 0 && n < 28 ? Word(kUnlockPairs + size_t(n) * 8) : 0;
}

void CSystemSaveData::CountUnlockCondition(int32_t n)
{
    if (n >= 0 && n < 28) {
        const size_t at = kUnlockPairs + size_t(n) * 8;
        // Only the first word of the pair counts up, stopping at 255. One count is enough for
        // IsUnlockConditionMet.
        SetWord(at, SaturatingAdd(Word(at), 1, 255));
    }
}

uint8_t CSystemSaveData::GetLevel(int chara) const
{
    return chara >= 0 && chara < kCharaRows ? bytes[kLevelBytes + size_t(chara)] : 0;
}

void CSystemSaveData::RaiseLevel(int chara, uint8_t value)
{
    // Keeps the larger of the stored and the new value, so a level cannot be lowered this way.
    if (chara >= 0 && chara < kCharaRows) bytes[kLevelBytes + size_t(chara)] = std::max(bytes[kLevelBytes + size_t(chara)], value);
}

uint8_t CSystemSaveData::GetVersusFlag(int a, int b) const
{
    if (a < 0 || a >= kCharaRows || b < 0 || b >= kCharaRows) return 0;
    // The pair is ordered: the flag for a against b and the one for b against a are separate
    // bytes, and SetVersusFlag sets just the one it is given.
    return bytes[kVersusFlags + size_t(a) * kCharaRows + size_t(b)];
}

void CSystemSaveData::SetVersusFlag(int a, int b)
{
    if (a >= 0 && a < kCharaRows && b >= 0 && b < kCharaRows) bytes[kVersusFlags + size_t(a) * kCharaRows + size_t(b)] = 1;
}

uint16_t CSystemSaveData::GetTable16(int row, int column) const
{
    if (row < 0 || row >= 100 || column < 0 || column >= 256) return 0;
    // The table has 100 rows of 256 two-byte values, 512 bytes a row: row 2, column 3 lies 1030
    // bytes into it.
    return bytes::LoadU16LE(bytes.data() + kTable16 + size_t(row) * 512 + size_t(column) * 2);
}

void CSystemSaveData::SetTable16(int row, int column, uint16_t value)
{
    if (row >= 0 && row < 100 && column >= 0 && column < 256)
        bytes::StoreU16LE(bytes.data() + kTable16 + size_t(row) * 512 + size_t(column) * 2, value);
}

std::span<const uint8_t> CSystemSaveData::GetTable16Row(int row) const
{
    if (row < 0 || row >= 100) return {};
    // The span points into the image itself, so it shows later SetTable16 writes and must not
    // outlive the record.
    return std::span<const uint8_t>(bytes.data() + kTable16 + size_t(row) * 512, 512);
}

bool CSystemSaveData::IsHiddenUnlocked(int k) const { return k >= 0 && k < 4 && bytes[kHiddenFlags + size_t(k)] != 0; }
void CSystemSaveData::SetHiddenUnlocked(int k, uint8_t value) { if (k >= 0 && k < 4) bytes[kHiddenFlags + size_t(k)] = value; }
// The area is two groups of four bytes: the unlocked flags first, then the new flags for the same
// k.
bool CSystemSaveData::IsHiddenNew(int k) const { return k >= 0 && k < 4 && bytes[kHiddenFlags + 4 + size_t(k)] != 0; }
void CSystemSaveData::SetHiddenNew(int k, uint8_t value) { if (k >= 0 && k < 4) bytes[kHiddenFlags + 4 + size_t(k)] = value; }

int CSystemSaveData::FirstHiddenNew() const
{
    for (int k = 0; k < 4; ++k) {
        if (IsHiddenNew(k)) return k;
    }
    return -1;
}

bool CSystemSaveData::AnyHiddenNew() const { return FirstHiddenNew() >= 0; }

// Walks the character table and unlocks hidden characters whose release conditions are all met.
// Returns the number of valid entries walked, including those with nothing to release.
int CSystemSaveData::UpdateHiddenCharaUnlocks()
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    int walked = 0;
    for (uint32_t n = 0; n < uint32_t(kCharaRows); ++n) {
        const BTL_CHARA_ENTRY* entry = table.GetValid(n);
        // The walk ends at the first invalid entry, so valid entries behind a gap are not looked
        // at.
        if (entry == nullptr) break;
        ++walked;
        // A first condition of -1 skips the entry, whatever the other two hold.
        if (entry->release == -1) continue;
        bool unlocked = true;
        for (const int32_t condition : {entry->release, entry->release2, entry->release3}) {
            // A condition of -1 is ignored: with 3, 7 and -1, conditions 3 and 7 must both be met.
            if (condition != -1 && !IsUnlockConditionMet(condition)) unlocked = false;
        }
        // The test for an earlier unlock keeps a new mark that was cleared since from coming back
        // on the next walk.
        if (unlocked && entry->hide >= 0 && entry->hide < 4 && !IsHiddenUnlocked(entry->hide)) {
            SetHiddenUnlocked(entry->hide);
            SetHiddenNew(entry->hide);
        }
    }
    return walked;
}

uint8_t CSystemSaveData::GetReplayOption(int k) const { return k >= 0 && k < 5 ? bytes[kReplayOptions + size_t(k)] : 0; }
void CSystemSaveData::SetReplayOption(int k, uint8_t value) { if (k >= 0 && k < 5) bytes[kReplayOptions + size_t(k)] = value; }
void CSystemSaveData::ClearReplayOptions() { std::memset(bytes.data() + kReplayOptions, 0, 5); }

void CSystemSaveData::ResetSelectionFlags()
{
    std::memset(bytes.data() + kCharaFlags, 1, 64);
    // Must come after the fill. PickRandomSystemVoice draws voices whose owner's flag is 0, so
    // right after this reset owner 50 is the one it can draw.
    bytes[kCharaFlags + 50] = 0;
    std::memset(bytes.data() + kStageSelection, 0, 128);
    bytes[kStageSelection + 90] = 1;
    std::memset(bytes.data() + kStageEntry, 0, 128);
}

void CSystemSaveData::ClearGalleryHighFlags()
{
    std::memset(bytes.data() + kF1High, 0, 2048);
    std::memset(bytes.data() + kF2High, 0, 2048);
}

// ---- Globals and helpers ------------------------------------------------------------------------

CSystemSaveData& GetSystemSaveData()
{
    static CSystemSaveData data;
    return data;
}

CSystemSettingData& GetSystemSettingData()
{
    // Initialised from the record's settings on the first call only; later calls return the same
    // object without looking at the record again.
    static CSystemSettingData settings = GetSystemSaveData().Settings();
    return settings;
}

int32_t LanguageIndexFromStorefront()
{
    static const char* const kNames[] = {"japanese", "english", "tchinese", "schinese", "koreana",
                                         "french",   "italian", "german",   "spanish"};
    const std::string name = GetStorefrontUiLanguage();
    for (int32_t i = 0; i < 9; ++i) {
        if (name == kNames[i]) return i;
    }
    // The position in the list is the language index, so its order must stay: "german" gives 7. A
    // name not in the list falls back to 1, English.
    return 1;
}

int32_t GetCurrentLanguage() { return g_currentLanguage; }
void SetCurrentLanguage(int32_t language) { g_currentLanguage = language; }

void GetKeyboardBindings(uint8_t (&out)[16], int player)
{
    // Cleared before the checks, so each early return leaves the caller with a row of zeros. The
    // second player gets keys just while the second keyboard player word is nonzero.
    std::memset(out, 0, sizeof(out));
    CSystemSettingData& settings = GetSystemSettingData();
    if (player != 0 && player != 1) return;
    if (player == 1 && settings.GetSecondKeyboardPlayer() == 0) return;
    std::memcpy(out, settings.KeyTable2(player), 16);
}

uint8_t GetKeyboardBindingByte(int player, int n)
{
    uint8_t row[16];
    GetKeyboardBindings(row, player);
    return n >= 0 && n < 16 ? row[n] : 0;
}

void SetSystemVoiceOwnerQuery(SystemVoiceOwnerFn query) { g_voiceOwner = query; }

void PickRandomSystemVoice()
{
    if (GetSystemSettingData().GetSystemVoiceChoice() != 1) return;
    int candidates[64];
    int count = 0;
    const CSystemSaveData& data = GetSystemSaveData();
    for (int entry = 0; entry < 64; ++entry) {
        // Without an owner query each entry counts as unowned, no candidate is found and the pick
        // is 27.
        const int32_t owner = g_voiceOwner ? g_voiceOwner(entry) : -1;
        if (owner < 0) continue;
        // The test against 64 is needed because GetFlag returns 0 for an owner beyond the table,
        // which would otherwise look like a flag that is not set.
        if (data.GetFlag(CSystemSaveData::FlagTable::CharaFlags, uint32_t(owner)) == 0 && owner < 64) {
            candidates[count++] = entry;
        }
    }
    // The random number is made unsigned before the modulo, so the index cannot be negative. The
    // empty case is handled first, which also avoids dividing by zero.
    g_pickedVoice = count == 0 ? 27 : candidates[uint32_t(MasterRandNext()) % uint32_t(count)];
}

int32_t GetPickedSystemVoice() { return g_pickedVoice; }

void BuildCharaColorLists()
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    for (int chara = 0; chara < 28; ++chara) {
        // Filled before the validity check, so a character without a table entry gets an empty
        // list.
        std::memset(g_colorLists[chara], 0xFF, sizeof(g_colorLists[chara]));
        if (table.GetValid(uint32_t(chara)) == nullptr) continue;
        int count = 0;
        for (int colour = 0; colour < 42; ++colour) {
            if (IsCharaColorAvailable(uint32_t(chara), uint32_t(colour))) g_colorLists[chara][count++] = uint8_t(colour);
        }
    }
}

int CountCharaColors(int chara)
{
    if (chara < 0 || chara >= 28) return 0;
    for (int i = 0; i < 42; ++i) {
        if (g_colorLists[chara][i] == 0xFF) return i;
    }
    // A full list offers all 42 colours, its last one included.
    return 42;
}

const uint8_t* GetCharaColorList(int chara)
{
    return chara >= 0 && chara < 28 ? g_colorLists[chara] : nullptr;
}

int IsCharaColorSelectable(int chara, int colour)
{
    if (chara < 0 || chara >= 28 || GetBtlCharaTable().GetValid(uint32_t(chara)) == nullptr) return 0;
    // Colours 42 to 46 lie beyond the lists and need no availability check, just a valid
    // character. CountCharaColors does not include them.
    if (colour >= 42 && colour <= 46) return 1;
    if (colour < 0 || colour > 46) return 0;
    return IsCharaColorAvailable(uint32_t(chara), uint32_t(colour)) ? 1 : 0;
}

bool IsAchievementDeferred()
{
    // A battle that can roll back (an online battle, or one under a rollback session) may run a
    // frame again: its unlocks wait in the deferred queue.
    return IsAchievementDeferring();
}

bool IsAchievement27Done()
{
    return IsAchievementDone(27);
}

void UnlockAchievementUnrecorded(int32_t id)
{
    // The unlock is held back only when the queue takes it; if the queue refuses, the trophy is
    // unlocked at once.
    if (IsAchievementDeferred() && QueueDeferredAchievement(id)) return;
    UnlockTrophy(id);
}
