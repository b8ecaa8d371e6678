/*
 * Loads and releases the resources of the online menus, group by group, into one shared holder. A
 * load starts from a prepared group list: the previous loader is joined, everything is released,
 * and LoadGroup then handles the listed groups in order, on the loader thread or at once on the
 * caller's. Modules outside the holder join in through hooks that run beside each group's own
 * step. The game thread polls for the end of the load, and releases come in three scopes that
 * differ in what they keep. Texts are published to other modules after each load or release that
 * touches them.
 */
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

// LoadGroup uses one Texture value as the index both here and in textures, so the order of these
// paths must follow the Texture numbering.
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
using G = NetworkResourceGroup;

// The texture of a one-texture group, or -1.
int32_t TextureOfGroup(G group)
{
    // Groups that are not a single sheet give -1, and both LoadGroup and ReleaseGroup then skip
    // their texture step.
    switch (group) {
    case G::IconSheet: return T::kIcons0;
    case G::NewIconSheet0: return T::kNewIcons0;
    case G::NewIconSheet1: return T::kNewIcons1;
    case G::NewIconSheet2: return T::kNewIcons2;
    case G::NewIconSheet3: return T::kNewIcons3;
    case G::ListSheet: return T::kList;
    case G::FpsLevelIcons: return T::kFpsLevelIcons;
    case G::StageSamples: return T::kStageSamples;
    case G::TableSheet: return T::kTable;
    case G::RoomIcons: return T::kRoomIcons;
    default: return -1;
    }
}

// The textures the online menu scene's partial release keeps.
bool TextureKeptBySceneRelease(int32_t texture)
{
    return texture == T::kIcons0 || texture == T::kNewIcons0 || texture == T::kNewIcons1 ||
           texture == T::kNewIcons2 || texture == T::kStageSamples || texture == T::kFpsLevelIcons;
}

// Module groups the partial release empties; the avatars, the player boards, the header set and
// the searching window stay for the scene.
constexpr G kSceneReleasedModuleGroups[] = {G::ListCursors,          G::MemberCursors,      G::DotFaces,
                                            G::BattleActivity,       G::SelectedIllustration, G::KeptMenuBackground,
                                            G::RandomMenuBackground, G::AvatarDrawOrder};
// Module groups the full release empties.
constexpr G kFullyReleasedModuleGroups[] = {G::WidgetAnimeManagers, G::MenuAnimation,  G::ListCursors,
                                            G::MemberCursors,       G::WindowAnimation, G::DotFaces,
                                            G::BattleActivity,      G::SelectedIllustration, G::Avatars,
                                            G::PlayerBoards};
// Module groups every release but the group-by-group one ends with.
constexpr G kCommonTailModuleGroups[] = {G::KeptMenuBackground, G::RandomMenuBackground, G::AvatarDrawOrder};

// Label rows: (table, row) in label order.
struct NetLabelRow {
    NetworkTextTableId table;
    int32_t row;
};
// LoadTexts copies entry i into label i, so label 2 takes row 52 of the Ranking table and label 3
// row 17 of RankMatch.
constexpr NetLabelRow kLabelRows[6] = {
    {NetworkTextTableId::RankMatch, 15}, {NetworkTextTableId::RankMatch, 16}, {NetworkTextTableId::Ranking, 52},
    {NetworkTextTableId::RankMatch, 17}, {NetworkTextTableId::RankMatch, 18}, {NetworkTextTableId::Ranking, 53},
};
constexpr int32_t kSeparateLabelRow = 19;
// The special character's display name is row 28 of the player-name table.
constexpr int32_t kSpecialCharacterNameRow = 28;

void RunGroupLoadHook(G group)
{
    const auto& step = GetNetworkResourceModuleHooks().Group(group).load;
    // A module without a step for this group leaves the hook empty, and it is skipped.
    if (step) step();
}

void RunGroupReleaseHook(G group)
{
    const auto& step = GetNetworkResourceModuleHooks().Group(group).release;
    if (step) step();
}

// A group of the holder's table.
bool IsResourceGroup(G group)
{
    // LoadGroup and ReleaseGroup both return at once for a number outside this range, before it
    // reaches the hook table.
    return int32_t(group) >= 0 && int32_t(group) < kNetworkResourceGroupCount;
}

// The key and player-match rows of the online menu texts come from the holder once the texts group
// has loaded them.
bool HolderTextsLoaded()
{
    const CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    // One loaded table of the two is enough for the holder to count as the source.
    return data.texts.Table(NetworkTextTableId::Key).IsLoaded() || data.texts.Table(NetworkTextTableId::PlayerMatch).IsLoaded();
}

const char* HolderTextRow(OnlineMenuTextFile file, int row)
{
    // Whatever is not the Key file is read from the PlayerMatch table.
    const NetworkTextTableId id = file == OnlineMenuTextFile::Key ? NetworkTextTableId::Key : NetworkTextTableId::PlayerMatch;
    return GetNetworkMenuResourceData().texts.Table(id).Cell(row);
}

}  // namespace

// Hands the current texts to the modules that display them. It runs after a load and again after a
// release has emptied tables, so those modules do not go on with the state from before.
void CNetworkMenuResourceData::PublishTexts()
{
    RefreshOnlineMenuTexts();
    // The labels keep their last texts when a release empties the tables (a missing text leaves a
    // label unchanged); the special name follows the player-name table.
    for (size_t i = 0; i < labelTexts.size(); ++i) SetNetworkMenuUnitWord(int(i), labelTexts[i].c_str());
    SetNetworkMenuExtraLabel(separateLabel.c_str());
    SetNetworkMenuNumberGap(textGap);
    const char* special = texts.Table(NetworkTextTableId::PlayerName).Cell(kSpecialCharacterNameRow);
    // The table may have no such cell, for instance after a release; the name is then set to an
    // empty one instead of passing null.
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
    // Reset also reaches the chat sound loader, so that static object is complete before this
    // holder is and, by the reverse order of static destruction, outlives it.
    Reset();
}

CNetworkMenuResourceData::~CNetworkMenuResourceData()
{
    // The program's shut-down releases everything of the holder while the device and the sound
    // layer still exist; here only the loader is waited for.
    thread.Join();
}

// The leading :: picks the global function; without it the call would find this member again. The
// handle is taken by reference so that the owner's copy becomes null and a later release does not
// see the old pointer.
void CNetworkMenuResourceData::ReleaseTexture(D3DTEX_ST*& handle)
{
    ::ReleaseTexture(handle);
    handle = nullptr;
}

void CNetworkMenuResourceData::Reset()
{
    thread.resetListStates = 0;
    thread.loadFinished = 0;
    // These handles are overwritten, not released, so the textures must have been released before
    // Reset runs.
    textures.fill(nullptr);
    illustrations.fill(nullptr);
    roomChips.fill(nullptr);
    for (int32_t slot = 0; slot <= 4; ++slot) FreeAnimationSlot(slot);
    texts.ReleaseAll(false);
    ReleaseCharacterTables();
    for (ChatSeList& list : chatSe) EmptyChatSeList(list);
    ReleaseProfileTextures();
    // The chat sound loader works on this holder's lists through the pointer given here.
    GetNetworkSeLoadThread().SetLists(&chatSe);
}

void CNetworkMenuResourceData::LoadAnimationSlot(int32_t slot, const char* path)
{
    AnimationSlot& s = animations[size_t(slot)];
    // Slot 3 is filled by two groups, so a slot can still hold a set when the next one arrives;
    // the old one is freed before its members are reset.
    if (s.loaded != 0) s.data.Free();
    s.data.ResetMembers();
    // A file that failed still counts as loaded: its set is empty and draws nothing.
    s.data.Load(path);
    s.loaded = 1;
}

void CNetworkMenuResourceData::FreeAnimationSlot(int32_t slot)
{
    AnimationSlot& s = animations[size_t(slot)];
    // Frees without looking at the loaded mark, because Reset and the wide releases call this for
    // slots that may never have been filled.
    s.data.Free();
    s.loaded = 0;
}

void CNetworkMenuResourceData::LoadProfileTextures()
{
    // Releasing first keeps a repeated load from overwriting handles that are still held.
    ReleaseProfileTextures();
    for (int32_t n = 0; n < kNetworkProfileTextureCount; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "grpdat/Network/new/prof_chr/prof_chr%03d", int(n));
        ProfileTexture& record = profileTextures[size_t(n)];
        record.texture = LoadTextureFile(path);
        // A picture that did not load is marked in its own record only; profileTexturesReady is
        // set regardless, so readers have to check loaded for each picture. Picture 7 comes from
        // prof_chr007.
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
    // A missing cell leaves the label's earlier text in place.
    for (size_t i = 0; i < labelTexts.size(); ++i)
        if (const char* text = texts.Table(kLabelRows[i].table).Cell(kLabelRows[i].row)) labelTexts[i] = text;
    if (const char* text = texts.Table(NetworkTextTableId::RankMatch).Cell(kSeparateLabelRow)) separateLabel = text;
    textGap = GetNetworkLayoutValue(kNetworkTextGapLayoutIndex);
    // Publishing comes last, since it sends out the labels and the gap set just above.
    PublishTexts();
}

void CNetworkMenuResourceData::BuildMenuResourceList(bool chooseAnew)
{
    // The loader reads this list by index while it runs, so the list may only be rebuilt between
    // loads.
    groupList.clear();
    for (int32_t number = 0; number < kNetworkResourceGroupCount; ++number) {
        const Group group = Group(number);
        // The two menu backgrounds exclude each other: choosing anew lists NewMenuBackground,
        // otherwise KeptMenuBackground is listed. The remaining groups follow in number order.
        if (group == Group::KeptMenuBackground && chooseAnew) continue;
        if (group == Group::NewMenuBackground && !chooseAnew) continue;
        groupList.push_back(group);
    }
}

void CNetworkMenuResourceData::LoadGroup(Group group)
{
    if (!IsResourceGroup(group)) return;
    if (const int32_t t = TextureOfGroup(group); t >= 0) {
        // The old handle is replaced without a release. The load functions below rely on having
        // released everything beforehand.
        textures[size_t(t)] = LoadTextureFile(kNetTextureFiles[t]);
    }
    switch (group) {
    case G::MusicList: LoadBgmList(); break;
    case G::Illustrations:
        for (int32_t pos = 0; pos < GetCharaOrderCount(); ++pos) {
            const int32_t chara = GetCharaAtOrderPos(pos);
            // The order table supplies the character number, which is also the index into
            // illustrations, so a number outside the array is logged and skipped while the rest
            // still load.
            if (chara < 0 || chara >= kNetworkIllustrationCount) {
                LogDataError("CNetworkMenuResourceData::LoadGroup", __LINE__, "character %d has no illustration handle; skipped", int(chara));
                continue;
            }
            char path[64];
            std::snprintf(path, sizeof path, "grpdat/Network/chr_illust/network_chr%03d", int(chara));
            // Stored by character number, not by order position: character 12 at position 3 loads
            // network_chr012 into entry 12.
            illustrations[size_t(chara)] = LoadTextureFile(path);
        }
        break;
    case G::RoomChips:
        for (size_t n = 0; n < roomChips.size(); ++n) {
            char path[64];
            std::snprintf(path, sizeof path, "grpdat/Network/room_chip/room%02d", int(n));
            roomChips[n] = LoadTextureFile(path);
        }
        break;
    case G::MenuAnimation: LoadAnimationSlot(1, "grpdat/Network/new/network00.pat"); break;
    case G::ListCursors:
        LoadAnimationSlot(2, "grpdat/Network/new/replay00.pat");
        LoadAnimationSlot(3, "grpdat/System/cursor_ef00.pat");
        break;
    // This is the same slot that ListCursors fills with its second set, so the later of the two
    // groups in the list decides what it holds.
    case G::MemberCursors: LoadAnimationSlot(3, "grpdat/System/cursor_ef00"); break;
    case G::WindowAnimation: LoadAnimationSlot(4, "grpdat/Network/new/network_win00"); break;
    case G::PlayerBoards: LoadAllNetworkPlayerBoards(); break;
    case G::Texts: LoadTexts(); break;
    case G::Avatars: GetNetworkAvatarResource().Prepare(); break;
    case G::DotFaces: LoadNetworkDotFaces(dotFaces); break;
    case G::BattleActivity: LoadBattleActivityTable(battleActivity); break;
    case G::ChatSounds: LoadChatSeLists(chatSe); break;
    case G::AvatarDrawOrder: LoadAvatarDrawPriorityOffsets(); break;
    case G::ProfilePictures: LoadProfileTextures(); break;
    // Groups without a case here, such as SelectedIllustration, are served by their texture or by
    // their hook alone.
    default: break;
    }
    // The modules kept outside the holder take their part of the group after its own step.
    RunGroupLoadHook(group);
}

void CNetworkMenuResourceData::ReleaseGroup(Group group)
{
    if (!IsResourceGroup(group)) return;
    if (const int32_t t = TextureOfGroup(group); t >= 0) ReleaseTexture(textures[size_t(t)]);
    // The hook runs before the holder's own step, the reverse of LoadGroup, so outside modules let
    // go while the group's data in the holder still exists, apart from a single sheet texture,
    // which is already gone.
    RunGroupReleaseHook(group);
    switch (group) {
    case G::MusicList:
        // The music is stopped and closed before the list is marked unloaded.
        StopAndCloseMenuBgm();
        MarkBgmListUnloaded();
        break;
    case G::Illustrations:
        for (D3DTEX_ST*& handle : illustrations) ReleaseTexture(handle);
        break;
    case G::RoomChips:
        for (D3DTEX_ST*& handle : roomChips) ReleaseTexture(handle);
        break;
    case G::WidgetAnimeManagers: FreeAnimationSlot(0); break;
    case G::MenuAnimation: FreeAnimationSlot(1); break;
    // Only slot 2 is freed here; slot 3, which this group also loads, is left to MemberCursors.
    case G::ListCursors: FreeAnimationSlot(2); break;
    case G::MemberCursors: FreeAnimationSlot(3); break;
    case G::WindowAnimation: FreeAnimationSlot(4); break;
    case G::PlayerBoards: ReleaseAllNetworkPlayerBoards(); break;
    case G::Texts:
        texts.ReleaseAll(false);
        // Publishing after the tables are emptied updates the special name, while the labels keep
        // their last texts.
        PublishTexts();
        break;
    case G::Avatars: GetNetworkAvatarResource().Release(); break;
    case G::DotFaces: ReleaseNetworkDotFaces(dotFaces); break;
    case G::BattleActivity: ClearBattleActivityTable(battleActivity); break;
    case G::ChatSounds:
        for (ChatSeList& list : chatSe) EmptyChatSeList(list);
        break;
    case G::AvatarDrawOrder: FreeAvatarDrawPriorityOffsets(); break;
    case G::ProfilePictures: ReleaseProfileTextures(); break;
    default: break;
    }
}

// Ends both wide releases. The group-by-group release does not need it, as each listed group frees
// its own part.
void CNetworkMenuResourceData::ReleaseCommonTail()
{
    MarkBgmListUnloaded();
    for (G group : kCommonTailModuleGroups) RunGroupReleaseHook(group);
    FreeAvatarDrawPriorityOffsets();
}

void CNetworkMenuResourceData::ReleaseCharacterTables()
{
    ReleaseNetworkDotFaces(dotFaces);
    ClearBattleActivityTable(battleActivity);
}

void CNetworkMenuResourceData::Release(ReleaseScope scope, uint8_t keepPlayerMatchTable)
{
    // A chat sound or a BGM preview still loading reads the chat lists or opens the BGM stream
    // that a release empties: both loaders end first.
    GetNetworkSeLoadThread().Join();
    JoinBgmPreviewLoad();
    NetworkResourceModuleHooks& hooks = GetNetworkResourceModuleHooks();
    if (scope == ReleaseScope::kListedGroups) {
        // Works from the list as it stands now, so it has to be the same list the load used;
        // groups missing from it stay loaded.
        for (Group group : groupList) ReleaseGroup(group);
    } else if (scope == ReleaseScope::kEverything) {
        StopAndCloseMenuBgm();
        for (D3DTEX_ST*& handle : textures) ReleaseTexture(handle);
        for (D3DTEX_ST*& handle : illustrations) ReleaseTexture(handle);
        for (D3DTEX_ST*& handle : roomChips) ReleaseTexture(handle);
        for (G group : kFullyReleasedModuleGroups) RunGroupReleaseHook(group);
        // Unlike the group hooks, these steps are called without a test for emptiness, so each
        // registered one must be callable.
        for (const auto& step : hooks.fullRelease) step();
        for (int32_t slot = 0; slot <= 4; ++slot) FreeAnimationSlot(slot);
        ReleaseCharacterTables();
        for (ChatSeList& list : chatSe) EmptyChatSeList(list);
        ReleaseProfileTextures();
        GetNetworkAvatarResource().Release();
        ReleaseAllNetworkPlayerBoards();
        // The caller's keep flag matters only in this scope; the other two do not read it.
        texts.ReleaseAll(keepPlayerMatchTable != 0);
        PublishTexts();
        ReleaseCommonTail();
    } else if (scope == ReleaseScope::kAllButScene) {
        StopAndCloseMenuBgm();
        for (int32_t t = 0; t < kTextureCount; ++t)
            if (!TextureKeptBySceneRelease(t)) ReleaseTexture(textures[size_t(t)]);
        for (D3DTEX_ST*& handle : illustrations) ReleaseTexture(handle);
        for (D3DTEX_ST*& handle : roomChips) ReleaseTexture(handle);
        for (G group : kSceneReleasedModuleGroups) RunGroupReleaseHook(group);
        for (const auto& step : hooks.sceneRelease) step();
        // Slots 0 and 4, the widget and window animations, stay loaded in this scope.
        for (int32_t slot = 1; slot <= 3; ++slot) FreeAnimationSlot(slot);
        ReleaseCharacterTables();
        for (ChatSeList& list : chatSe) EmptyChatSeList(list);
        ReleaseProfileTextures();
        texts.ReleaseSceneTables();
        PublishTexts();
        ReleaseCommonTail();
    }
    // Without this, PollNetworkMenuResourceLoad would answer true for the next load because of the
    // previous one.
    thread.loadFinished = 0;
}

// ---- loading ------------------------------------------------------------------------------------

void CNetworkMenuResourceData::CLoadThread::LoadAll()
{
    // Both load functions set the owner before they get here; without one there is nothing to load
    // into.
    if (owner == nullptr) return;
    // The list is read by index: a group step never changes it.
    for (size_t i = 0; i < owner->groupList.size(); ++i) owner->LoadGroup(owner->groupList[i]);
}

int CNetworkMenuResourceData::CLoadThread::Run()
{
    LoadAll();
    // The result is 1 even when single files failed; such failures show only in the handles and
    // records.
    SetResult(1);
    return 1;
}

CNetworkMenuResourceData& GetNetworkMenuResourceData()
{
    static CNetworkMenuResourceData data;
    // Runs once, on the first call, after data is built, because the installed functions read the
    // holder through this same accessor.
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
    // The old loader must end before the release, as it writes the same handles. The request
    // fields are set after the release and before the start, so the new run finds them in place.
    // The group list is not touched here and has to be built beforehand.
    data.thread.Join();
    data.Release(CNetworkMenuResourceData::ReleaseScope::kEverything, 0);
    data.thread.resetListStates = resetListStates;
    data.thread.owner = &data;
    return data.thread.Start();
}

void LoadNetworkMenuResourcesNow(uint8_t resetListStates)
{
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.thread.Join();
    data.Release(CNetworkMenuResourceData::ReleaseScope::kEverything, 0);
    data.thread.resetListStates = resetListStates;
    data.thread.owner = &data;
    // Runs on the calling thread and leaves loadFinished at 0, so the list states are reset not
    // here but by the next poll.
    data.thread.LoadAll();
}

bool PollNetworkMenuResourceLoad()
{
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    CNetworkMenuResourceData::CLoadThread& thread = data.thread;
    // Once a load has been reported, later polls stop here, so the reset below runs once per load.
    if (thread.loadFinished != 0) return true;
    // While the loader runs the answer is false; the first poll after its end joins it, sets
    // loadFinished and runs the reset hook on the polling thread if the load asked for it.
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
    // Reset drops the texture handles without releasing them and does not wait for the loader, so
    // call this only after a release and with no load running.
    GetNetworkMenuResourceData().Reset();
}
