// Filling the local online profile from what this machine knows: the player's identity and card,
// the current selection and what the player may choose; the checks that keep the selection valid;
// and the single-field setters of the local profile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network/profile/networkprofile.h"

// The player record's part that the profile header shows.
struct LocalPlayerCard {
    std::string name;
    int32_t cardValues[4] = {};
    uint8_t shownKinds[3] = {};
    uint32_t shownValues[3][3] = {};
};

// What the local publishing reads from the game: the character table, the player's unlocks, the
// edited colours, the stage and music flags of the save data and the stage-and-music list. Each
// has a least form (every character and colour available, no flags, an empty list) until the
// owning subsystem installs its own.
struct LocalSelectionSources {
    std::function<LocalPlayerCard()> playerCard;
    std::function<int()> charaCount;
    std::function<bool(int chara)> charaEntryValid;
    std::function<bool(int chara)> isCharaIndexAvailable;
    std::function<bool(int chara, int slot)> isCharaColorAvailable;
    std::function<void(int chara, int editSlot, int32_t out[8])> getColorSlotData;
    std::function<uint8_t(int id)> stageFlag;  // ids 0-127
    std::function<uint8_t(int id)> musicFlag;  // ids 0-127
    // The music id (first word) of each entry of the stage-and-music list.
    std::function<std::vector<int32_t>()> stageMusicIds;
    std::function<bool(int listIndex)> isStageEntryAvailable;
};
LocalSelectionSources& GetLocalSelectionSources();
void ResetLocalSelectionSources();
// The game's own sources: the local player record (name, card part ids, info lines, custom
// colours and colour unlocks) and the battle character table, which also names the match log's
// characters. The stage and music flags and the stage-and-music list come from the stage and BGM
// select (InstallStageMusicSelectionSources).
void InstallGameSelectionSources();

// Header.
void RefreshLocalProfileHeader();
void SetLocalHeader(const char* name, const CNpAccountId& account, const int32_t cardValues[4],
                    const uint8_t kinds[3], const uint32_t values[3][3], uint32_t headerTag);
void SetLocalAccountId(const CNpAccountId& account);
void SetLocalName(const char* name);
void SetLocalCardValue(int k, int32_t value);
void SetLocalHeaderTag(uint32_t value);
void ClearProfileNames(CNetworkPlayerProfile& profile);
void ClearSideNames(int side);
// The 132 header bytes (big-endian, account id through header tag) over a side's header.
bool SetSideHeaderBytes(int side, const uint8_t* bytes, size_t size);

// Entry record of the local profile.
void SetLocalSelection(int32_t chara, int32_t colourSlot, int32_t stage, int32_t bgm, uint8_t bgmFlag,
                       uint32_t optionLow, uint32_t optionHigh);
void SetLocalEntryDefault();
void SetLocalStageIndex(int32_t stage);
void SetLocalEntryFrom(const CNetworkEntryRecord& entry);
void SetEntryColourValues(int32_t chara, int32_t colourSlot);
void SetLocalEntryColourValues(const int32_t values[6]);
void FillLocalEntryExtended();
void ClearLocalEntryExtended();
void ComputeLocalEntryMasks();
void ClearLocalEntryMasks();
void ClearLocalEntryFlags();
void MarkLocalEntryReady();
void OrSecretCharaFlagA(uint32_t value);
void OrSecretCharaFlagB(uint32_t value);

// Colour records.
void BuildCharaRecord(int32_t chara, int32_t colourSlot, CNetworkCharaRecord* out);
void SetLocalCharaRecord(int32_t chara, const CNetworkCharaRecord& record);
void SetCharaRecordFromSelection(int32_t chara, int32_t colourSlot);

// Checks (ValidateLocalSelection is declared with the profile).
void ValidateCharaRecords();

// Single fields of the local profile.
void SetRegionCode(uint16_t value);
void SetBandwidthGrade(int32_t value);
void SetMatchFlag();
void SetMatchValue(int32_t value);
void SetSessionValue(int32_t value);
void SetLastOpponentId(const CNpAccountId& account);
void SetMemberWords(int32_t a, int32_t b);
void SetCloudTime(int64_t value);
int64_t GetCloudTime();
void ClearStoredSection();
