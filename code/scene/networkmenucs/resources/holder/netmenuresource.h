// The one holder of the online menus' resources: textures, animation sets, the text tables, the
// chat sound lists and the profile textures, loaded in named resource groups on the holder's
// loader thread or on the caller's thread, and released all at once, all but the part the online
// menu scene shares, or group by group.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene/networkmenucs/resources/chara/avatarresource.h"
#include "code/scene/networkmenucs/resources/chara/dotface.h"
#include "code/scene/networkmenucs/resources/tables/chatselist.h"
#include "code/scene/networkmenucs/resources/tables/netmenutexttables.h"
#include "code/sceneproc/loading/sceneloader.h"

struct D3DTEX_ST;

// The holder's resource groups, by what each holds. A group's number is its place in the hooks'
// table and the order the online menu scene loads the groups in.
enum class NetworkResourceGroup : int32_t {
    MusicList = 0,             // the menu music list
    IconSheet = 1,             // textures, one sheet each
    NewIconSheet0 = 2,         // (the network parts are cut from it)
    NewIconSheet1 = 3,
    NewIconSheet2 = 4,
    NewIconSheet3 = 5,
    ListSheet = 6,
    FpsLevelIcons = 7,
    Illustrations = 8,         // the characters' illustrations
    StageSamples = 9,
    RoomChips = 10,
    TableSheet = 11,
    RoomIcons = 12,
    WidgetAnimeManagers = 13,  // the widgets' shared animation managers
    MenuAnimation = 14,        // the online menu animation file and the sets built from it
    ListCursors = 15,          // the replay animation and the list cursors
    MemberCursors = 16,
    WindowAnimation = 17,      // the window animations and the searching banner
    PlayerBoards = 18,
    Texts = 19,                // the text tables and the labels taken from them
    Spare = 20,                // holds nothing
    KeptMenuBackground = 21,   // the current background character's menu background
    NewMenuBackground = 22,    // the menu background of a character chosen anew
    RandomMenuBackground = 23,
    Avatars = 24,
    DotFaces = 25,
    BattleActivity = 26,       // the battle-activity table
    ChatSounds = 27,           // the chat sound lists
    AvatarDrawOrder = 28,      // the avatars' draw-priority offsets
    ProfilePictures = 29,
    SelectedIllustration = 30,  // the selected character's illustration
};
constexpr int32_t kNetworkResourceGroupCount = 31;
constexpr int32_t kNetworkIllustrationCount = 64;
constexpr int32_t kNetworkProfileTextureCount = 32;
constexpr int32_t kNetworkAnimationSlotCount = 6;

// The groups' steps that fill modules kept outside the holder (widget animation managers, avatars,
// dot faces, player cards, backgrounds...). Each owner installs its load and release here; a
// group without an installed step loads and releases nothing of that module.
struct NetworkResourceGroupStep {
    std::function<void()> load;
    std::function<void()> release;
};
// The partial release and the full release also reach these modules; `fullRelease` runs in the
// full release, `sceneRelease` in the partial one.
struct NetworkResourceModuleHooks {
    std::array<NetworkResourceGroupStep, kNetworkResourceGroupCount> groups;
    NetworkResourceGroupStep& Group(NetworkResourceGroup group) { return groups[size_t(group)]; }
    std::vector<std::function<void()>> fullRelease;
    std::vector<std::function<void()>> sceneRelease;
    // The poll of a finished threaded load with reset-list-states set: the widgets' list states.
    std::function<void()> resetListStates;
};
NetworkResourceModuleHooks& GetNetworkResourceModuleHooks();

class CNetworkMenuResourceData {
public:
    enum Texture : int32_t {
        kIcons0, kNewIcons0, kNewIcons1, kNewIcons2, kNewIcons3, kList, kFpsLevelIcons, kStageSamples,
        kTable, kRoomIcons, kTextureCount
    };

    using Group = NetworkResourceGroup;

    class CLoadThread : public CSceneResourceThread {
    public:
        ~CLoadThread() override { Join(); }
        // Loads every group of the owner's list in order (the thread's body, or called directly).
        void LoadAll();

        CNetworkMenuResourceData* owner = nullptr;
        uint8_t resetListStates = 0;
        uint8_t loadFinished = 0;

    protected:
        int Run() override;
    };

    struct AnimationSlot {
        uint8_t loaded = 0;
        CPaniData data;
    };
    struct ProfileTexture {
        uint8_t loaded = 0;
        D3DTEX_ST* texture = nullptr;
    };

    CNetworkMenuResourceData();
    virtual ~CNetworkMenuResourceData();
    CNetworkMenuResourceData(const CNetworkMenuResourceData&) = delete;
    CNetworkMenuResourceData& operator=(const CNetworkMenuResourceData&) = delete;

    // What a release empties: everything, all but the part the online menu scene shares, or the
    // groups of the list one by one.
    enum class ReleaseScope : int32_t { kEverything, kAllButScene, kListedGroups };
    // Every call clears load-finished.
    void Release(ReleaseScope scope, uint8_t keepPlayerMatchTable);
    // The empty state of construction (handles forgotten, not released).
    void Reset();
    void LoadGroup(Group group);
    void ReleaseGroup(Group group);

    // The groups the online menu scene loads: every group in order, without the kept menu
    // background (choose-anew set) or without the new one.
    void BuildMenuResourceList(bool chooseAnew);

    [[nodiscard]] D3DTEX_ST* GetTexture(Texture t) const { return textures[size_t(t)]; }
    [[nodiscard]] const CNetworkTextTable& Table(NetworkTextTableId id) const { return texts.Table(id); }

    CLoadThread thread;
    std::array<D3DTEX_ST*, kTextureCount> textures{};
    std::array<D3DTEX_ST*, kNetworkIllustrationCount> illustrations{};
    std::array<D3DTEX_ST*, 3> roomChips{};
    std::array<AnimationSlot, kNetworkAnimationSlotCount> animations;
    NetworkDotFaces dotFaces;
    CNetworkMenuTexts texts;
    std::vector<Group> groupList;
    BattleActivityTable battleActivity;
    ChatSeLists chatSe;
    uint8_t profileTexturesReady = 0;
    std::array<ProfileTexture, kNetworkProfileTextureCount> profileTextures{};

    // What the texts group hands to the online menu text helpers: six labels ("rank_match.csv" rows 15,
    // 16, "ranking.csv" row 52, "rank_match.csv" rows 17, 18, "ranking.csv" row 53; a missing text
    // leaves its label unchanged), the separate label ("rank_match.csv" row 19) and the text gap.
    std::array<std::string, 6> labelTexts;
    std::string separateLabel;
    int32_t textGap = 0;

private:
    void ReleaseTexture(D3DTEX_ST*& handle);
    void LoadAnimationSlot(int32_t slot, const char* path);
    void FreeAnimationSlot(int32_t slot);
    void LoadProfileTextures();
    void ReleaseProfileTextures();
    void LoadTexts();
    // Hands the current texts to the online menu text helpers and widgets.
    void PublishTexts();
    void ReleaseCommonTail();
    // Dot faces and the battle-activity table.
    void ReleaseCharacterTables();
};

CNetworkMenuResourceData& GetNetworkMenuResourceData();

// A release of everything, then the loader thread over the holder's list: 1 started, 0 failed.
int32_t StartNetworkMenuResourceLoad(uint8_t resetListStates);
// The same on the calling thread.
void LoadNetworkMenuResourcesNow(uint8_t resetListStates);
// True once the threaded load has ended (or no thread runs); the first such poll sets
// load-finished and resets the list states when asked.
bool PollNetworkMenuResourceLoad();
// The empty state.
void ResetNetworkMenuResourceData();
