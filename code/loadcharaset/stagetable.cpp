/*
 * Builds the list of stages and opponents for a battle mode. SetupStageTable makes a single
 * cleared entry for kind 3; otherwise it opens a script VM, and LoadStageTable runs the
 * character's table script in it. BuildStageTable then picks a table name from the kind, has the
 * loader read the entries, and fills opponents and stages still at -1 with random picks. Those
 * picks come from one generator, so the number and order of draws decide what a given seed
 * produces. The game's stage queries come through g_stageServices, which has to be set before a
 * list is built for them to count.
 */
#include "code/loadcharaset/stagetable.h"

#include <algorithm>
#include <string>
#include <vector>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/sqtablesource.h"
#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

// Both limits are inclusive: stages 1-70 and characters 0-70 are tried. Append drops candidates
// beyond kStageTableMax, so check that size before raising them.
constexpr int32_t kLastRandomStage = 70;
constexpr int32_t kLastRandomChara = 70;

// A hook may be left null; the callers here test it before the call.
StageTableServices g_stageServices;

int32_t ClampComponent(int32_t c) { return std::clamp(c, 0, 255); }

}  // namespace

void SetStageTableServices(const StageTableServices& services) { g_stageServices = services; }

CRandomGenerator& GetBattleSetupRandom()
{
    // The first per-purpose generator: start-up seeds it from the time, and a replay seeds it
    // again with the value it recorded.
    return GetPurposeRandom(kBattleSetupGenerator);
}

// 0 also stands for no hook, and GetStageTableName maps it to the plain BossRush_Table.
int32_t CurrentBossRushTableId()
{
    return g_stageServices.bossRushTableId ? g_stageServices.bossRushTableId() : 0;
}

// ---- Stage list ---------------------------------------------------------------------------------

void STAGE_TABLE::MakeSingleEntry()
{
    entries[0].Clear();
    count = 1;
    loaded = 1;
}

void STAGE_TABLE::ResetFirstEntry(bool keepOpponent, int32_t (*resolve)(int32_t chara))
{
    if (count < 1) return;
    // Read before Clear wipes it. When the opponent is not kept, resolve receives -1 and may
    // supply one.
    const int32_t from = keepOpponent ? entries[0].enemy : -1;
    entries[0].Clear();
    entries[0].enemy = resolve ? resolve(from) : from;
}

// Makes entry start the first one, with the earlier entries moved behind it and the final entry
// fixed. With five entries and start = 2, the order 0 1 2 3 4 becomes 2 3 0 1 4.
void STAGE_TABLE::RotateFrom(int32_t start)
{
    if (count <= 1 || start < 0 || start >= count) return;
    const int32_t n = count - 1;
    if (start >= n) return;  // the last entry stays where it is
    std::rotate(entries, entries + start, entries + n);
}

// ---- Entry readers ------------------------------------------------------------------------------

int32_t ReadStageEntryCharaId(const CTableValue& table, const char* key)
{
    const CTableValue* v = table.Find(key);
    if (!v) return -1;
    // An integer is taken as the id without a range check. Other types, such as a float or null,
    // give -1, which for enemy means a random opponent.
    if (v->GetType() == CTableValue::Type::Integer) return v->AsInt(-1);
    if (v->IsString()) return FindCharaByShortName(v->AsString().c_str());
    return -1;
}

// Packs the colour with a top byte of FF, so a colour that was given can never equal the 0
// returned for none. For example talkR = 255 and talkB = 300 without talkG give 0xFFFF00FF.
int32_t ReadStageEntryTalkColour(const CTableValue& table)
{
    const int32_t r = table.GetInt("talkR", -1);
    const int32_t g = table.GetInt("talkG", -1);
    const int32_t b = table.GetInt("talkB", -1);
    if (r == -1 && g == -1 && b == -1) return 0;
    // A component left out counts as 0; components are kept within 0-255 so none spills into
    // another channel.
    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(ClampComponent(r)) << 16 |
                            static_cast<uint32_t>(ClampComponent(g)) << 8 | static_cast<uint32_t>(ClampComponent(b));
    return static_cast<int32_t>(colour);
}

STAGE_TABLE_ENTRY ReadStageEntry(const CTableValue& table, int32_t position)
{
    STAGE_TABLE_ENTRY e;
    // Stage numbers start at 1, while position is the zero-based place in the script's list.
    e.stageNo = position + 1;
    e.bg = table.GetInt("bg", -1);
    e.bgm = table.GetInt("bgm", -1);
    e.enemy = ReadStageEntryCharaId(table, "enemy");
    e.viewEnemy = ReadStageEntryCharaId(table, "view_enemy");
    e.boss = table.GetInt("boss", 0);
    e.kakusi = table.GetInt("kakusi", 0);
    e.windemo = table.GetInt("windemo", 1);
    e.color = table.GetInt("color", -1);
    e.demo = ReadStageEntryCharaId(table, "demo");
    e.enemyType = table.GetInt("enemy_type", -1);
    e.talkColour = ReadStageEntryTalkColour(table);
    e.viewBg = table.GetInt("view_bg", -1);
    return e;
}

// ---- Loader -------------------------------------------------------------------------------------

CBtlStageTableLoader::CBtlStageTableLoader()
{
    for (STAGE_TABLE_ENTRY& e : entries) e.Clear();
}

// The table must have a List whose first element is a table with both InvalidCharaList and
// StageTable as arrays. Either one missing fails the load, but an empty array is accepted. Later
// elements of List are not read.
bool CBtlStageTableLoader::Load(ITableSource& vm, const char* tableName)
{
    len = 0;
    invalidCount = 0;
    const CTableValue root = vm.GetRootSlot(tableName ? tableName : "");
    const CTableValue* list = root.Find("List");
    if (!list || !list->IsArray() || !list->At(0).IsTable()) return false;
    const CTableValue& first = list->At(0);

    const CTableValue* invalid = first.Find("InvalidCharaList");
    if (!invalid || !invalid->IsArray()) return false;
    for (const CTableValue& v : invalid->Items()) {
        int32_t id = -1;
        if (v.GetType() == CTableValue::Type::Integer) id = v.AsInt(-1);
        else if (v.IsString()) id = FindCharaByShortName(v.AsString().c_str());
        // Skipped ahead of the capacity check, so an unusable id takes no room.
        if (id == -1) continue;
        if (invalidCount >= kStageTableMax) {
            LogDataError(__func__, __LINE__, "%s: InvalidCharaList cut at %d ids", tableName, kStageTableMax);
            break;
        }
        invalidChara[invalidCount++] = id;
    }

    const CTableValue* stages = first.Find("StageTable");
    if (!stages || !stages->IsArray()) return false;
    // Too many stages is not a failure: the first kStageTableMax are kept and the load still
    // succeeds.
    if (stages->Size() > static_cast<size_t>(kStageTableMax)) {
        LogDataError(__func__, __LINE__, "%s: StageTable cut at %d entries", tableName, kStageTableMax);
    }
    for (size_t i = 0; i < stages->Size() && len < kStageTableMax; ++i) {
        entries[len] = ReadStageEntry(stages->At(i), static_cast<int32_t>(i));
        ++len;
    }
    return true;
}

// ---- Random candidates --------------------------------------------------------------------------

void STAGE_TABLE_EXCLUSION::Add(int32_t id)
{
    // Ignoring -1 lets callers add the fields of open entries without testing them first.
    // Duplicates take no room, and ids beyond the capacity are dropped.
    if (id == -1 || Contains(id) || count >= kCapacity) return;
    ids[count++] = id;
}

bool STAGE_TABLE_EXCLUSION::Contains(int32_t id) const
{
    return std::find(ids, ids + count, id) != ids + count;
}

void CBtlStageTableMakeRandom::Append(int32_t value)
{
    if (count >= kStageTableMax) return;
    candidates[count++] = {0, value};
}

void CBtlStageTableMakeRandom::ClearUsed()
{
    for (int32_t i = 0; i < count; ++i) candidates[i].used = 0;
}

// Starts at a random place and walks on, wrapping round, to the first unused candidate. With five
// candidates, r = 3 and both 3 and 4 used, it tries 3, 4, 0 and takes 0. The result is -1 when
// there are no candidates or all are used.
int32_t CBtlStageTableMakeRandom::PickUnused(CRandomGenerator& random)
{
    const int32_t r = random.NextBelow(count);
    for (int32_t k = 0; k < count; ++k) {
        Candidate& c = candidates[(r + k) % count];
        if (!c.used) {
            c.used = 1;
            return c.value;
        }
    }
    return -1;
}

void CBtlStageTableMakeBgNo::Build(const STAGE_TABLE_EXCLUSION& excluded)
{
    count = 0;
    for (int32_t stage = 1; stage <= kLastRandomStage; ++stage) {
        // Without a stageExists hook no stage qualifies, and PickStage falls back to stage 1. The
        // two hooks below are optional filters that let a stage pass when they are null.
        if (!g_stageServices.stageExists || !g_stageServices.stageExists(stage)) continue;
        if (g_stageServices.isStageAvailable && !g_stageServices.isStageAvailable(stage)) continue;
        if (g_stageServices.isStageRandomExcluded && g_stageServices.isStageRandomExcluded(stage)) continue;
        if (excluded.Contains(stage)) continue;
        Append(stage);
    }
}

void CBtlStageTableMakeCharaID::Build(const STAGE_TABLE_EXCLUSION& excluded)
{
    count = 0;
    for (int32_t chara = 0; chara <= kLastRandomChara; ++chara) {
        const uint32_t n = static_cast<uint32_t>(chara);
        // Both checks must agree before a character can be drawn, and the exclusion list then has
        // the last word.
        if (!IsCharaRandomPickable(n) || !IsCharaAvailableForRandom(chara) || excluded.Contains(chara)) continue;
        Append(chara);
    }
}

// ---- Building -----------------------------------------------------------------------------------

namespace {

void FillRandomOpponents(STAGE_TABLE& list, int kind, const CBtlStageTableLoader& loader, int32_t chara,
                         CRandomGenerator& random)
{
    // Opponents fixed by the script, the table's invalid ids and, except for kinds 1 and 2, the
    // player's own character are kept out of the draw.
    STAGE_TABLE_EXCLUSION excluded;
    for (int32_t i = 0; i < list.count; ++i) excluded.Add(list.entries[i].enemy);
    for (int32_t i = 0; i < loader.invalidCount; ++i) excluded.Add(loader.invalidChara[i]);
    if (kind != 1 && kind != 2) excluded.Add(chara);
    CBtlStageTableMakeCharaID candidates;
    candidates.Build(excluded);

    bool exhausted = false;
    for (int32_t i = 0; i < list.count; ++i) {
        STAGE_TABLE_ENTRY& e = list.entries[i];
        if (e.enemy != -1) continue;
        int32_t pick = candidates.PickUnused(random);
        if (pick == -1) {
            // When the candidates run out, the player's own character fills one entry, and the
            // next open entry starts a new round. With candidates 3 and 5 and chara 1, six open
            // entries could become 5 3 1 3 5 1. With no candidates at all, each open entry gets
            // chara.
            if (!exhausted) {
                exhausted = true;
                pick = chara;
            } else {
                candidates.ClearUsed();
                pick = candidates.PickUnused(random);
                if (pick == -1) pick = chara;
                exhausted = false;
            }
        }
        e.enemy = pick;
    }
}

// One stage from the candidates whose bit is clear; all bits clear again once every one was used.
int32_t PickStage(const CBtlStageTableMakeBgNo& candidates, std::vector<uint8_t>& bits, CRandomGenerator& random)
{
    // This must come first: with no candidates, clear would stay empty and the indexing below
    // would read past its end.
    if (candidates.count == 0) return 1;
    if (std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b != 0; })) {
        std::fill(bits.begin(), bits.end(), 0);
    }
    // Collecting the clear ones first gives them equal chances in the draw. bits must hold one
    // element per candidate.
    std::vector<int32_t> clear;
    for (int32_t i = 0; i < candidates.count; ++i) {
        if (!bits[static_cast<size_t>(i)]) clear.push_back(i);
    }
    const int32_t index = clear[static_cast<size_t>(random.NextBelow(static_cast<int32_t>(clear.size())))];
    bits[static_cast<size_t>(index)] = 1;
    return candidates.candidates[index].value;
}

void FillRandomStages(STAGE_TABLE& list, CRandomGenerator& random)
{
    STAGE_TABLE_EXCLUSION excluded;
    // Remembers which entries were open, since filling bg overwrites the -1 that marks them.
    bool open[kStageTableMax] = {};
    for (int32_t i = 0; i < list.count; ++i) {
        excluded.Add(list.entries[i].bg);
        open[i] = list.entries[i].bg == -1;
    }
    CBtlStageTableMakeBgNo candidates;
    candidates.Build(excluded);
    std::vector<uint8_t> bits(static_cast<size_t>(candidates.count), 0);
    for (int32_t i = 0; i < list.count; ++i) {
        if (!open[i]) continue;
        int32_t pick = PickStage(candidates, bits, random);
        // Two open neighbours can match only where a new round begins. With stages 4 and 9, a
        // round ending in 9 may be followed by 9 again; that draw has already set its bit, so the
        // second draw gives 4. A single candidate has to repeat, hence the count test.
        if (i > 0 && candidates.count > 1 && open[i - 1] && pick == list.entries[i - 1].bg) {
            pick = PickStage(candidates, bits, random);
        }
        list.entries[i].bg = pick;
    }
}

}  // namespace

// An unknown kind gives nullptr, which BuildStageTable treats as a failed load.
const char* GetStageTableName(int kind)
{
    switch (kind) {
    case 0:
    case 3:
    case 4: {
        const int32_t stage01 = g_stageServices.stage01Flag ? g_stageServices.stage01Flag() : 0;
        return stage01 == 1 ? "Stage01_Table" : "Stage_Table";
    }
    case 1:
        return "ScoreAttack_Table";
    case 2:
        return "TimeAttack_Table";
    case 5:
        return "CsStory_Table";
    case 6:
    case 7:
        switch (g_stageServices.bossRushTableId ? g_stageServices.bossRushTableId() : 0) {
        case 1:
            return "BossRush01_Table";
        case 2:
            return "BossRush02_Table";
        case 3:
            return "BossRush03_Table";
        default:
            return "BossRush_Table";
        }
    default:
        return nullptr;
    }
}

int BuildStageTable(STAGE_TABLE& list, int kind, ITableSource& vm, int32_t chara, CRandomGenerator& random)
{
    const char* name = GetStageTableName(kind);
    CBtlStageTableLoader loader;
    if (!name || !loader.Load(vm, name)) {
        list.Reset();
        return 0;
    }
    list.count = loader.len;
    std::copy(loader.entries, loader.entries + loader.len, list.entries);
    // Opponents are drawn before stages from the same generator; swapping the two calls would
    // change the lists that a recorded seed gives back.
    FillRandomOpponents(list, kind, loader, chara, random);
    FillRandomStages(list, random);
    // Set last, once the entries are complete.
    list.loaded = 1;
    return 1;
}

// Draws from the battle-setup generator, so a replay that restores its seed can get the same list.
int BuildStageTable(STAGE_TABLE& list, int kind, ITableSource& vm, int32_t chara)
{
    return BuildStageTable(list, kind, vm, chara, GetBattleSetupRandom());
}

int32_t LoadStageTable(STAGE_TABLE& list, ITableSource& vm, int kind, int32_t chara)
{
    if (list.loaded) list.Reset();
    const char* shortName = GetCharaShortName(static_cast<uint32_t>(chara));
    if (!shortName) return list.loaded;
    const std::string path = StrFormat("./BattleRes/BattleTable/battle_table_%s.txt", shortName);
    // The path doubles as the script's name, and RemoveScripts needs that same name below.
    if (vm.LoadFile(path.c_str(), path.c_str())) {
        if (!BuildStageTable(list, kind, vm, chara)) list.Reset();
    } else {
        // Keeps the error of a script that could not be loaded from lingering in the VM.
        vm.ClearLastError();
    }
    // Done after success and failure alike. The list holds plain numbers by now and no longer
    // needs the script.
    vm.RemoveScripts(path.c_str());
    return list.loaded;
}

int32_t SetupStageTable(STAGE_TABLE& list, int kind, int32_t chara)
{
    if (kind == 3) {
        list.MakeSingleEntry();
        return list.loaded;
    }
    // The VM lives for this one call.
    CSqTableSource vm;
    return LoadStageTable(list, vm, kind, chara);
}
