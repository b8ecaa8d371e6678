/*
 * Answers questions about the running battle mode by reading the battle status, the local side's
 * battle information, the player selection and the character table afresh on each call. The one
 * record held here is the preset selections, reached whole through GetPresetSelections or as
 * numbered words through PresetWord. An index that the lookups reject gives -1, 0, null or an
 * empty prefix. The state buffer methods copy fixed-size blocks, and a pair hands its current
 * block down before it takes a new one.
 */
#include "code/scene/gamemodehelpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/frontend.h"
#include "code/sceneproc/gamemode.h"

namespace {

struct ModeTalkEntry {
    int32_t flag;
    const char* prefix;
};
// Indexed by the result of GetModeTableIndex; the bound 8 is repeated in GetModeTalkInfo, so both
// must change together.
constexpr ModeTalkEntry kModeTalk[8] = {{1, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, "cs_st_"}, {1, "br_"}, {0, ""}};

}  // namespace

namespace {
PresetSelections g_preset;

// Both word accessors go through this mapping, so they agree on the valid indexes; word 3, for
// example, is color[3 - 2], the colour of side 1.
int32_t* PresetWord(int32_t index)
{
    switch (index) {
    case 0: case 1: return &g_preset.chara[index];
    case 2: case 3: return &g_preset.color[index - 2];
    case 4: return &g_preset.stage;
    case 5: return &g_preset.bgm;
    default: return nullptr;
    }
}
}  // namespace

PresetSelections& GetPresetSelections()
{
    return g_preset;
}

// A negative character marks an unset side. With chara {5, -1} and defaults {3, 7} the result is
// {5, 7}: side 0 keeps its character and colour, side 1 gets colour 0.
void PresetDefaultSelections()
{
    g_preset.autoDecided = 1;
    const std::vector<int32_t>& defaults = GetBtlCharaTable().GetDefaults();
    for (size_t side = 0; side < 2; ++side) {
        if (g_preset.chara[side] >= 0) continue;
        g_preset.chara[side] = side < defaults.size() ? defaults[side] : 0;
        g_preset.color[side] = 0;
    }
}

void ClearPresetActive()
{
    // Only the flag drops; the characters stay, so a later PresetDefaultSelections keeps them.
    g_preset.autoDecided = 0;
}

bool IsPresetActive()
{
    return g_preset.autoDecided != 0;
}

int32_t GetPresetWord(int32_t index)
{
    const int32_t* word = PresetWord(index);
    return word != nullptr ? *word : 0;
}

void SetPresetWord(int32_t index, int32_t value)
{
    if (int32_t* word = PresetWord(index)) *word = value;
}

int32_t GetModeTableIndex(int32_t battleMode, int32_t playKind)
{
    if (battleMode >= 1 && battleMode <= 5) return 0;
    if (battleMode != 0) return -1;
    const BTL_STATUS& status = GetBtlStatus();
    switch (playKind) {
    case 0:
        // Boss rush is tested first, so it wins when both status flags are 1.
        if (status.bossRush == 1) return 6;
        if (status.specialArcade == 1) return 7;
        return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 5;
    case -1: return 0;
    default: return -1;
    }
}

int32_t GetCurrentModeTableIndex()
{
    return GetModeTableIndex(GetBtlStatus().battleMode, GetBtlStatus().playKind);
}

int32_t GetModeTalkInfo(int32_t index, const char** prefix)
{
    const bool inside = index >= 0 && index < 8;
    // The prefix points at a string literal, so it stays valid and must not be freed.
    if (prefix != nullptr) *prefix = inside ? kModeTalk[index].prefix : "";
    return inside ? kModeTalk[index].flag : 0;
}

const char* GetSpecialVariantPrefix()
{
    return "br_";
}

bool IsStoryPlay()
{
    return GetBtlStatus().battleMode == 0 && GetBtlStatus().playKind == 5;
}

int32_t GetStartModeValue()
{
    return GetGameModeWords().extraB;
}

namespace {
const BATTLE_PC_INFO& LocalPcInfo()
{
    return GetPcInfo(GetBtlStatus().localSide);
}
}  // namespace

int32_t GetRouteStageNumber()
{
    return LocalPcInfo().stageIndex + 1;
}

int32_t GetCurrentRouteEnemy()
{
    const BATTLE_PC_INFO& info = LocalPcInfo();
    const int32_t stage = info.stageIndex;
    // Without a route, or past its end, there is no entry to read.
    if (info.route.loaded == 0 || stage < 0 || stage >= info.route.count || stage >= kStageTableMax) return -1;
    return info.route.entries[stage].enemy;
}

bool IsEnemyInRouteSoFar(int32_t chara)
{
    const BATTLE_PC_INFO& info = LocalPcInfo();
    if (info.route.loaded == 0) return false;
    // The current stage is left out: stageIndex 3 in a route of 8 checks entries 0 to 2. A
    // negative stageIndex runs no pass at all.
    const int32_t end = std::min({info.stageIndex, info.route.count, kStageTableMax});
    for (int32_t stage = 0; stage < end; ++stage) {
        if (info.route.entries[stage].enemy == chara) return true;
    }
    return false;
}

// When the result is false only out[0] is written; out[1] keeps what the caller had there.
bool SplitTagCharacter(int32_t chara, int32_t out[2])
{
    const BTL_CHARA_ENTRY* entry = chara >= 0 ? GetBtlCharaTable().GetLiving(uint32_t(chara)) : nullptr;
    if (entry != nullptr && entry->tag == 1) {
        out[0] = entry->tag_chara_no0;
        out[1] = entry->tag_chara_no1;
        return true;
    }
    out[0] = chara;
    return false;
}

const BTL_CHARA_ENTRY* GetCharaEntry(int32_t index)
{
    return index >= 0 ? GetBtlCharaTable().GetValid(uint32_t(index)) : nullptr;
}

int32_t GetSelectedCharaNo()
{
    return GetPlayerSelect(GetBtlStatus().localSide & 1).chara;
}

int32_t GetSelectedCharaPartFlag(int32_t kind)
{
    if (kind == 1) return 2;
    const BTL_CHARA_ENTRY* entry = GetCharaEntry(GetSelectedCharaNo());
    return entry != nullptr && entry->CPartFlag != 0 ? 1 : 0;
}

int32_t GetGridCell(int32_t cell)
{
    const CBtlCharaTable& table = GetBtlCharaTable();
    const int32_t columns = table.GetColumnCount();
    // The column test must come first because it guards the division. With 10 columns, cell 23 is
    // row 2, column 3.
    if (columns <= 0 || cell < 0 || cell / columns >= table.GetRowCount()) return -1;
    return table.GetSelectCell(cell / columns, cell % columns);
}

// Clearing first leaves zeros behind a block shorter than kSize. A null src still gives a valid
// block, all zeros. src must not point into this block, which is wiped before the copy.
void STATE_BUFFER::Set(const uint8_t* src, size_t length)
{
    Clear();
    if (src != nullptr) std::memcpy(block.data(), src, std::min(length, kSize));
    valid = 1;
}

void STATE_BUFFER::CopyFrom(const STATE_BUFFER& other)
{
    block = other.block;
    valid = other.valid;
}

void STATE_BUFFER::Clear()
{
    block.fill(0);
    valid = 0;
}

bool STATE_BUFFER::Get(uint8_t* dst, size_t length) const
{
    if (valid == 0) return false;
    // A null dst turns the call into a plain test of the valid byte.
    if (dst != nullptr) std::memcpy(dst, block.data(), std::min(length, kSize));
    return true;
}

void STATE_BUFFER_PAIR::Push(const uint8_t* src, size_t length)
{
    // The old block must move before Set overwrites it. After the first Push on a cleared pair,
    // previous is still not valid, so GetPrevious returns false until the second.
    previous.CopyFrom(current);
    current.Set(src, length);
}

void STATE_BUFFER_PAIR::ClearBoth()
{
    current.Clear();
    previous.Clear();
}
