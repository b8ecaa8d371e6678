/*
 * Builds the sound-effect list of a player slot in two phases, so that file reading can run on
 * several threads while the scripts run on one. Making a record parks the file's bytes in a table
 * guarded by a lock; applying takes the record out and runs it. For a result word, set the
 * parameters, apply the slot, then read the result before the next slot's parameters overwrite it.
 */
#include "code/btlfunc/objects/battleplayerse.h"

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

struct PLAYER_SE_LIST_TMP {
    std::string listName;
    std::string path;
    std::optional<WholeFile> data;
    uint32_t size = 0;
};

// Several loader threads make records for different slots at once: the table's entries are
// guarded together.
std::mutex g_tmpLock;
// Indexed by slot; null means that nothing is pending.
std::array<std::unique_ptr<PLAYER_SE_LIST_TMP>, kPlayerSeSlots> g_tmp;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kPlayerSeSlots; }

std::string Format(const char* format, const std::string& a, const std::string& b = {})
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
    return buffer;
}

} // namespace

std::string PlayerSE_GetListPath(const char* name)
{
    const std::string n = name ? name : "";
    // A case-sensitive prefix test: "npc007" goes to the talk folder, "xnpc" and "NPC007" do not.
    const std::string root = n.rfind("npc", 0) == 0 ? "./data/_talk" : "./data";
    const std::string folder = root + "/" + n;
    if (DirectoryExists(folder.c_str())) return Format("%s/%s_se_list.txt", folder, n);
    return Format("%s/%s_se_list.txt", root, n);
}

std::string PlayerSE_ListName(int32_t slot) { return std::to_string(slot); }

int PlayerSE_MakeListTmp(const char* name, int32_t slot)
{
    if (!ValidSlot(slot)) return 0;
    auto record = std::make_unique<PLAYER_SE_LIST_TMP>();
    record->listName = PlayerSE_ListName(slot);
    record->path = PlayerSE_GetListPath(name);
    // Read before the lock is taken, so a slow file does not hold up the other loaders. A failed
    // read still stores a record, and the failure only shows when the slot is applied.
    record->data = ReadWholeFile(record->path.c_str());
    record->size = record->data ? record->data->size : 0;
    const std::lock_guard lock(g_tmpLock);
    g_tmp[size_t(slot)] = std::move(record);
    return 1;
}

int PlayerSE_ApplyListTmp(int32_t slot)
{
    if (!ValidSlot(slot)) return 0;
    // Comes before the check for a record, so applying a slot with nothing pending still leaves it
    // without a list.
    PlayerSE_RemoveList(slot);
    std::unique_ptr<PLAYER_SE_LIST_TMP> record;
    {
        const std::lock_guard lock(g_tmpLock);
        // Moving the record out empties the slot and lets the script run without the lock; the
        // bytes live until this function returns.
        record = std::move(g_tmp[size_t(slot)]);
    }
    if (!record) return 0;
    if (!record->data || record->size == 0) return 0;
    return LoadSeListFile(record->data->text(), int32_t(record->size), record->listName.c_str());
}

int PlayerSE_ReloadList(int32_t slot) { return ReloadSeList(PlayerSE_ListName(slot).c_str()) ? 1 : 0; }

int PlayerSE_RemoveList(int32_t slot)
{
    CSoundEffect_Manager::ClearPlayRecords();
    const std::string name = PlayerSE_ListName(slot);
    CSoundEffect_Manager::RemoveList(name.c_str());
    return 1;
}

void PlayerSE_ClearListTmp()
{
    const std::lock_guard lock(g_tmpLock);
    for (auto& record : g_tmp) record.reset();
}

bool PlayerSE_HasListTmp(int32_t slot)
{
    if (!ValidSlot(slot)) return false;
    const std::lock_guard lock(g_tmpLock);
    return g_tmp[size_t(slot)] != nullptr;
}

void PlayerSE_SetParams(std::span<const int32_t, 32> words) { SetSeFuncParams(words); }

int32_t PlayerSE_GetParamResult() { return GetSeFuncParam(31); }
