/*
 * Fills a table of avatar slots, two per listed character, and keeps a table of draw-priority
 * offsets and a fill routine for activity texts, both read from CSV files. Prepare empties the
 * slots, assigns them in pairs and passes them to the thread object, whose LoadNow does the
 * loading on the caller's thread. A slot's side is the parity of its index, and the lookups rely
 * on that. A slot whose graphics fail to load stays assigned but not loaded, so FindSlot can still
 * return it while FindLoadedSlot passes it over.
 */
#include "code/scene/networkmenucs/resources/chara/avatarresource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code/btlbg/stagelight.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/networkmenucs/resources/tables/netcoloreditinfo.h"
#include "code/scene/networkmenucs/resources/tables/netmenutexttables.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

namespace {

constexpr int32_t kAvatarOffsetCount = 100;
std::unique_ptr<std::array<int32_t, kAvatarOffsetCount>> g_avatarOffsets;

// The short name of a living character-table entry; null otherwise.
const char* AvatarCharaName(int32_t chara)
{
    // Tested before the cast, since -1 would become 4294967295 as an unsigned index.
    if (chara < 0) return nullptr;
    const char* name = GetCharaShortName(uint32_t(chara));
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

// Copies at most bytes - 1 bytes, never splitting a two-byte (Shift-JIS) character.
void CopyActivityText(char* out, size_t bytes, const char* text)
{
    // n grows by whole characters, so stopping at any point leaves valid text. The size must be at
    // least 1, because bytes - 1 would wrap at 0. With a 64-byte field, 62 single bytes followed
    // by a two-byte character stop at 62, as 64 exceeds 63. A lead byte at the very end of the
    // text counts as one byte, which keeps the terminator out of the count.
    size_t n = 0;
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    while (n < length) {
        const size_t step = (IsLeadByte(uint8_t(text[n]), 0) != 0 && n + 1 < length) ? 2 : 1;
        if (n + step > bytes - 1) break;
        n += step;
    }
    if (n > 0) std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

CNetworkAvatarData::~CNetworkAvatarData()
{
    set.Clear();
    set.palette.Release();
}

// Leaves loaded untouched, so the slot should have gone through Release first, as it has in
// Prepare.
void CNetworkAvatarSlot::Assign(int32_t chara)
{
    data = std::make_unique<CNetworkAvatarData>();
    charaNo = chara;
    used = 1;
}

void CNetworkAvatarSlot::Release()
{
    data.reset();
    used = loaded = 0;
    charaNo = -1;
}

// loaded is set only after the graphics have been read; a failure returns early with the flag
// still 0. The result of the palette load is not checked. Character 7 takes its palettes from a
// path starting ./data/chr007/.
void LoadAvatarSlot(CNetworkAvatarSlot& slot)
{
    const char* name = AvatarCharaName(slot.charaNo);
    if (name == nullptr || slot.data == nullptr) return;
    char path[128];
    std::snprintf(path, sizeof path, "./grpdat/Network/new/avater/ava_%s.txt", name);
    slot.data->set.charaNo = slot.charaNo;
    if (!slot.data->set.LoadData(path, false)) return;
    slot.data->charaNo = slot.charaNo;
    std::snprintf(path, sizeof path, "./data/chr%03d/%s", int(slot.charaNo), name);
    slot.data->set.LoadPalettes(path);
    slot.loaded = 1;
}

void CNetworkAvatarResource::Release()
{
    thread.ResetRequest();
    for (CNetworkAvatarSlot& slot : slots) slot.Release();
    charaCount = 0;
}

void CNetworkAvatarResource::Prepare()
{
    Release();
    // The cap of 64 characters at two slots each exactly fills the 128 slots.
    const int32_t listed = std::min(GetCharaOrderCount(), kNetworkAvatarCharaCount);
    for (int32_t k = 0; k < listed; ++k) {
        const int32_t chara = GetCharaAtOrderPos(k);
        // Position 3 takes slot 6 for side 0 and slot 7 for side 1.
        slots[size_t(2 * k)].Assign(chara);
        slots[size_t(2 * k + 1)].Assign(chara);
    }
    charaCount = std::max(listed, 0);
    thread.LoadNow(slots.data(), charaCount);
}

// The new request is stored only after Join, so a run still in progress cannot pick it up.
void CNetworkAvaterResourceThread::LoadNow(CNetworkAvatarSlot* table, int32_t charaCount)
{
    ResetRequest();
    Join();
    table_ = table;
    slotsPerChara_ = 2;
    charaCount_ = std::clamp(charaCount, 0, kNetworkAvatarCharaCount);
    LoadSlots();
}

// Without a table nothing is read, not even the shared data below; with a table and no characters,
// the shared data is still read.
void CNetworkAvaterResourceThread::LoadSlots()
{
    if (table_ == nullptr) return;
    for (int32_t i = 0; i < slotsPerChara_ * charaCount_; ++i)
        if (table_[i].used != 0) LoadAvatarSlot(table_[i]);
    LoadCommonStageTextures();
    // Every avatar load ends by reading the colour-edit information the avatar palettes compose with.
    LoadNetworkColorEditInfo();
}

void CNetworkAvaterResourceThread::ResetRequest()
{
    table_ = nullptr;
    charaCount_ = 0;
}

// The result is 1 even when there was no request or an avatar failed, so it means finished and not
// loaded.
int CNetworkAvaterResourceThread::Run()
{
    LoadSlots();
    SetResult(1);
    return 1;
}

const CNetworkAvatarSlot* CNetworkAvatarResource::FindSlot(int32_t side, int32_t chara) const
{
    if (side < 0 || side > 1) return nullptr;
    for (int32_t i = side; i < kNetworkAvatarSlotCount; i += 2)
        if (slots[size_t(i)].used != 0 && slots[size_t(i)].charaNo == chara) return &slots[size_t(i)];
    return nullptr;
}

CNetworkAvatarSlot* CNetworkAvatarResource::FindLoadedSlot(int32_t side, int32_t chara)
{
    if (side < 0 || side > 1 || chara < 0) return nullptr;
    for (int32_t i = side; i < kNetworkAvatarSlotCount; i += 2) {
        CNetworkAvatarSlot& slot = slots[size_t(i)];
        if (slot.loaded != 0 && slot.charaNo == chara && slot.data != nullptr) return &slot;
    }
    return nullptr;
}

CNetworkAvatarResource& GetNetworkAvatarResource()
{
    static CNetworkAvatarResource resource;
    return resource;
}

// ---- offsets ----------------------------------------------------------------------------------

void FreeAvatarDrawPriorityOffsets()
{
    g_avatarOffsets.reset();
}

// The old table goes first, so a missing file leaves every offset at 0 instead of the previous
// values. Row i belongs to character i, and rows after the last one read stay 0.
void LoadAvatarDrawPriorityOffsets()
{
    FreeAvatarDrawPriorityOffsets();
    CNetworkCsvBuffer file;
    if (!file.Read("grpdat/Network/new/avater/AvaterDrawPriorityOffset.csv")) return;
    auto offsets = std::make_unique<std::array<int32_t, kAvatarOffsetCount>>();
    offsets->fill(0);
    CCsvRowList rows(file.Text(), file.Size());
    for (int32_t i = 0; i < kAvatarOffsetCount; ++i) {
        const char* cell = rows.GetCell(0, size_t(i));
        if (cell == nullptr) break;
        (*offsets)[size_t(i)] = int32_t(std::atoi(cell));
    }
    g_avatarOffsets = std::move(offsets);
}

int32_t GetAvatarDrawPriorityOffset(int32_t chara)
{
    if (g_avatarOffsets == nullptr || chara < 0 || chara >= kAvatarOffsetCount) return 0;
    return (*g_avatarOffsets)[size_t(chara)];
}

// ---- battle activity --------------------------------------------------------------------------

void ClearBattleActivityTable(BattleActivityTable& table)
{
    table.fill(BATTLE_ACTIVITY_ENTRY{});
}

// A null text is stored as an empty string, and the record still counts as used.
void SetBattleActivityEntry(BattleActivityTable& table, int32_t record, const char* text1, const char* text2,
                            const char* text3)
{
    if (record < 0 || record >= kBattleActivityFilled) return;
    BATTLE_ACTIVITY_ENTRY& entry = table[size_t(record)];
    CopyActivityText(entry.text1, sizeof entry.text1, text1);
    CopyActivityText(entry.text2, sizeof entry.text2, text2);
    CopyActivityText(entry.text3, sizeof entry.text3, text3);
    entry.used = 1;
}

// A missing first cell ends the table, while a missing second or third only leaves that text
// empty.
void LoadBattleActivityTable(BattleActivityTable& table)
{
    ClearBattleActivityTable(table);
    CNetworkCsvBuffer file;
    if (!file.Read("grpdat/Network/csv/battle_activity.csv")) return;
    CCsvRowList rows(file.Text(), file.Size());
    for (int32_t r = 0; r < kBattleActivityFilled; ++r) {
        const char* first = rows.GetCell(0, size_t(r));
        if (first == nullptr) break;
        SetBattleActivityEntry(table, r, first, rows.GetCell(1, size_t(r)), rows.GetCell(2, size_t(r)));
    }
}
