#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"

#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene/networkmenucs/resources/tables/netmenuconstants.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/onlinemenutexts.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr const char* kNetTextureFiles[CNetworkMenuResourceData::kTextureCount] = {
    "grpdat/Network/network_icon00",
    "grpdat/Network/new/network_icon00",
    "grpdat/Network/new/network_icon01",
    "grpdat/Network/new/network_icon02",
    "grpdat/Network/new/network_icon03",
    "grpdat/Network/new/network_list00",
    "grpdat/Network/new/network_icon_fpslevel_steam",
    "grpdat/Network/network_stage_sam00",
    "grpdat/Network/network_table00",
    "grpdat/Network/new/room_icon00",
};

using T = CNetworkMenuResourceData::Texture;

// The texture of a one-texture group, or -1.
int32_t TextureOfGroup(int32_t group)
{
    switch (group) {
    case 1: return T::kIcons0;
    case 2: return T::kNewIcons0;
    case 3: return T::kNewIcons1;
    case 4: return T::kNewIcons2;
    case 5: return T::kNewIcons3;
    case 6: return T::kList;
    case 7: return T::kFpsLevelIcons;
    case 9: return T::kStageSamples;
    case 11: return T::kTable;
    case 12: return T::kRoomIcons;
    default: return -1;
    }
}

// The textures the online menu scene's partial release keeps.
bool TextureKeptBySceneRelease(int32_t texture)
{
    return texture == T::kIcons0 || texture == T::kNewIcons0 || texture == T::kNewIcons1 ||
           texture == T::kNewIcons2 || texture == T::kStageSamples || texture == T::kFpsLevelIcons;
}

// Module groups the partial release empties; avatars (24), player cards (18), the header set and
// the searching window stay for the scene.
constexpr int32_t kSceneReleasedModuleGroups[] = {15, 16, 25, 26, 30, 21, 23, 28};

// Label rows: (table, row) in label order.
struct NetLabelRow {
    NetworkTextTableId table;
    int32_t row;
};
constexpr NetLabelRow kLabelRows[6] = {
    {NetworkTextTableId::RankMatch, 15}, {NetworkTextTableId::RankMatch, 16}, {NetworkTextTableId::Ranking, 52},
    {NetworkTextTableId::RankMatch, 17}, {NetworkTextTableId::RankMatch, 18}, {NetworkTextTableId::Ranking, 53},
};
constexpr int32_t kSeparateLabelRow = 19;
// The special character's display name is row 28 of the player-name table.
constexpr int32_t kSpecialCharacterNameRow = 28;

void RunGroupLoadHook(int32_t group)
{
    const auto& step = GetNetworkResourceModuleHooks().groups[size_t(group)].load;
    if (step) step();
}

void RunGroupReleaseHook(int32_t group)
{
    const auto& step = GetNetworkResourceModuleHooks().groups[size_t(group)].release;
    if (step) step();
}

// The key and player-match rows of the online menu texts come from the holder once group 19 has
// loaded them.
bool HolderTextsLoaded()
{
    const CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    return data.texts.Table(NetworkTextTableId::Key).IsLoaded() || data.texts.Table(NetworkTextTableId::PlayerMatch).IsLoaded();
}

const char* HolderTextRow(OnlineMenuTextFile file, int row)
{
    const NetworkTextTableId id = file == OnlineMenuTextFile::Key ? NetworkTextTableId::Key : NetworkTextTableId::PlayerMatch;
    return GetNetworkMenuResourceData().texts.Table(id).Cell(row);
}

}  // namespace

void CNetworkMenuResourceData::PublishTexts()
{
    RefreshOnlineMenuTexts();
    // The labels keep their last texts when a release empties the tables (a missing text leaves a
    // label unchanged); the special name follows the player-name table.
    for (size_t i = 0; i < labelTexts.size(); ++i) SetNetworkMenuUnitWord(int(i), labelTexts[i].c_str());
    SetNetworkMenuExtraLabel(separateLabel.c_str());
    SetNetworkMenuNumberGap(textGap);
    const char* special = texts.Table(NetworkTextTableId::PlayerName).Cell(kSpecialCharacterNameRow);
    SetSpecialCharacterName(special != nullptr ? special : "");
}

NetworkResourceModuleHooks& GetNetworkResourceModuleHooks()
{
    static NetworkResourceModuleHooks hooks;
    return hooks;
}

// ---- the holder ---------------------------------------------------------------------------------

CNetworkMenuResourceData::CNetworkMenuResourceData()
{
    Reset();
}

CNetworkMenuResourceData::~CNetworkMenuResourceData()
{
    // The program's shut-down releases the holder (Release (0, 0)) while the device and the sound
    // layer still exist; here only the loader is waited for.
    thread.Join();
}

void CNetworkMenuResourceData::ReleaseTexture(D3DTEX_ST*& handle)
{
    ::ReleaseTexture(handle);
    handle = nullptr;
}

void CNetworkMenuResourceData::Reset()
{
    thread.resetListStates = 0;
    thread.loadFinished = 0;
    textures.fill(nullptr);
    illustrations.fill(nullptr);
    roomChips.fill(nullptr);
    for (int32_t slot = 0; slot <= 4; ++slot) FreeAnimationSlot(slot);
    texts.ReleaseAll(false);
    ReleaseCharacterTables();
    for (ChatSeList& list : chatSe) EmptyChatSeList(list);
    ReleaseProfileTextures();
    GetNetworkSeLoadThread().SetLists(&chatSe);
}

void CNetworkMenuResourceData::LoadAnimationSlot(int32_t slot, const char* path)
{
    AnimationSlot& s = animations[size_t(slot)];
    if (s.loaded != 0) s.data.Free();
    s.data.ResetMembers();
    // A file that failed still counts as loaded: its set is empty and draws nothing.
    s.data.Load(path);
    s.loaded = 1;
}

void CNetworkMenuResourceData::FreeAnimationSlot(int32_t slot)
{
    AnimationSlot& s = animations[size_t(slot)];
    s.data.Free();
    s.loaded = 0;
}

void CNetworkMenuResourceData::LoadProfileTextures()
{
    ReleaseProfileTextures();
    for (int32_t n = 0; n < kNetworkProfileTextureCount; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "grpdat/Network/new/prof_chr/prof_chr%03d", int(n));
        ProfileTexture& record = profileTextures[size_t(n)];
        record.texture = LoadTextureFile(path);
        record.loaded = record.texture != nullptr ? 1 : 0;
    }
    profileTexturesReady = 1;
}

void CNetworkMenuResourceData::ReleaseProfileTextures()
{
    for (ProfileTexture& record : profileTextures) {
        ReleaseTexture(record.texture);
        record.loaded = 0;
    }
    profileTexturesReady = 0;
}

void CNetworkMenuResourceData::LoadTexts()
{
    texts.Load();
    for (size_t i = 0; i < labelTexts.size(); ++i)
        if (const char* text = texts.Table(kLabelRows[i].table).Cell(kLabelRows[i].row)) labelTexts[i] = text;
    if (const char* text = texts.Table(NetworkTextTableId::RankMatch).Cell(kSeparateLabelRow)) separateLabel = text;
    textGap = GetNetworkLayoutValue(kNetworkTextGapLayoutIndex);
    PublishTexts();
}

void CNetworkMenuResourceData::BuildMenuResourceList(bool chooseAnew)
{
    groupList.clear();
    for (int32_t group = 0; group < kNetworkResourceGroupCount; ++group) {
        if (group == 21 && chooseAnew) continue;
        if (group == 22 && !chooseAnew) continue;
        groupList.push_back(group);
    }
}

void CNetworkMenuResourceData::LoadGroup(int32_t group)
{
    if (group < 0 || group >= kNetworkResourceGroupCount) return;
    if (const int32_t t = TextureOfGroup(group); t >= 0) {
        textures[size_t(t)] = LoadTextureFile(kNetTextureFiles[t]);
    }
    switch (group) {
    case 0: LoadBgmList(); break;
    case 8:
        for (int32_t pos = 0; pos < GetCharaOrderCount(); ++pos) {
            const int32_t chara = GetCharaAtOrderPos(pos);
            if (chara < 0 || chara >= kNetworkIllustrationCount) {
                LogDataError("CNetworkMenuResourceData::LoadGroup", __LINE__, "character %d has no illustration handle; skipped", int(chara));
                continue;
            }
            char path[64];
            std::snprintf(path, sizeof path, "grpdat/Network/chr_illust/network_chr%03d", int(chara));
            illustrations[size_t(chara)] = LoadTextureFile(path);
        }
        break;
    case 10:
        for (size_t n = 0; n < roomChips.size(); ++n) {
            char path[64];
            std::snprintf(path, sizeof path, "grpdat/Network/room_chip/room%02d", int(n));
            roomChips[n] = LoadTextureFile(path);
        }
        break;
    case 14: LoadAnimationSlot(1, "grpdat/Network/new/network00.pat"); break;
    case 15:
        LoadAnimationSlot(2, "grpdat/Network/new/replay00.pat");
        LoadAnimationSlot(3, "grpdat/System/cursor_ef00.pat");
        break;
    case 16: LoadAnimationSlot(3, "grpdat/System/cursor_ef00"); break;
    case 17: LoadAnimationSlot(4, "grpdat/Network/new/network_win00"); break;
    case 18: LoadAllNetworkPlayerBoards(); break;
    case 19: LoadTexts(); break;
    case 24: GetNetworkAvatarResource().Prepare(); break;
    case 25: LoadNetworkDotFaces(dotFaces); break;
    case 26: LoadBattleActivityTable(battleActivity); break;
    case 27: LoadChatSeLists(chatSe); break;
    case 28: LoadAvatarDrawPriorityOffsets(); break;
    case 29: LoadProfileTextures(); break;
    default: break;
    }
    // The modules kept outside the holder take their part of the group after its own step.
    RunGroupLoadHook(group);
}

void CNetworkMenuResourceData::ReleaseGroup(int32_t group)
{
    if (group < 0 || group >= kNetworkResourceGroupCount) return;
    if (const int32_t t = TextureOfGroup(group); t >= 0) ReleaseTexture(textures[size_t(t)]);
    RunGroupReleaseHook(group);
    switch (group) {
    case 0:
        StopAndCloseMenuBgm();
        MarkBgmListUnloaded();
        break;
    case 8:
        for (D3DTEX_ST*& handle : illustrations) ReleaseTexture(handle);
        break;
    case 10:
        for (D3DTEX_ST*& handle : roomChips) ReleaseTexture(handle);
        break;
    case 13: FreeAnimationSlot(0); break;
    case 14: FreeAnimationSlot(1); break;
    case 15: FreeAnimationSlot(2); break;
    case 16: FreeAnimationSlot(3); break;
    case 17: FreeAnimationSlot(4); break;
    case 18: ReleaseAllNetworkPlayerBoards(); break;
    case 19:
        texts.ReleaseAll(false);
        PublishTexts();
        break;
    case 24: GetNetworkAvatarResource().Release(); break;
    case 25: ReleaseNetworkDotFaces(dotFaces); break;
    case 26: ClearBattleActivityTable(battleActivity); break;
    case 27:
        for (ChatSeList& list : chatSe) EmptyChatSeList(list);
        break;
    case 28: FreeAvatarDrawPriorityOffsets(); break;
    case 29: ReleaseProfileTextures(); break;
    default: break;
    }
}

void CNetworkMenuResourceData::ReleaseCommonTail()
{
    MarkBgmListUnloaded();
    for (int32_t group : {21, 23, 28}) RunGroupReleaseHook(group);
    FreeAvatarDrawPriorityOffsets();
}

void CNetworkMenuResourceData::ReleaseCharacterTables()
{
    ReleaseNetworkDotFaces(dotFaces);
    ClearBattleActivityTable(battleActivity);
}

void CNetworkMenuResourceData::Release(int32_t mode, uint8_t keepPlayerMatchTable)
{
    // A chat sound or a BGM preview still loading reads the chat lists or opens the BGM stream
    // that a release empties: both loaders end first.
    GetNetworkSeLoadThread().Join();
    JoinBgmPreviewLoad();
    NetworkResourceModuleHooks& hooks = GetNetworkResourceModuleHooks();
    if (mode == 3) {
        for (int32_t group : groupList) ReleaseGroup(group);
    } else if (mode == 0) {
        StopAndCloseMenuBgm();
        for (D3DTEX_ST*& handle : textures) ReleaseTexture(handle);
        for (D3DTEX_ST*& handle : illustrations) ReleaseTexture(handle);
        for (D3DTEX_ST*& handle : roomChips) ReleaseTexture(handle);
        for (int32_t group : {13, 14, 15, 16, 17, 25, 26, 30, 24, 18}) RunGroupReleaseHook(group);
        for (const auto& step : hooks.fullRelease) step();
        for (int32_t slot = 0; slot <= 4; ++slot) FreeAnimationSlot(slot);
        ReleaseCharacterTables();
        for (ChatSeList& list : chatSe) EmptyChatSeList(list);
        ReleaseProfileTextures();
        GetNetworkAvatarResource().Release();
        ReleaseAllNetworkPlayerBoards();
        texts.ReleaseAll(keepPlayerMatchTable != 0);
        PublishTexts();
        ReleaseCommonTail();
    } else if (mode == 1 || mode == 2) {
        StopAndCloseMenuBgm();
        for (int32_t t = 0; t < kTextureCount; ++t)
            if (!TextureKeptBySceneRelease(t)) ReleaseTexture(textures[size_t(t)]);
        for (D3DTEX_ST*& handle : illustrations) ReleaseTexture(handle);
        for (D3DTEX_ST*& handle : roomChips) ReleaseTexture(handle);
        for (int32_t group : kSceneReleasedModuleGroups) RunGroupReleaseHook(group);
        for (const auto& step : hooks.sceneRelease) step();
        for (int32_t slot = 1; slot <= 3; ++slot) FreeAnimationSlot(slot);
        ReleaseCharacterTables();
        for (ChatSeList& list : chatSe) EmptyChatSeList(list);
        ReleaseProfileTextures();
        texts.ReleaseSceneTables();
        PublishTexts();
        ReleaseCommonTail();
    }
    thread.loadFinished = 0;
}

// ---- loading ------------------------------------------------------------------------------------

void CNetworkMenuResourceData::CLoadThread::LoadAll()
{
    if (owner == nullptr) return;
    // The list is read by index: a group step never changes it.
    for (size_t i = 0; i < owner->groupList.size(); ++i) owner->LoadGroup(owner->groupList[i]);
}

int CNetworkMenuResourceData::CLoadThread::Run()
{
    LoadAll();
    SetResult(1);
    return 1;
}

CNetworkMenuResourceData& GetNetworkMenuResourceData()
{
    static CNetworkMenuResourceData data;
    static const bool sourceInstalled = [] {
        SetOnlineMenuTextSource({&HolderTextsLoaded, &HolderTextRow});
        return true;
    }();
    (void)sourceInstalled;
    return data;
}

int32_t StartNetworkMenuResourceLoad(uint8_t resetListStates)
{
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.thread.Join();
    data.Release(0, 0);
    data.thread.resetListStates = resetListStates;
    data.thread.owner = &data;
    return data.thread.Start();
}

void LoadNetworkMenuResourcesNow(uint8_t resetListStates)
{
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.thread.Join();
    data.Release(0, 0);
    data.thread.resetListStates = resetListStates;
    data.thread.owner = &data;
    data.thread.LoadAll();
}

bool PollNetworkMenuResourceLoad()
{
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    CNetworkMenuResourceData::CLoadThread& thread = data.thread;
    if (thread.loadFinished != 0) return true;
    if (thread.IsRunning() != 0) return false;
    thread.Join();
    thread.loadFinished = 1;
    if (thread.resetListStates != 0) {
        const auto& reset = GetNetworkResourceModuleHooks().resetListStates;
        if (reset) reset();
    }
    return true;
}

void ResetNetworkMenuResourceData()
{
    GetNetworkMenuResourceData().Reset();
}
