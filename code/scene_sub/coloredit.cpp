/*
 * Reads the colour-edit script table into part records and default colours, and moves the player's
 * custom colours between three places: the working records, a packed byte table and the player
 * record. LoadFile keeps the script text, Load runs it, and Read fills the tables of the one
 * shared CColorEditInfo. Palette-index lists of all parts lie end to end in one pool, so a part
 * record holds just a start and a length per list. LoadColorEditInfo also hooks these lists up to
 * the palette composer, and the reset functions need the defaults to be read first.
 */
#include "code/scene_sub/coloredit.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include "code/loadcharaset/colourcompose.h"
#include "code/playerresult/customcolours.h"
#include "code/playerresult/playerresult.h"
#include "code/loadcharaset/sqtablesource.h"
#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

constexpr const char* kInfoPath = "./grpdat/coloredit/coloreditinfo.txt";
constexpr const char* kScriptName = "CColorEdit_LoadInfo";
constexpr int32_t kMaxViews = 5;
constexpr int32_t kMaxPositionSets = 5;
constexpr int32_t kMaxPointsPerSet = 4;
constexpr int32_t kListCount = 4;

// Forces a character number into 0-63, so the accessors that use it cannot index past the tables:
// 70 becomes 63 and -3 becomes 0.
int32_t ClampChara(int32_t chara)
{
    return std::clamp(chara, 0, kColorEditCharaCount - 1);
}

}  // namespace

// The old text goes first, so when the file is missing HasFile turns false and a later Load does
// nothing, while the records already read stay.
bool CColorEditInfo::LoadFile()
{
    FreeFile();
    if (!FileExists(kInfoPath)) {
        return false;
    }
    if (auto whole = ReadWholeFile(kInfoPath)) {
        file_.assign(whole->text(), whole->text() + whole->size);
    }
    return true;
}

void CColorEditInfo::FreeFile()
{
    file_.clear();
    // clear() alone keeps the capacity; the shrink request is what lets the text's memory go.
    file_.shrink_to_fit();
}

// The text stays held after the run, so Load can be repeated until FreeFile is called. Read is
// reached only after a successful run because it begins by clearing the part records.
void CColorEditInfo::Load()
{
    if (!HasFile()) {
        return;
    }
    CSqTableSource source;
    if (source.RunText(std::string(file_.begin(), file_.end()), kScriptName)) {
        Read(source);
    }
}

void CColorEditInfo::Clear()
{
    // Emptying the records and the pool belongs together: a listStart left over from an old pool
    // would point at the wrong indices or past the end.
    for (auto& chara : parts_) {
        chara.fill(ColorEditPartRecord{});
    }
    indexPool_.clear();
}

// Returns 1 on both paths, so the result does not tell whether the table was found. Without a
// `coloreditinfo` table the part records end up empty and the defaults keep their earlier values.
int32_t CColorEditInfo::Read(ITableSource& source)
{
    Clear();
    const CTableValue info = source.GetRootSlot("coloreditinfo");
    if (!info.IsTable()) {
        return 1;
    }
    for (int32_t c = 0; c < kColorEditCharaCount; ++c) {
        const CTableValue* defaults = info.Find(StrFormat("chara%02d_default", c));
        // A missing defaults table is passed on as a null value rather than skipped, because
        // ReadDefaultColors zeroes the slots before it looks at the type. Defaults from an earlier
        // read therefore do not survive.
        ReadDefaultColors(defaults != nullptr ? *defaults : CTableValue::NullValue(), defaults_[c]);
        const CTableValue* parts = info.Find(StrFormat("chara%02d", c));
        if (parts == nullptr || !parts->IsArray()) {
            // Only the parts are skipped here; Clear has already left this character's part
            // records empty, and its defaults were read above.
            continue;
        }
        // Array entries past the eighth are ignored, and a shorter array leaves the remaining
        // parts as Clear made them.
        const size_t count = std::min<size_t>(parts->Size(), kColorEditPartCount);
        for (size_t k = 0; k < count; ++k) {
            ReadPart(parts->At(k), parts_[c][k]);
        }
    }
    return 1;
}

namespace {

// Entries are converted with a fallback of 0 instead of being dropped, so the positions of the
// later values do not shift.
std::vector<int32_t> ReadInts(const CTableValue& array)
{
    std::vector<int32_t> values;
    values.reserve(array.Size());
    for (const CTableValue& item : array.Items()) {
        values.push_back(item.AsInt(0));
    }
    return values;
}

}  // namespace

// Fills one record that Clear has emptied. The order of the calls decides the pool layout, since
// each list is appended as it is read.
void CColorEditInfo::ReadPart(const CTableValue& part, ColorEditPartRecord& record)
{
    // Swatches: an array of indices, or one value (0 when the key is missing).
    const CTableValue* views = part.Find("ViewNo");
    if (views != nullptr && views->IsArray()) {
        const std::vector<int32_t> values = ReadInts(*views);
        StoreViews(record, values.data(), static_cast<int32_t>(values.size()));
    } else {
        const int32_t view = views != nullptr ? views->AsInt(0) : 0;
        StoreViews(record, &view, 1);
    }

    // Guide-line points: the count is the number of non-empty arrays, and sets take the arrays
    // from number 0 on, so a gap leaves a set empty and loses the arrays after it.
    std::array<std::vector<int32_t>, kMaxPositionSets> sets;
    // Counts the filled arrays, not the highest number used. With Position0 and Position2 filled
    // the count is 2, so StorePoints takes sets 0 and 1, and set 1 is empty.
    int32_t positionCount = 0;
    for (int32_t q = 0; q < kMaxPositionSets; ++q) {
        const CTableValue* array = part.Find(StrFormat("Position%d", q));
        if (array != nullptr && array->IsArray()) {
            sets[q] = ReadInts(*array);
            positionCount += sets[q].empty() ? 0 : 1;
        }
    }
    StorePoints(record, sets.data(), positionCount);

    // Palette-index lists, appended to the shared pool in reading order.
    for (int32_t p = 0; p < kListCount; ++p) {
        const CTableValue* list = part.Find(StrFormat("List_p%d", p));
        if (p == 0 && (list == nullptr || !list->IsArray())) {
            // The plain key is a fallback for list 0 only, and it also applies when List_p0 exists
            // but is not an array.
            list = part.Find("List");
        }
        // A missing list is still appended as an empty one, which gives it a valid start and a
        // length of 0.
        AppendList(record, list != nullptr && list->IsArray() ? ReadInts(*list) : std::vector<int32_t>{}, p);
    }
}

void CColorEditInfo::StoreViews(ColorEditPartRecord& record, const int32_t* views, int32_t count)
{
    record.viewCount = std::clamp(count, 0, kMaxViews);
    for (int32_t i = 0; i < record.viewCount; ++i) {
        record.views[i] = views[i];
    }
}

// Sets from n on are not touched, so the record should come in emptied, as it does from Read.
void CColorEditInfo::StorePoints(ColorEditPartRecord& record, const std::vector<int32_t>* sets, int32_t n)
{
    record.positionCount = std::clamp(n, 0, kMaxPositionSets);
    for (int32_t q = 0; q < record.positionCount; ++q) {
        const std::vector<int32_t>& values = sets[q];
        // The division drops an odd last value: 11 values give 5 pairs, cut to 4, and a single
        // value gives none.
        const int32_t pairs = std::min<int32_t>(static_cast<int32_t>(values.size() / 2), kMaxPointsPerSet);
        record.pointCount[q] = pairs;
        for (int32_t i = 0; i < pairs; ++i) {
            record.points[q][i] = {values[2 * i], values[2 * i + 1]};
        }
    }
}

void CColorEditInfo::AppendList(ColorEditPartRecord& record, const std::vector<int32_t>& values, int32_t list)
{
    if (list < 0 || list >= kListCount) {
        return;
    }
    // The start has to be taken before the insert. With 4 indices in the pool, a list of 2 gets
    // start 4 and length 2, and the pool grows to 6.
    record.listStart[list] = static_cast<int32_t>(indexPool_.size());
    record.listLength[list] = static_cast<int32_t>(values.size());
    indexPool_.insert(indexPool_.end(), values.begin(), values.end());
}

ColorEditPartRecord& CColorEditInfo::EditRecord(int32_t chara, int32_t element)
{
    return parts_[ClampChara(chara)][std::clamp(element, 0, kColorEditPartCount - 1)];
}

const ColorEditPartRecord& CColorEditInfo::GetRecord(int32_t chara, int32_t element) const
{
    return parts_[ClampChara(chara)][std::clamp(element, 0, kColorEditPartCount - 1)];
}

int32_t CColorEditInfo::GetListItem(int32_t chara, int32_t element, int32_t i, int32_t list) const
{
    if (list < 0 || list >= kListCount) {
        return 0;
    }
    const ColorEditPartRecord& record = GetRecord(chara, element);
    // The length check keeps a read inside its own list. Without it, an index one past the end
    // would return the first entry of the next list in the pool.
    if (i < 0 || i >= record.listLength[list]) {
        return 0;
    }
    return indexPool_[static_cast<size_t>(record.listStart[list] + i)];
}

const CharaColorSlots& CColorEditInfo::GetDefaults(int32_t chara) const
{
    return defaults_[ClampChara(chara)];
}

int32_t ReadDefaultColors(const CTableValue& table, CharaColorSlots& out)
{
    for (ColorRecord& slot : out) {
        slot.fill(0);
    }
    if (!table.IsTable()) {
        return 0;
    }
    for (int32_t s = 0; s < kCustomColorSlotCount; ++s) {
        const CTableValue* colours = table.Find(StrFormat("color%02d", s));
        if (colours == nullptr || !colours->IsArray()) {
            continue;
        }
        const size_t count = std::min<size_t>(colours->Size(), kColorEditPartCount);
        for (size_t k = 0; k < count; ++k) {
            const int32_t value = colours->At(k).AsInt(0);
            // A value out of range becomes 0 on its own and its neighbours stay: [22, -1, 21, 0]
            // is stored as 0, 0, 21, 0.
            out[s][k] = (value >= 0 && value <= kMaxDefaultColor) ? value : 0;
        }
    }
    return 1;
}

// Built on the first call and shared by the whole program; the loader functions, the swatches and
// the resets all work on this one object.
CColorEditInfo& GetColorEditInfo()
{
    static CColorEditInfo info;
    return info;
}

bool LoadColorEditInfoFile()
{
    return GetColorEditInfo().LoadFile();
}

void LoadColorEditInfo()
{
    GetColorEditInfo().Load();
    // From now on the palette composer takes its part lists from the information.
    SetColourPartListLoader([](int32_t chara, int32_t list, std::array<std::vector<int32_t>, 8>& partLists) {
        // The information is fetched at each call, not captured, so lists from a later read are
        // used without setting the loader again.
        const CColorEditInfo& info = GetColorEditInfo();
        // Starts at part 1, so the composer's entry for part 0 is left as it was.
        for (int32_t k = 1; k < kColorEditPartCount; ++k) {
            const int32_t length = info.GetRecord(chara, k).listLength[std::clamp(list, 0, kListCount - 1)];
            partLists[k].clear();
            for (int32_t i = 0; i < length; ++i) {
                partLists[k].push_back(info.GetListItem(chara, k, i, list));
            }
        }
    });
}

std::array<int32_t, 2> GetColorEditPoint(const ColorEditPartRecord& record, int32_t q, int32_t i)
{
    if (q < 0 || q >= kMaxPositionSets || i < 0 || i >= record.pointCount[q]) {
        return {0, 0};
    }
    return record.points[q][i];
}

int32_t GetColorEditPointCount(const ColorEditPartRecord& record, int32_t q)
{
    return q >= 0 && q < kMaxPositionSets ? record.pointCount[q] : 0;
}

int32_t GetColorEditView(const ColorEditPartRecord& record, int32_t i)
{
    return i >= 0 && i < record.viewCount ? record.views[i] : 0;
}

uint32_t GetColorEditSwatch(int32_t chara, const uint8_t* palette, int32_t part, int32_t i)
{
    if (chara < 0 || palette == nullptr) {
        return 0xFFFFFFFFu;
    }
    const ColorEditPartRecord& record = GetColorEditInfo().GetRecord(chara, part);
    const int32_t view = GetColorEditView(record, i);
    // Entry 0 means no swatch, and the upper limit keeps the read within the 256 entries. The
    // index test repeats what GetColorEditView signals by returning 0.
    if (i < 0 || i >= record.viewCount || view <= 0 || view > 255) {
        return 0xFFFFFFFFu;
    }
    // Four bytes per entry, so view 7 starts at byte 28. Bytes 11 22 33 44 (hex) there come out as
    // 0x44112233, with alpha moved from last to first.
    const uint8_t* entry = palette + static_cast<size_t>(view) * 4;
    return static_cast<uint32_t>(entry[3]) << 24 | static_cast<uint32_t>(entry[0]) << 16 |
           static_cast<uint32_t>(entry[1]) << 8 | entry[2];
}

// Drops only the script text; the records, pool and defaults stay usable, but Load needs LoadFile
// again.
void FreeColorEditInfoFile()
{
    GetColorEditInfo().FreeFile();
}

void ResetCustomColors()
{
    // The records start the run from the defaults (before a saved table is read) and keep them
    // for the records a saved table leaves out of range.
    static_assert(std::is_same_v<ColorRecord, CustomColorRecords::Record>);
    CustomColorRecords& records = GetCustomColorRecords();
    for (int32_t c = 0; c < kColorEditCharaCount; ++c) {
        for (int32_t s = 0; s < kCustomColorSlotCount; ++s) {
            records.DefaultAt(c, s) = GetColorEditInfo().GetDefaults(c)[size_t(s)];
            records.At(c, s) = records.DefaultAt(c, s);
        }
    }
    // The first part of slot 0 of character 63 starts as 0 whatever its default says. DefaultAt
    // keeps the default, and a later ResetCustomColorSlot(63, 0) brings it back.
    records.At(kColorEditCharaCount - 1, 0)[0] = 0;
}

void ResetCustomColorsOfChara(int32_t chara)
{
    for (int32_t s = 0; s < kCustomColorSlotCount; ++s) ResetCustomColorSlot(chara, s);
}

// Takes the default from the information table, not from the records' DefaultAt, so it follows a
// table read since the last full reset.
void ResetCustomColorSlot(int32_t chara, int32_t slot)
{
    // A character or slot outside the table changes nothing.
    if (chara < 0 || chara >= kColorEditCharaCount || slot < 0 || slot >= kCustomColorSlotCount) return;
    GetCustomColorRecords().At(chara, slot) = GetColorEditInfo().GetDefaults(chara)[size_t(slot)];
}

PackedColorTable RecordPackedColors(const CPlayerResult& record)
{
    PackedColorTable table;
    std::copy_n(record.block.begin() + record_block::kCustomColours, table.size(), table.begin());
    return table;
}

void SetRecordPackedColors(CPlayerResult& record, const PackedColorTable& table)
{
    std::copy(table.begin(), table.end(), record.block.begin() + record_block::kCustomColours);
}

namespace {

// Byte position of a slot's first value. Slot 2 of character 3 starts at (3 x 8 + 2) x 8 = 208,
// and the last byte of slot 7 of character 63 is 4095. The arguments are not checked here, so
// GetColorSlotData tests them first.
size_t PackedSlotOffset(int32_t chara, int32_t slot)
{
    return static_cast<size_t>(chara * kCustomColorSlotCount + slot) * kColorEditPartCount;
}

}  // namespace

void PackCustomColorTable(PackedColorTable& destination, const CustomColorRecords& source)
{
    // PackInto gets a bare pointer, so this check is what ties the 4096 bytes to the 64 x 8 x 8
    // values of the records.
    static_assert(kPackedColorTableSize == std::size_t(CustomColorRecords::kCharaPlaces) * CustomColorRecords::kRecords *
                                               CustomColorRecords::kNumbers);
    source.PackInto(destination.data());
}

void UnpackCustomColorTable(const PackedColorTable& source)
{
    GetCustomColorRecords().UnpackFrom(source.data());
}

void PackCustomColors()
{
    PackedColorTable packed{};
    PackCustomColorTable(packed, GetCustomColorRecords());
    SetRecordPackedColors(GetLocalPlayerResult(), packed);
}

void UnpackCustomColors()
{
    UnpackCustomColorTable(RecordPackedColors(GetLocalPlayerResult()));
}

void CopyPackedColors(const PackedColorTable& from, PackedColorTable& to)
{
    to = from;
}

int32_t GetColorSlotData(const PackedColorTable& table, int32_t chara, int32_t slot, ColorRecord& out)
{
    out.fill(0);
    // Both bounds are checked: a negative character or slot would read before the table.
    if (chara < 0 || chara >= kColorEditCharaCount || slot < 0 || slot >= kCustomColorSlotCount) {
        return 0;
    }
    for (int32_t k = 0; k < kColorEditPartCount; ++k) {
        out[k] = table[PackedSlotOffset(chara, slot) + k];
    }
    return 1;
}

void StoreColorSlotData(int32_t chara, int32_t number, const ColorRecord& values, PackedColorTable* owner)
{
    if (owner == nullptr || number < kFirstCustomColor) {
        return;
    }
    // A zeroed image of the whole table (larger than a stack frame should hold).
    auto image = std::make_unique<CustomColorRecords>();
    // The colour number is turned into a slot, so 45 goes to slot 3. The other slots of the image
    // stay 0, and packing writes them over the owner's earlier colours too.
    image->At(chara, number - kFirstCustomColor) = values;
    PackCustomColorTable(*owner, *image);
}

int32_t LoadColorSlotData(int32_t chara, int32_t number, ColorRecord& out, const PackedColorTable* owner)
{
    if (owner == nullptr || number < kFirstCustomColor) {
        return 0;
    }
    return GetColorSlotData(*owner, chara, number - kFirstCustomColor, out);
}

int32_t LoadPlayerColorSlotData(int32_t chara, int32_t number, ColorRecord& out)
{
    // The packed table is copied out of the record first, so edits in the working records show up
    // here only after PackCustomColors.
    const PackedColorTable own = RecordPackedColors(GetLocalPlayerResult());
    return LoadColorSlotData(chara, number, out, &own);
}

int32_t FillColorSlotRecord(int32_t chara, int32_t number, ColorRecord& out)
{
    // Custom numbers are refused because their colours come from a packed table, which
    // LoadColorSlotData reads.
    if (chara >= kColorEditCharaCount || number >= kFirstCustomColor) {
        out.fill(0);
        return 0;
    }
    out.fill(number);
    return 1;
}
