/*
 * Loads the vector script into one table held for the whole program and answers lookups in it.
 * LoadVectorTable fills a new table with three parts, the vector rows and statuses, the hit stops
 * and the hit marks, and puts it in place only if the script ran. Lookups by status and step go
 * through GetVectorStatus and GetVectorStep, which give null for a number outside the table; the
 * field getters turn that into a fixed default. Pointers handed out belong to the current table
 * and end with it when another is set or it is released.
 */
#include "code/btlfunc/motion/btlvectortable.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

constexpr const char* kVectorTablePath = "data/VectorTable.txt";
constexpr const char* kVectorScriptName = "VectorTable";

// Owns the table in force; null until the first successful load or SetVectorTable, and again after
// ReleaseVectorTable.
std::unique_ptr<BTL_VECTOR_TABLE> g_table;

struct FLAG_NAME {
    const char* name;
    uint32_t bit;
};
// Each name is used in two ways by ReadStep: as a slot with "flag_" in front, such as flag_down,
// and as a plain string in the flags array. Both must match exactly, including case.
constexpr FLAG_NAME kStepFlags[] = {
    {"boundwall", kStepBoundWall},
    {"boundwalleffect", kStepBoundWallEffect},
    {"boundgroundeffect", kStepBoundGroundEffect},
    {"erasekasanari", kStepEraseKasanari},
    {"boundend", kStepBoundEnd},
    {"isgroundvector", kStepIsGroundVector},
    {"guardfloat", kStepGuardFloat},
    {"isviewhitbacktime", kStepIsViewHitBackTime},
    {"noboundmutekiplus", kStepNoBoundMutekiPlus},
    {"usecombopoint", kStepUseComboPoint},
    {"down", kStepDown},
    {"boundwall_stageside", kStepBoundWallStageSide},
    {"nextnodown", kStepNextNoDown},
};

struct BUILT_IN_MARK {
    const char* label;
    const char* word;
};
// The position in this list is the mark's number, so an insertion or a swap changes what Mark
// answers: number 9 is Eff_Hit_Fire. Add new marks at the end.
constexpr BUILT_IN_MARK kBuiltInMarks[] = {
    {"パンチ 弱", "Eff_Hit_PunchA"}, {"パンチ 中", "Eff_Hit_PunchB"}, {"パンチ 強", "Eff_Hit_PunchC"},
    {"キック 弱", "Eff_Hit_KickA"},   {"キック 中", "Eff_Hit_KickB"},   {"キック 強", "Eff_Hit_KickC"},
    {"パンチ 特", "Eff_Hit_PunchD"}, {"キック 特", "Eff_Hit_KickD"},   {"旧斬り", "Eff_Hit_SlashOld"},
    {"燃え", "Eff_Hit_Fire"},         {"凍結", "Eff_Hit_Freeze"},       {"電撃", "Eff_Hit_Thunder"},
    {"発光 A", "Eff_Hit_FlashA"},     {"発光 B", "Eff_Hit_FlashB"},     {"なし", ""},
    {"発光？", "Eff_Hit_Flash"},      {"斬り", "Eff_Hit_Slash"},        {"斬り 特", "Eff_Hit_SlashD"},
    {"斬り 弱", "Eff_Hit_SlashA"},    {"斬り 中", "Eff_Hit_SlashB"},    {"斬り 強", "Eff_Hit_SlashC"},
    {"突き", "Eff_Hit_Thrust"},       {"突き 特", "Eff_Hit_ThrustD"},   {"突き 弱", "Eff_Hit_ThrustA"},
    {"突き 中", "Eff_Hit_ThrustB"},   {"突き 強", "Eff_Hit_ThrustC"},
};

// A string slot fills `name`, a number `number`; absent or other types keep both.
void ReadPattern(const CTableValue& t, const char* key, int32_t& number, std::string& name)
{
    const CTableValue* v = t.Find(key);
    if (!v) return;
    if (v->IsString()) name = v->AsString();
    else if (v->IsNumber()) number = v->AsInt(number);
}

BTLVECTORSTEP ReadStep(const CTableValue& t, int32_t statusUkemiTime)
{
    BTLVECTORSTEP s;
    // Set before the table check, so even an item that is not a table carries the status's time.
    // Such an item still yields a step, which keeps the index of the steps after it.
    s.ukemitime = statusUkemiTime;
    if (!t.IsTable()) return s;
    s.vector_type = t.GetInt("vector_type", 1);
    s.vector_num = t.GetInt("vector_num", 0);
    ReadPattern(t, "hit_pattern", s.hitPatternNumber, s.hitPatternName);
    ReadPattern(t, "guard_pattern", s.guardPatternNumber, s.guardPatternName);
    s.vector_time = t.GetInt("vector_time", -1);
    s.vector_returntime = t.GetInt("vector_returntime", 0);
    s.vector_returnvalue = t.GetInt("vector_returnvalue", 100);
    s.ground_ukemi_num = t.GetInt("ground_ukemi_num", -1);
    s.ukemitime = t.GetInt("ukemitime", statusUkemiTime);
    for (const FLAG_NAME& f : kStepFlags) {
        if (t.GetInt(std::string("flag_") + f.name, 0) != 0) s.flags |= f.bit;
    }
    // The array can only add bits to those of the flag_ slots: flag_down = 0 does not cancel a
    // "down" listed here.
    if (const CTableValue* names = t.Find("flags"); names && names->IsArray()) {
        for (const CTableValue& n : names->Items()) {
            if (!n.IsString()) continue;
            for (const FLAG_NAME& f : kStepFlags) {
                if (n.AsString() == f.name) s.flags |= f.bit;
            }
        }
    }
    s.out_effect_name = t.GetStringOr("out_effect_name", "");
    return s;
}

void ReadStatus(const CTableValue& t, BTLVECTORSTATUS& s)
{
    s.number = t.GetInt("number", -1);
    s.name = t.GetStringOr("name", "");
    s.Finalize_Hit = t.GetStringOr("Finalize_Hit", "");
    s.Finalize_Guard = t.GetStringOr("Finalize_Guard", "");
    // Taken from the script as written and not compared with the steps read below; GetVectorStep
    // goes by the size of tbl.
    s.tblcount = t.GetInt("tblcount", 0);
    // Not kept in the status: it is the default for the steps that give no ukemitime of their own.
    const int32_t ukemitime = t.GetInt("ukemitime", 0);
    s.prio_vector = t.GetInt("prio_vector", 100);
    s.downprio_vector = t.GetInt("downprio_vector", 100);
    s.ko_vector = t.GetInt("ko_vector", 0);
    s.counterhit_vector = t.GetInt("counterhit_vector", -1);
    s.reflexhit_vector = t.GetInt("reflexhit_vector", -1);
    s.downhit_vector = t.GetInt("downhit_vector", -1);
    s.wallbound_vector = t.GetInt("wallbound_vector", -1);
    s.isFailedGuardVec = t.GetInt("isFailedGuardVec", 0);
    s.power = t.GetInt("power", 0);
    s.hitflag_on = t.GetInt("hitflag_on", 0);
    s.hitflag_set = t.GetInt("hitflag_set", -1);
    s.hitflag_check = t.GetInt("hitflag_check", -1);
    s.hitflag_vector = t.GetInt("hitflag_vector", -1);
    // A status number listed twice is read twice into the same entry; without this the second
    // reading would append its steps to the first's.
    s.tbl.clear();
    if (const CTableValue* steps = t.Find("tbl"); steps && steps->IsArray()) {
        s.tbl.reserve(steps->Size());
        for (const CTableValue& step : steps->Items()) s.tbl.push_back(ReadStep(step, ukemitime));
    }
}

// A row [number, x speed, y speed, x acceleration, y acceleration]; false (logged) when it is
// short, holds a non-number or its number is negative or above the cap.
bool ReadRow(const CTableValue& row, size_t index, int32_t& number, BTLVECTOR& v)
{
    if (!row.IsArray() || row.Size() < 5) {
        LogDataError(__func__, __LINE__, "%s: Tbl row %zu has fewer than 5 numbers; skipped", kVectorTablePath, index);
        return false;
    }
    std::array<int32_t, 5> n{};
    for (size_t i = 0; i < 5; ++i) {
        if (!row.At(i).IsNumber()) {
            LogDataError(__func__, __LINE__, "%s: Tbl row %zu holds a non-number; skipped", kVectorTablePath, index);
            return false;
        }
        n[i] = row.At(i).AsInt(0);
    }
    // The number becomes an index and the largest one sizes the table, so the cap also bounds the
    // memory one wrong row can ask for.
    if (n[0] < 0 || n[0] > kVectorTableNumberCap) {
        LogDataError(__func__, __LINE__, "%s: Tbl row %zu has number %d; skipped", kVectorTablePath, index, n[0]);
        return false;
    }
    number = n[0];
    // The file lists both speeds and then both accelerations, while the struct takes each axis
    // together: row [7, 100, 200, 3, 4] gives number 7 and {100, 3, 200, 4, 0, 0}.
    v = BTLVECTOR{n[1], n[3], n[2], n[4], 0, 0};
    return true;
}

void ReadVectorList(const CTableValue& list, BTLVECTORSET& set)
{
    if (const CTableValue* tbl = list.Find("Tbl"); tbl && tbl->IsArray()) {
        std::vector<std::pair<int32_t, BTLVECTOR>> valid;
        // Starting at -1 makes the table empty when no row is valid.
        int32_t largest = -1;
        for (size_t i = 0; i < tbl->Size(); ++i) {
            int32_t number = 0;
            BTLVECTOR v;
            if (!ReadRow(tbl->At(i), i, number, v)) continue;
            valid.emplace_back(number, v);
            largest = std::max(largest, number);
        }
        // A later row with the same number replaces an earlier one.
        set.rows.assign(size_t(largest + 1), BTLVECTOR{});
        // Numbers no row names keep the default vector: rows 2 and 5 alone give six rows, with 0,
        // 1, 3 and 4 at their defaults.
        for (const auto& [number, v] : valid) set.rows[size_t(number)] = v;
    }
    if (const CTableValue* statuses = list.Find("SetTbl"); statuses && statuses->IsArray()) {
        // Two passes: the first finds the size, the second fills the entries in place by number.
        // Starting at 0 leaves at least one default status even when no item is usable.
        int32_t largest = 0;
        for (size_t i = 0; i < statuses->Size(); ++i) {
            const CTableValue& t = statuses->At(i);
            if (!t.IsTable()) continue;
            const int32_t number = t.GetInt("number", -1);
            if (number > kVectorTableNumberCap) {
                LogDataError(__func__, __LINE__, "%s: status number %d above %d; dropped", kVectorTablePath, number,
                             kVectorTableNumberCap);
                continue;
            }
            // A negative or absent number cannot raise the maximum; the second pass then skips
            // that item without a log line.
            largest = std::max(largest, number);
        }
        set.statuses.clear();
        set.statuses.resize(size_t(largest + 1));
        for (size_t i = 0; i < statuses->Size(); ++i) {
            const CTableValue& t = statuses->At(i);
            if (!t.IsTable()) continue;
            const int32_t number = t.GetInt("number", -1);
            // Must reject whatever the first pass left out of the size, or the index below would
            // run past the end.
            if (number < 0 || number > kVectorTableNumberCap) continue;
            ReadStatus(t, set.statuses[size_t(number)]);
        }
    }
}

void ReadHitStops(const CTableValue& list, HIT_STOP_LIST& stops)
{
    stops = HIT_STOP_LIST{};
    if (!list.IsTable()) return;
    // The script's own name wins over the fallback, which is the key for the fixed entries and
    // "XXX" for the extra ones.
    auto append = [&](const CTableValue& t, const std::string& fallbackName) {
        const std::string name = t.GetStringOr("name", fallbackName);
        if (!stops.Append(name, t.GetInt("value", 0), t.GetInt("countervalue", 0))) {
            LogDataError(__func__, __LINE__, "%s: hit stop \"%s\" beyond %d entries; dropped", kVectorTablePath,
                         name.c_str(), HIT_STOP_LIST::kCapacity);
        }
    };
    // The order here sets the index that At takes, and a missing key closes the gap: without
    // "Middle", "Heavy" moves from index 2 to 1. The EX entries follow after the last one found.
    for (const char* key : {"Light", "Middle", "Heavy", "None", "S_Heavy", "SS_Heavy", "S_Light"}) {
        if (const CTableValue* t = list.Find(key); t && t->IsTable()) append(*t, key);
    }
    if (const CTableValue* ex = list.Find("EX"); ex && ex->IsArray()) {
        for (const CTableValue& t : ex->Items()) {
            if (t.IsTable()) append(t, "XXX");
        }
    }
}

HIT_MARK ReadMark(const CTableValue& t)
{
    HIT_MARK m;
    m.name = t.GetStringOr("name", "XXXXXXXXX");
    m.word = t.GetStringOr("word", "");
    m.limit = t.GetInt("limit", 0);
    m.wordex = t.GetStringOr("wordex", "");
    return m;
}

void ReadHitMarks(const CTableValue& list, HIT_MARK_LIST& marks)
{
    const CTableValue* items = list.IsTable() ? list.Find("List") : nullptr;
    const CTableValue* guard = list.IsTable() ? list.Find("Guard") : nullptr;
    const CTableValue* guardEx = list.IsTable() ? list.Find("GuardEx") : nullptr;
    const CTableValue* counter = list.IsTable() ? list.Find("CounterHit") : nullptr;
    // The marks come from the file only when all of them are there; otherwise the built-in set.
    if (!items || !items->IsArray() || items->Size() == 0 || !guard || !guardEx || !counter) {
        marks.SetBuiltIn();
        return;
    }
    marks.marks.clear();
    // An item that is not a table becomes a default mark instead of being skipped, so the marks
    // after it keep their numbers.
    for (const CTableValue& t : items->Items()) marks.marks.push_back(t.IsTable() ? ReadMark(t) : HIT_MARK{});
    // The order guard, guard ex, counter hit, empty is the same as in SetBuiltIn; keep the two in
    // step.
    marks.specials = {ReadMark(*guard), ReadMark(*guardEx), ReadMark(*counter), HIT_MARK{}};
}

const BTLVECTORSET* Set()
{
    // A table without a vector set counts as no table, so the lookups need only one null check.
    return g_table && g_table->set ? g_table->set.get() : nullptr;
}

} // namespace

// ---- lists ----

bool HIT_STOP_LIST::Append(std::string_view name, int32_t value, int32_t counterValue)
{
    // A full list refuses the entry and stays as it was; ReadHitStops logs the drop.
    if (count >= kCapacity) return false;
    HIT_STOP_ENTRY& e = entries[size_t(count++)];
    e.name.fill(0);
    // At most size - 1 bytes are copied over the zero fill, so the name always ends in a zero; a
    // longer one is cut by bytes.
    std::memcpy(e.name.data(), name.data(), std::min(name.size(), e.name.size() - 1));
    e.value = value;
    e.counterValue = counterValue;
    return true;
}

const HIT_STOP_ENTRY* HIT_STOP_LIST::At(int32_t index) const
{
    // The limit is count, not the capacity, so unused entries are never handed out.
    return (index >= 0 && index < count) ? &entries[size_t(index)] : nullptr;
}

void HIT_MARK_LIST::SetBuiltIn()
{
    marks.clear();
    for (const BUILT_IN_MARK& m : kBuiltInMarks) marks.push_back(HIT_MARK{m.label, m.word, -1, 0, "", -1});
    specials = {HIT_MARK{"", "Eff_Hit_Guard", -1, 0, "", -1}, HIT_MARK{"", "Eff_Hit_GuardEx", -1, 0, "", -1},
                HIT_MARK{"", "Eff_Hit_Counter", -1, 0, "", -1}, HIT_MARK{}};
}

const HIT_MARK* HIT_MARK_LIST::Mark(int32_t number) const
{
    return (number >= 0 && size_t(number) < marks.size()) ? &marks[size_t(number)] : nullptr;
}

// ---- loading ----

bool BTL_VECTOR_TABLE::LoadVectorTableFromScript(ITableSource& vm, const char* path)
{
    // Leaves before Release, so a script that fails to load does not cost this object what it
    // already holds.
    if (!vm.LoadFile(path, kVectorScriptName)) return false;
    Release();
    // Made even when the script has no VectorList table; the set is then empty and each lookup by
    // number falls back to its default.
    set = std::make_unique<BTLVECTORSET>();
    if (const CTableValue list = vm.GetRootSlot("VectorList"); list.IsTable()) ReadVectorList(list, *set);
    hitStops = std::make_unique<HIT_STOP_LIST>();
    ReadHitStops(vm.GetRootSlot("HitStopList"), *hitStops);
    hitMarks = std::make_unique<HIT_MARK_LIST>();
    ReadHitMarks(vm.GetRootSlot("HitMarkList"), *hitMarks);
    // Comes after the last root slot is read, as all three parts are taken from this script.
    vm.RemoveScripts(kVectorScriptName);
    loaded = 1;
    return true;
}

void BTL_VECTOR_TABLE::Release()
{
    // Makes a second call harmless, but also means that parts put in without setting loaded are
    // not reset here.
    if (!loaded) return;
    set.reset();
    hitStops.reset();
    hitMarks.reset();
    loaded = 0;
}

BTL_VECTOR_TABLE* GetVectorTable() { return g_table.get(); }

bool LoadVectorTable(ITableSource& vm)
{
    // Built apart from the table in force, so that one stays whole and usable if the load fails.
    auto table = std::make_unique<BTL_VECTOR_TABLE>();
    if (!table->LoadVectorTableFromScript(vm, kVectorTablePath)) {
        LogDataError(__func__, __LINE__, "%s did not run; the previous vector tables stay", kVectorTablePath);
        return false;
    }
    // An empty hit-stop or hit-mark list is only logged; the new table still goes in.
    if (table->hitStops && table->hitStops->count == 0)
        LogDataError(__func__, __LINE__, "%s: the hit-stop list is empty", kVectorTablePath);
    if (table->hitMarks && table->hitMarks->marks.empty())
        LogDataError(__func__, __LINE__, "%s: the hit-mark list is empty", kVectorTablePath);
    SetVectorTable(std::move(table));
    return true;
}

void SetVectorTable(std::unique_ptr<BTL_VECTOR_TABLE> table)
{
    // Empties the old table before the new one takes its place. Status, step, name, hit-stop and
    // hit-mark pointers obtained earlier must not be used after this.
    if (g_table) g_table->Release();
    g_table = std::move(table);
}

void ReleaseVectorTable() { SetVectorTable(nullptr); }

// ---- queries ----

const BTLVECTORSTATUS* GetVectorStatus(uint32_t status)
{
    const BTLVECTORSET* set = Set();
    // A negative number converted to uint32_t is far above any table size and ends here too. A
    // number inside the table that the script never defined gives a default status, not null.
    if (!set || status == kNoVectorStatus || status >= set->statuses.size()) return nullptr;
    return &set->statuses[status];
}

const BTLVECTORSTATUS* FindVectorStatusByName(std::string_view name)
{
    const BTLVECTORSET* set = Set();
    if (!set) return nullptr;
    // Searches in number order, so when two statuses share a name the lower number is found.
    for (const BTLVECTORSTATUS& s : set->statuses) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

int32_t GetVectorStatusNumber(std::string_view name)
{
    const BTLVECTORSTATUS* s = FindVectorStatusByName(name);
    return s ? s->number : -1;
}

const BTLVECTORSTEP* GetVectorStep(uint32_t status, uint32_t step)
{
    const BTLVECTORSTATUS* s = GetVectorStatus(status);
    return (s && step < s->tbl.size()) ? &s->tbl[step] : nullptr;
}

bool HasVectorStepFlag(uint32_t status, uint32_t step, uint32_t mask)
{
    const BTLVECTORSTEP* s = GetVectorStep(status, step);
    // One matching bit is enough: a mask of two flags answers true when either is set.
    return s && (s->flags & mask) != 0;
}

BTLVECTOR GetVectorStepRow(uint32_t status, uint32_t step)
{
    const BTLVECTORSTEP* s = GetVectorStep(status, step);
    const BTLVECTORSET* set = Set();
    // The step names its row by vector_num, which the script may set to anything, so it is checked
    // against the rows here; a bad one gives the default vector.
    if (!s || !set || s->vector_num < 0 || size_t(s->vector_num) >= set->rows.size()) return BTLVECTOR{};
    return set->rows[size_t(s->vector_num)];
}

// Defines a getter that reads one field of a step and answers the given value when the status or
// step does not exist.
#define ZV_STEP_FIELD(fn, field, missing)                                                                              \
    int32_t fn(uint32_t status, uint32_t step)                                                                         \
    {                                                                                                                  \
        const BTLVECTORSTEP* s = GetVectorStep(status, step);                                                          \
        return s ? s->field : (missing);                                                                               \
    }
// The last argument applies only to a missing step. For the return value that is 10000, while a
// step that exists without the slot has the 100 set by ReadStep.
ZV_STEP_FIELD(GetVectorStepUkemiTime, ukemitime, 0)
ZV_STEP_FIELD(GetVectorStepReturnValue, vector_returnvalue, 10000)
ZV_STEP_FIELD(GetVectorStepReturnTime, vector_returntime, 0)
ZV_STEP_FIELD(GetVectorStepTime, vector_time, 0)
#undef ZV_STEP_FIELD

const std::string* GetVectorStepOutEffect(uint32_t status, uint32_t step)
{
    const BTLVECTORSTEP* s = GetVectorStep(status, step);
    return s ? &s->out_effect_name : nullptr;
}

const std::string* GetVectorStatusName(uint32_t status)
{
    const BTLVECTORSTATUS* s = GetVectorStatus(status);
    return s ? &s->name : nullptr;
}

#define ZV_STATUS_FIELD(fn, field, missing)                                                                            \
    int32_t fn(uint32_t status)                                                                                        \
    {                                                                                                                  \
        const BTLVECTORSTATUS* s = GetVectorStatus(status);                                                            \
        return s ? s->field : (missing);                                                                               \
    }
// The default for a missing status differs by field: 0 for the power, the failed-guard mark and
// the step count, -1 for the hit flags.
ZV_STATUS_FIELD(GetVectorStatusPower, power, 0)
ZV_STATUS_FIELD(IsFailedGuardVector, isFailedGuardVec, 0)
ZV_STATUS_FIELD(GetVectorTblCount, tblcount, 0)
ZV_STATUS_FIELD(GetHitflagOn, hitflag_on, -1)
ZV_STATUS_FIELD(GetHitflagSet, hitflag_set, -1)
ZV_STATUS_FIELD(GetHitflagCheck, hitflag_check, -1)
ZV_STATUS_FIELD(GetHitflagVector, hitflag_vector, -1)
// A missing status has no follow-up vectors.
ZV_STATUS_FIELD(GetCounterhitVector, counterhit_vector, -1)
ZV_STATUS_FIELD(GetReflexhitVector, reflexhit_vector, -1)
ZV_STATUS_FIELD(GetWallboundVector, wallbound_vector, -1)
ZV_STATUS_FIELD(GetDownhitVector, downhit_vector, -1)
#undef ZV_STATUS_FIELD

int32_t GetKoVector(uint32_t status)
{
    const BTLVECTORSTATUS* s = GetVectorStatus(status);
    // Zero means no separate KO vector, and the status itself is the answer: status 12 with
    // ko_vector 30 gives 30, with 0 it gives 12. A status not in the table also comes back
    // unchanged.
    return (s && s->ko_vector != 0) ? s->ko_vector : int32_t(status);
}

int32_t PickPriorityVector(int32_t a, int32_t b)
{
    // Tested before the sign, so the "no status" value gives way to b even if it reads as
    // negative; other negative values of a are kept.
    if (uint32_t(a) == kNoVectorStatus) return b;
    if (a < 0) return a;
    const BTLVECTORSTATUS* sa = GetVectorStatus(uint32_t(a));
    const BTLVECTORSTATUS* sb = GetVectorStatus(uint32_t(b));
    // When neither number is in the table, this check comes first and a is kept.
    if (!sb) return a;
    if (!sa) return b;
    // A tie goes to b: with priorities 100 and 100 the answer is b, and a stays only when its own
    // is strictly higher.
    return sb->prio_vector >= sa->prio_vector ? b : a;
}

// Null when no table is set, so callers have to check before use; the same holds for the marks.
const HIT_STOP_LIST* GetHitStopList() { return g_table ? g_table->hitStops.get() : nullptr; }
const HIT_MARK_LIST* GetHitMarkList() { return g_table ? g_table->hitMarks.get() : nullptr; }
