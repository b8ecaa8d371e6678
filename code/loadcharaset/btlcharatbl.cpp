/*
 * Reads the character script into a CBtlCharaTable and answers the game's questions about
 * characters from one global instance. Loading turns each Status record into the entry at its own
 * index, so index and character number are the same and a bad record leaves a gap. The free
 * functions look entries up through GetValid or, where the character must also be living,
 * GetLiving, and add the selection rules on top. Secrets and unlock flags come from the installed
 * services, which should be in place before LoadBtlCharaTable because it works out the counted
 * flags at that moment. The display order is kept beside the table and follows the global instance
 * only.
 */
#include "code/loadcharaset/btlcharatbl.h"

#include <algorithm>
#include <cstring>

#include "code/loadcharaset/tablesource.h"
#include "code/toolfunc/exstringlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

constexpr const char* kTablePath = "./System/BtlCharaTbl.txt";
constexpr const char* kNamesPath = "./System/BtlCharaTbl_str.ini";
constexpr const char* kScriptName = "_CBtlCharaTable";
// Only character numbers 0 to 63 have a counted flag; the table itself may hold more.
constexpr int kCountedCharacters = 64;

// Each pointer may be null, so each call tests it first and falls back to a default answer.
BtlCharaTableServices Services;
int32_t DefaultCounted[kCountedCharacters] = {};

std::vector<int32_t>& DisplayOrder()
{
    // Built on first use, so the order of static initialisation between files does not matter.
    static std::vector<int32_t> order;
    return order;
}

// The integer keys of a Status record with their defaults, in reading order.
struct IntKey {
    const char* key;
    int32_t defaultValue;
    // A pointer to member lets one loop in ReadEntry fill all the integer fields.
    int32_t BTL_CHARA_ENTRY::*field;
};
// The defaults here apply when a key is missing and match the initialisers of BTL_CHARA_ENTRY;
// change both together. To read a new integer key, add the field there and a row here.
constexpr IntKey kIntKeys[] = {
    {"isAlive", 1, &BTL_CHARA_ENTRY::isAlive},
    {"unselect", 0, &BTL_CHARA_ENTRY::unselect},
    {"norandom", 0, &BTL_CHARA_ENTRY::norandom},
    {"drawtype", 0, &BTL_CHARA_ENTRY::drawtype},
    {"SecretFlag", 0, &BTL_CHARA_ENTRY::SecretFlag},
    {"order", 9999, &BTL_CHARA_ENTRY::order},
    {"stage", 0, &BTL_CHARA_ENTRY::stage},
    {"bgm", 0, &BTL_CHARA_ENTRY::bgm},
    {"hide", -1, &BTL_CHARA_ENTRY::hide},
    {"release", -1, &BTL_CHARA_ENTRY::release},
    {"release2", -1, &BTL_CHARA_ENTRY::release2},
    {"release3", -1, &BTL_CHARA_ENTRY::release3},
    {"hideScenario", -1, &BTL_CHARA_ENTRY::hideScenario},
    {"releaseScenario", -1, &BTL_CHARA_ENTRY::releaseScenario},
    {"releaseScenario2", -1, &BTL_CHARA_ENTRY::releaseScenario2},
    {"tag", 0, &BTL_CHARA_ENTRY::tag},
    {"tag_chara_no0", 0, &BTL_CHARA_ENTRY::tag_chara_no0},
    {"tag_chara_no1", 0, &BTL_CHARA_ENTRY::tag_chara_no1},
    {"releaseColor", -1, &BTL_CHARA_ENTRY::releaseColor},
    {"releaseColor2", -1, &BTL_CHARA_ENTRY::releaseColor2},
    {"init", 0, &BTL_CHARA_ENTRY::init},
    {"CPartFlag", 0, &BTL_CHARA_ENTRY::CPartFlag},
};

// The entry of a Status record; false when one of the three names is missing.
bool ReadEntry(const CTableValue& record, int32_t number, BTL_CHARA_ENTRY& entry)
{
    // The names are checked before entry is touched, so a refused record leaves it as it was.
    const std::optional<std::string> shortName = record.GetString("name_short");
    const std::optional<std::string> longName = record.GetString("name_long");
    const std::optional<std::string> displayName = record.GetString("name_str");
    if (!shortName || !longName || !displayName) return false;
    entry = BTL_CHARA_ENTRY{};
    entry.valid = 1;
    entry.number = number;
    // FindByShortName compares bytes, so folding here decides what callers must pass: a record
    // "BRUNO" is found only as "bruno".
    entry.name_short = StrToLower(*shortName);
    entry.name_long = *longName;
    entry.name_str = *displayName;
    entry.name_master = record.GetStringOr("name_master", "");
    for (const IntKey& k : kIntKeys) entry.*k.field = record.GetInt(k.key, k.defaultValue);
    return true;
}

CBtlCharaTable& Table() { return GetBtlCharaTable(); }

}  // namespace

// Reserves room only; the entry count stays 0 and the table can grow past 100.
CBtlCharaTable::CBtlCharaTable() { entries_.reserve(100); }

void CBtlCharaTable::Release()
{
    if (!loaded_) return;
    entries_.clear();
    // The display order belongs to the global table, so releasing another instance must not empty
    // it.
    if (this == &GetBtlCharaTable()) DisplayOrder().clear();
    // With both counts at 0, GetSelectCell answers -1 for any position without looking at grid_.
    rows_ = 0;
    columns_ = 0;
    defaults_.clear();
    fileType_ = 0;
    loaded_ = false;
}

int CBtlCharaTable::Load(ITableSource* vm)
{
    // Runs before anything can fail, so a failed load leaves an empty table rather than the
    // previous one. Entry and name pointers handed out earlier are invalid from here on.
    Release();
    if (!vm) return 0;
    if (!vm->LoadFile(kTablePath, kScriptName)) {
        LogDataError(__func__, __LINE__, "character table not loaded: %s", kTablePath);
        return 0;
    }
    const CTableValue root = vm->GetRootSlot("Chara_Table");
    // A script that runs but has no Chara_Table still counts as loaded, with no entries.
    if (root.IsTable()) {
        const CTableValue* status = root.Find("Status");
        const size_t count = status ? status->Size() : 0;
        // Too many records are logged but do not fail the load; the loop below stops at the limit.
        if (count > static_cast<size_t>(kBtlCharaMax)) {
            LogDataError(__func__, __LINE__, "character table: %zu Status records, only %d read", count,
                         kBtlCharaMax);
        }
        for (size_t i = 0; i < std::min(count, static_cast<size_t>(kBtlCharaMax)); ++i) {
            BTL_CHARA_ENTRY entry;
            // Skipping must not shift later records, since the index is the character number. If
            // record 1 of 0 to 2 lacks a name, the table has three entries and entries_[1] keeps
            // valid 0. Bad records at the end add no entries at all.
            if (!ReadEntry(status->At(i), static_cast<int32_t>(i), entry)) continue;
            if (entries_.size() < i + 1) entries_.resize(i + 1);
            entries_[i] = std::move(entry);
        }

        // The column count is a running minimum in which a row of length 0 lets the next row's
        // length start it again; cells past a short row's end read 0.
        const CTableValue* select = root.Find("SelectTable");
        const size_t rowCount = select ? select->Size() : 0;
        int64_t columns = -1;
        for (size_t r = 0; r < rowCount; ++r) {
            const int64_t length = static_cast<int64_t>(select->At(r).Size());
            // Row lengths 5, 0, 4 go 5, then 0, then start again at 4, giving four columns.
            // Lengths 5, 4, 0 end at 0, and then no grid is made.
            columns = (columns <= 0) ? length : std::min(columns, length);
        }
        grid_.clear();
        if (rowCount > 0 && columns > 0) {
            for (size_t r = 0; r < rowCount; ++r) {
                const CTableValue& row = select->At(r);
                std::vector<int32_t> cells(static_cast<size_t>(columns), 0);
                // A cell that is present but holds no integer becomes -1, the empty cell; a cell
                // the row does not have keeps the 0 from above.
                for (size_t j = 0; j < cells.size() && j < row.Size(); ++j) cells[j] = row.At(j).AsInt(-1);
                grid_.push_back(std::move(cells));
            }
            // Set only once grid_ is filled to this size, which is what lets GetSelectCell index
            // it after checking these counts alone.
            rows_ = static_cast<int32_t>(rowCount);
            columns_ = static_cast<int32_t>(columns);
        }

        defaults_.clear();
        if (const CTableValue* defaults = root.Find("SelectDefault")) {
            for (const CTableValue& v : defaults->Items()) defaults_.push_back(v.AsInt(0));
        }
        fileType_ = root.GetInt("_FileType", 0);
        for (int d = 0; d < 3; ++d) messages_[d] = root.GetStringOr(StrFormat("AcVsMes%d", d), "");
    }
    // Comes after the last read from root.
    vm->RemoveScripts(kScriptName);
    loaded_ = true;
    // Only the global table publishes its order to the position queries; other instances can call
    // BuildDisplayOrder themselves.
    if (this == &GetBtlCharaTable()) DisplayOrder() = BuildDisplayOrder();
    return 1;
}

std::vector<int32_t> CBtlCharaTable::BuildDisplayOrder() const
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const BTL_CHARA_ENTRY& e : entries_) {
        // isAlive is not asked here, so a character that is not living still has a place in the
        // order.
        if (e.valid) pairs.emplace_back(e.number, e.order);
    }
    // Must be stable: characters with equal order values, such as the many left at 9999, keep
    // their table order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<int32_t> order;
    order.reserve(pairs.size());
    for (const auto& p : pairs) order.push_back(p.first);
    return order;
}

const BTL_CHARA_ENTRY* CBtlCharaTable::GetValid(uint32_t n) const
{
    // A negative number cast to uint32_t becomes huge and fails the size test, so it reads as no
    // entry.
    return n < entries_.size() && entries_[n].valid ? &entries_[n] : nullptr;
}

const BTL_CHARA_ENTRY* CBtlCharaTable::GetLiving(uint32_t n) const
{
    const BTL_CHARA_ENTRY* e = GetValid(n);
    return e && e->isAlive != 0 ? e : nullptr;
}

int32_t CBtlCharaTable::FindByShortName(const char* name) const
{
    if (!name || !*name) return -1;
    for (const BTL_CHARA_ENTRY& e : entries_) {
        if (e.valid && e.isAlive != 0 && e.name_short == name) return e.number;
    }
    return -1;
}

int32_t CBtlCharaTable::GetSelectCell(int32_t row, int32_t column) const
{
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return -1;
    return grid_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

const std::string& CBtlCharaTable::GetMessage(int d) const
{
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return d >= 0 && d < 3 ? messages_[d] : empty;
}

// Replaces the whole set: a pointer left null in the argument returns that question to its
// default.
void SetBtlCharaTableServices(const BtlCharaTableServices& services) { Services = services; }
const BtlCharaTableServices& GetBtlCharaTableServices() { return Services; }

int32_t GetDefaultCharaResultCounted(int32_t chara)
{
    // While a setCharaResultCounted service is installed, loads write there and these values stay
    // unchanged.
    return chara >= 0 && chara < kCountedCharacters ? DefaultCounted[chara] : 0;
}

bool IsCharaAvailableForRandom(int32_t chara)
{
    return Services.isCharaIndexAvailable ? Services.isCharaIndexAvailable(chara) : true;
}

CBtlCharaTable& GetBtlCharaTable()
{
    static CBtlCharaTable table;
    return table;
}

bool LoadBtlCharaTable(ITableSource& vm)
{
    const int result = Table().Load(&vm);
    // The steps below run even after a failed load. The table is then empty, so the counted flags
    // are all cleared. A missing names file does not change the result, which reports the table
    // alone.
    ApplyCharaTableDisplayNames();
    for (int32_t n = 0; n < kCountedCharacters; ++n) {
        // Fixed at load time from the secret mask of that moment; a secret unlocked later does not
        // change the flag until the next load.
        const int32_t counted = IsCharaRandomPickable(static_cast<uint32_t>(n)) ? 1 : 0;
        if (Services.setCharaResultCounted) {
            Services.setCharaResultCounted(n, counted);
        } else {
            DefaultCounted[n] = counted;
        }
    }
    return result != 0;
}

bool ApplyCharaTableDisplayNames() { return ApplyCharaTableDisplayNames(kNamesPath); }

bool ApplyCharaTableDisplayNames(const char* path)
{
    CExStringList names;
    // With no file or no lines, the names from the script stay in place.
    if (!names.Load(path) || names.GetCount() == 0) return false;
    CBtlCharaTable& table = Table();
    for (size_t n = 0; n < table.GetEntryCount(); ++n) {
        BTL_CHARA_ENTRY* e = table.MutableEntry(static_cast<uint32_t>(n));
        if (!e->valid) continue;
        // Once the file has given any line, it decides all valid entries: one without a line gets
        // an empty name, not its script name.
        e->name_str = names.Has(static_cast<int>(n)) ? names.GetAt(static_cast<int>(n)) : "";
    }
    return true;
}

bool IsCharaEntryValid(uint32_t n) { return Table().GetValid(n) != nullptr; }

const char* GetCharaShortName(uint32_t n)
{
    // The pointer leads into the entry and is good only until the table is next loaded or
    // released.
    const BTL_CHARA_ENTRY* e = Table().GetLiving(n);
    return e ? e->name_short.c_str() : nullptr;
}

char* CopyCharaShortName(uint32_t n, char* buffer)
{
    if (!buffer) return nullptr;
    const BTL_CHARA_ENTRY* e = Table().GetLiving(n);
    if (!e) {
        buffer[0] = '\0';
        return nullptr;
    }
    // The extra byte copies the terminating zero.
    std::memcpy(buffer, e->name_short.c_str(), e->name_short.size() + 1);
    return buffer;
}

const char* GetCharaDisplayName(uint32_t n)
{
    // Asks for a valid entry, not a living one, so a character out of play can still be named.
    const BTL_CHARA_ENTRY* e = Table().GetValid(n);
    return e ? e->name_str.c_str() : nullptr;
}

int32_t GetCharaStageBgm(int32_t chara)
{
    const BTL_CHARA_ENTRY* e = chara >= 0 ? Table().GetValid(uint32_t(chara)) : nullptr;
    return e ? e->bgm : 0;
}

const char* GetCharaMasterName(uint32_t n)
{
    const BTL_CHARA_ENTRY* e = Table().GetValid(n);
    return e ? e->name_master.c_str() : nullptr;
}

const char* FormatCharaLongName(std::string& text, uint32_t n)
{
    const BTL_CHARA_ENTRY* e = Table().GetValid(n);
    if (e) {
        text = e->name_long;
    } else {
        StrFormatAssign(text, "[CharaNo.%u]", n);
    }
    // Points into the caller's text, so it lasts only until that string is changed or destroyed.
    return text.c_str();
}

bool IsCharaEntryAllowed(uint32_t n)
{
    const BTL_CHARA_ENTRY* e = Table().GetValid(n);
    // Refuses only a character with both hide and unselect set; whether the unlock flag is set is
    // left to IsCharaUnhidden.
    return e && (e->hide == -1 || e->unselect == 0);
}

bool IsCharaUnhidden(uint32_t n)
{
    const BTL_CHARA_ENTRY* e = Table().GetValid(n);
    if (!e) return false;
    if (e->hide == -1) return true;
    // hide is the index of the unlock flag. Without a service no flag counts as set, so the
    // character stays hidden.
    return e->unselect == 0 && Services.isUnlockFlagSet && Services.isUnlockFlagSet(e->hide);
}

bool IsCharaAvailable(uint32_t n) { return Table().GetLiving(n) != nullptr; }

bool IsCharaSelectable(uint32_t n)
{
    const BTL_CHARA_ENTRY* e = Table().GetLiving(n);
    if (!e || e->unselect != 0) return false;
    const uint32_t mask = Services.unlockedSecretMask ? Services.unlockedSecretMask() : 0;
    // One shared bit is enough: SecretFlag 6 passes with mask 4, since 6 & 4 is 4, and is refused
    // with mask 1. SecretFlag 0 needs no unlock.
    if (e->SecretFlag != 0 && (static_cast<uint32_t>(e->SecretFlag) & mask) == 0) return false;
    // unselect is 0 by now, so hide alone does not refuse the character here.
    return IsCharaEntryAllowed(n);
}

bool IsCharaSelectableNow(uint32_t n) { return IsCharaEntryValid(n) && IsCharaSelectable(n); }

bool IsCharaRandomPickable(uint32_t n)
{
    const BTL_CHARA_ENTRY* e = Table().GetValid(n);
    // Does not ask IsCharaAvailableForRandom; a caller that needs that answer too must ask for it
    // separately.
    return e && e->norandom == 0 && e->unselect == 0 && IsCharaSelectableNow(n);
}

bool IsCharaListable(uint32_t n)
{
    const BTL_CHARA_ENTRY* e = Table().GetLiving(n);
    // SecretFlag is not looked at, so a locked secret can be listed while IsCharaSelectable
    // refuses it.
    return e && e->unselect == 0;
}

bool IsTagChara(uint32_t n)
{
    const BTL_CHARA_ENTRY* e = Table().GetLiving(n);
    return e && e->tag == 1;
}

int32_t GetTagCharaNo(uint32_t n, int k)
{
    if (!IsTagChara(n) || k < 0 || k > 1) return -1;
    // Not null, because IsTagChara has just found the same living entry.
    const BTL_CHARA_ENTRY* e = Table().GetLiving(n);
    return k == 0 ? e->tag_chara_no0 : e->tag_chara_no1;
}

int32_t FindCharaByShortName(const char* name) { return Table().FindByShortName(name); }

int32_t GetCharaOrderCount() { return static_cast<int32_t>(DisplayOrder().size()); }

int32_t GetCharaAtOrderPos(int32_t pos)
{
    const std::vector<int32_t>& order = DisplayOrder();
    return pos >= 0 && static_cast<size_t>(pos) < order.size() ? order[static_cast<size_t>(pos)] : -1;
}

int32_t GetCharaOrderPos(int32_t n)
{
    const std::vector<int32_t>& order = DisplayOrder();
    // The inverse of GetCharaAtOrderPos: in the order 3, 0, 2, 1 character 0 is at position 1.
    // Gaps and unknown numbers give -1.
    const auto it = std::find(order.begin(), order.end(), n);
    return it == order.end() ? -1 : static_cast<int32_t>(it - order.begin());
}
