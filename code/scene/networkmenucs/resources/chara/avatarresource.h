// The online menus' character resources kept beside the resource holder: the avatar slots (two per
// listed character, one for each side, with the character's avatar sprites and palettes), the
// per-character draw-priority offsets and the battle-activity texts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/loadcharaset/charadataset.h"
#include "code/sceneproc/loading/sceneloader.h"

// One character's avatar or palette holder.
struct CNetworkAvatarData {
    int32_t state = 0;
    // -1 until the avatar graphics have been read.
    int32_t charaNo = -1;
    CCharaDataSet set;
    int32_t spare = 0;
    ~CNetworkAvatarData();
};

struct CNetworkAvatarSlot {
    uint8_t used = 0;
    uint8_t loaded = 0;
    int32_t charaNo = -1;
    std::unique_ptr<CNetworkAvatarData> data;

    // Frees the old data, takes the character and an empty holder; used.
    void Assign(int32_t chara);
    void Release();
};

constexpr int32_t kNetworkAvatarSlotCount = 128;
constexpr int32_t kNetworkAvatarCharaCount = 64;

// What loading the avatar slots takes: the slot table, two slots per character and the number of
// characters. The online menu resource loader runs the load on its own thread through LoadNow, so
// this object's own thread is not started there; Run serves a start through the base class.
class CNetworkAvaterResourceThread : public CSceneResourceThread {
public:
    ~CNetworkAvaterResourceThread() override { Join(); }
    // ResetRequest, waits for a run of the thread, stores the request and loads on this thread.
    void LoadNow(CNetworkAvatarSlot* table, int32_t charaCount);
    // The avatar graphics and palettes of every used slot, the common stage lighting the avatars
    // are lit with, then the colour-edit information the avatar palettes compose with.
    void LoadSlots();
    // Forgets the request.
    void ResetRequest();

protected:
    int Run() override;

private:
    CNetworkAvatarSlot* table_ = nullptr;
    int32_t slotsPerChara_ = 2;
    int32_t charaCount_ = 0;
};

class CNetworkAvatarResource {
public:
    // Release, two slots per listed character (at most 64), then the slots' loads on this thread.
    void Prepare();
    void Release();
    // The slot of side s (0 or 1) holding the character: slots s, s + 2, ...; null when none.
    [[nodiscard]] const CNetworkAvatarSlot* FindSlot(int32_t side, int32_t chara) const;
    // The first slot of side s whose graphics loaded for the character; null when none.
    [[nodiscard]] CNetworkAvatarSlot* FindLoadedSlot(int32_t side, int32_t chara);

    std::array<CNetworkAvatarSlot, kNetworkAvatarSlotCount> slots;
    int32_t charaCount = 0;
    CNetworkAvaterResourceThread thread;
};

CNetworkAvatarResource& GetNetworkAvatarResource();
// Reads one slot's avatar graphics and, when they load, the character's palettes.
void LoadAvatarSlot(CNetworkAvatarSlot& slot);

// ---- draw-priority offsets --------------------------------------------------------------------

void LoadAvatarDrawPriorityOffsets();
void FreeAvatarDrawPriorityOffsets();
// 0 without a table or for a character outside 0..99.
[[nodiscard]] int32_t GetAvatarDrawPriorityOffset(int32_t chara);

// ---- battle activity --------------------------------------------------------------------------

constexpr int32_t kBattleActivityEntries = 256;
constexpr int32_t kBattleActivityFilled = 30;
constexpr int32_t kBattleActivityTextBytes = 64;

struct BATTLE_ACTIVITY_ENTRY {
    uint8_t used = 0;
    char text1[kBattleActivityTextBytes] = {};
    char text2[kBattleActivityTextBytes] = {};
    char text3[kBattleActivityTextBytes] = {};
};
using BattleActivityTable = std::array<BATTLE_ACTIVITY_ENTRY, kBattleActivityEntries>;

void ClearBattleActivityTable(BattleActivityTable& table);
// Records below 30 only; texts cut to 63 bytes on a character boundary.
void SetBattleActivityEntry(BattleActivityTable& table, int32_t record, const char* text1, const char* text2,
                            const char* text3);
void LoadBattleActivityTable(BattleActivityTable& table);
