// The stage and BGM select panel: a carousel of the selectable stages (entry 0 the random stage)
// and a list of BGM tracks (automatic, random and mute, then the tracks of
// "grpdat/CSel/bgmselect.txt"), with per-stage and per-track marks that keep an entry out of the
// random choice. The character select opens it in normal mode, the training menus in BGM-only
// mode; in an online room match the controlling player's choice is sent to the peer as room
// message 9 and the other side's panel follows it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/scene_sub/scenedlgbase.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

struct D3DTEX_ST;

struct BgSelectStageEntry {
    int32_t stageId = 0;
    std::string name;
    int32_t thumbnail = -1;  // -1: the random stage
};

struct BgSelectBgmEntry {
    int32_t number = 0;  // -1 automatic, 0 random, -2 mute, else a music track 1-127
    std::string name;
};

// What the stage list says of one stage id.
struct BgSelectStageInfo {
    bool exists = false;
    bool available = false;
    bool hidden = false;
    int32_t thumbnail = 0;
    std::string name;
};

// The peer's choice as the room code received it.
struct BgSelectPeerChoice {
    int32_t stageId = 0;
    int32_t bgmCursor = 0;
    bool decided = false;
};

// What the panel takes from the stage list, the character table, the battle status and the online
// match. The defaults are an offline game without stages.
class IBgSelectLinks {
public:
    virtual ~IBgSelectLinks() = default;
    // The stage order table; position 0 is not a stage.
    virtual std::vector<int32_t> StageOrder() { return {}; }
    virtual BgSelectStageInfo StageInfo(int32_t /*id*/) { return {}; }
    // The fixed stage BGM of a character.
    virtual int32_t CharaStageBgm(int32_t /*chara*/) { return 1; }
    virtual bool OnlinePlay() { return false; }
    // The battle mode of the battle status record.
    virtual int32_t BattleMode() { return 0; }
    // The online match kind and the local side of the match.
    virtual int32_t MatchKind() { return 0; }
    virtual int32_t LocalSide() { return 0; }
    // The BGM deferral flag of the room code.
    virtual bool BgmDeferred() { return false; }
    virtual BgSelectPeerChoice PeerChoice() { return {}; }
    // Fill of the peer's reliable channel in percent.
    virtual int32_t PeerChannelFill() { return 0; }
    // Sends a message to the room member that is the peer (queued locally when that is us).
    virtual void SendToPeer(const uint8_t* /*bytes*/, size_t /*size*/) {}
};
// Null restores the defaults.
void SetBgSelectLinks(IBgSelectLinks* links);
IBgSelectLinks& GetBgSelectLinks();

// The current BGM selection: the last chosen track number.
int32_t& CurrentBgmSelection();

// Room message 9: the stage and BGM choice.
constexpr size_t kBgSelectMessageSize = 6;
std::array<uint8_t, kBgSelectMessageSize> MakeBgSelectMessage(int32_t stageId, int32_t bgmCursor, bool decided);

// The x offset of a BGM name in its 500-pixel row: names up to 500 pixels stand still; a wider one
// holds 120 frames, scrolls left one pixel per frame until its end lies at 500, holds 120 frames
// and starts again.
int32_t BgmNameScrollOffset(int32_t width, int32_t frames);
// The x of carousel slot 0-8 while the stage carousel scrolls by `scroll` (-1 .. 1).
float StageSlotX(int32_t slot, float scroll);
// "TIME %02d" seconds for a number of frames left.
int32_t TimeLeftSeconds(int32_t frames);

class CBgSelect {
public:
    static constexpr int32_t kTimeLimit = 1200;
    static constexpr int32_t kRecordSize = 320;
    static constexpr int32_t kStageMarks = 64;
    static constexpr int32_t kTrackMarks = 192;
    static constexpr int32_t kFixedBgmEntries = 3;
    // The generator of an online battle's random track, which both machines keep in step.
    static constexpr int32_t kOnlineMusicGenerator = 8;

    CBgSelect();
    virtual ~CBgSelect();

    // Game-data initialisation and language reload: the master BGM list and the help texts of the
    // single panel.
    static bool LoadBgmList();
    void FreeStageList();
    bool RebuildMasterList();

    void Open(int32_t cancellable, int32_t bgmOnly);
    void Start();
    void Update();
    void SelectStageById(int32_t id);
    void SelectBgmByNumber(int32_t number, bool apply);
    int32_t FindBgmIndex(int32_t number);
    void ApplyBgmChoice();
    int32_t PickRandomBgm(int32_t generator);
    void BuildBgmList();
    int32_t ResetLists();
    void FreeBgmList();
    void Decide();
    void TakeFlagsSnapshot();
    // Rebuild, random entry, generator 10, random chosen, free; the chosen BGM.
    int32_t DrawRandomBgm();
    void SetBgmOnly(int32_t value) { bgmOnly = value; bgmOnlyCopy = value; }
    [[nodiscard]] bool IsTrackExcluded(const BgSelectBgmEntry& entry) const;
    [[nodiscard]] bool IsStageExcluded(int32_t stageId) const;
    static int32_t Wrap(int32_t index, int32_t step, int32_t count);

    // Resources and drawing. The textures load on the character select's loader thread; the
    // render target of the BGM list is made by the first draw on the game thread.
    int32_t LoadResources();
    void ReleaseResources();
    void Draw();
    void DrawStageThumbnail(int32_t x, int32_t y, int32_t percent, const BgSelectStageEntry& entry, uint32_t colour,
                            int32_t layer);
    // Returns the name's width.
    int32_t DrawBgmName(CDrawList* list, int32_t x, int32_t y, const BgSelectBgmEntry& entry, int32_t layer,
                        bool withMark);
    void DrawBgmList();
    // The seven animations of "./grpdat/CSel/stage_select00.pat" (nothing while it is not held).
    void BuildAnimes();
    void SetAnimeLayers();
    void PlayCursorAnime(bool bgmList, int32_t step);
    // Null when the animation was not built.
    [[nodiscard]] CPaniData_Anime* GetAnime(const char* name)
    {
        return animes_.FindAnimeIndex(name) >= 0 ? animes_.GetCAnime(name) : nullptr;
    }

    [[nodiscard]] const std::vector<BgSelectStageEntry>& StageEntries() const { return stageEntries; }
    [[nodiscard]] const std::vector<BgSelectBgmEntry>& BgmEntries() const { return bgmEntries; }
    [[nodiscard]] const std::vector<BgSelectBgmEntry>& MasterBgmList() const { return masterList; }
    [[nodiscard]] const char* HelpText(int i) const { return i >= 0 && i < 5 ? helpTexts[i] : nullptr; }

    int32_t inputMode = 0;
    int32_t cancellable = 0;
    int32_t player = 0;
    int32_t decidedStageId = 0;
    int32_t stageCursor = 0;
    int32_t previousStageCursor = 0;
    int32_t injectedDirection = 0;
    int32_t injectedDecide = 0;
    int32_t injectedCancel = 0;
    int32_t resourcesLoaded = 0;
    int32_t inputReady = 0;
    int32_t automaticChosen = 0;
    int32_t randomChosen = 0;
    int32_t result = 0;  // 0 none, 1 decided, 2 cancelled
    int32_t alpha = 0;
    int32_t layerBase = 100;
    float stageScroll = 0.0f;
    float bgmScroll = 0.0f;
    int32_t state = 0;  // 0 idle, 2 opening, 3 active, 5 closing decided, 6 closing cancelled
    int32_t bgmOnlyCopy = 0;
    int32_t stateFrames = 0;
    int32_t timeLeft = -1;
    int32_t drawFrames = 0;
    int32_t bgmOnly = 0;
    int32_t automaticResolved = 0;
    int32_t automaticChara = 0;
    int32_t bgmCursor = 0;
    int32_t nameScrollFrames = 0;
    int32_t chosenBgm = 0;
    CSceneDlgCursor cursor;
    uint8_t useRoomFlags = 0;
    std::array<uint8_t, 128> roomStageFlags{};
    std::array<uint8_t, 128> roomTrackFlags{};
    std::array<uint8_t, kRecordSize> flagSnapshot{};

private:
    void BuildStageEntries();
    void FollowerStep();
    void LocalStep();
    void ToggleStageMark();
    void ToggleTrackMark();
    void SendChoice(bool decided);

    std::vector<BgSelectStageEntry> stageEntries;
    std::vector<BgSelectBgmEntry> bgmEntries;
    std::vector<BgSelectBgmEntry> masterList;
    std::array<const char*, 5> helpTexts{};
    // Stage thumbnail sheet, random-stage picture, excluded-stage mark, excluded-track mark and
    // the BGM list's render target.
    std::array<D3DTEX_ST*, 5> textures_{};
    std::unique_ptr<CDrawList> ownList_;
    std::unique_ptr<CPaniData> pat_;
    CPaniData_AnimeManager animes_;
};

CBgSelect& GetBgSelect();

// The file buffers behind the master list and the help texts.
bool LoadBgmSelectFile(bool reload);
int LoadBgSelectHelpText();
void FreeBgSelectHelpText();
// The five help texts (null while not loaded).
const std::array<const char*, 5>& GetBgSelectHelpTexts();
// Sets the settings-changed flag of the save data when the marks differ from the snapshot.
void CheckStageBgmFlagsChanged();
// The 320-byte stage-and-BGM record of the save data.
uint8_t* StageBgmRecord();
// Gives the online profile's entry masks the stage marks and track marks of that record and the
// BGM list (every track the list holds may be chosen here).
void InstallStageMusicSelectionSources();
