// The replay VS menu (scene 23): the players pick a replay file of the "./Replay" folder in the
// replay browser layer, and its playback starts as a battle; leaving without a replay, or with one
// that cannot be read, returns to the title.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "code/replay/replayfile.h"

constexpr int32_t kSceneReplayVsMenu = 23;

// One row of the replay browser: a folder, or a replay file whose header was accepted.
struct REPLAY_FILER_ITEM {
    bool isFolder = false;
    // 0 not yet tested, 1 valid replay, -1 cannot be opened or no valid header, -3 other version.
    int32_t status = 0;
    std::string name;
    std::string fullPath;
    std::unique_ptr<REPLAY_FILE_HEADER> header;
};

// The information panel: status (0 valid, -1 other version, -2 missing or unknown file, -3 folder
// gone, -4 parent folder gone), then the header's sides, winner, rules and date.
struct REPLAY_FILER_INFO {
    int32_t status = 0;
    std::array<int32_t, 2> computer{};
    std::array<int32_t, 2> chara{};
    std::array<uint32_t, 2> colourWord{};
    int32_t winner = 0;
    int32_t roundsToWin = 0;
    int32_t timerSpeed = 0;
    int32_t damageLevel = 0;
    std::array<uint16_t, 6> date{};
};

// The replay browser: walks the folders below its root, lists sub-folders and the replay files
// whose header is valid, shows the cursor row's header in a panel and hands the chosen file's
// path to its owner. Listing and header reading run on a worker thread; the lists, the cursor and
// the panel are shared with it under one lock, and the lists are rebuilt only after the worker
// acknowledged a pause.
class CReplayFilerLayer {
public:
    static constexpr int32_t kIdle = 0, kStart = 1, kBrowsing = 2, kChosen = 3, kCancelled = 4;
    static constexpr int32_t kVisibleRows = 24;

    CReplayFilerLayer();
    virtual ~CReplayFilerLayer();
    CReplayFilerLayer(const CReplayFilerLayer&) = delete;
    CReplayFilerLayer& operator=(const CReplayFilerLayer&) = delete;

    // One frame after the owner set the input; returns the state before the call.
    int32_t Update();
    void HandleInput();
    void Draw();
    // The full path of the cursor row.
    [[nodiscard]] std::string SelectedPath() const;
    // Stops and waits for the worker, frees every row.
    void Close();

    // What the owner and tests read.
    [[nodiscard]] int32_t RowCount() const;
    [[nodiscard]] std::vector<std::string> RowNames() const;
    [[nodiscard]] int32_t RowStatus(int32_t row) const;
    [[nodiscard]] int32_t Cursor() const;
    [[nodiscard]] int32_t TopRow() const { return topRow; }
    [[nodiscard]] int32_t Depth() const { return depth; }
    [[nodiscard]] bool Settled() const;  // the worker has nothing left to list or test
    [[nodiscard]] bool InformationLoaded() const;
    [[nodiscard]] REPLAY_FILER_INFO Information() const;
    [[nodiscard]] std::string CurrentPath() const;

    std::atomic<int32_t> state{kIdle};
    int32_t drawPriority = 0;
    std::string rootPath = ".";
    std::string currentPath = ".";
    int32_t topRow = 0;
    int32_t depth = 0;
    int32_t inputDirection = 0;  // 2 down, 8 up, 4 page up, 6 page down
    int32_t inputButton = 0;     // 1 decide, 2 cancel
    int32_t redraw = 1;

private:
    void WorkerMain();
    void ListFolder();
    void ProcessPending();
    void LoadInformation();
    void FreeRows();
    void PauseWorkerAndRelist();
    static bool ReadHeader(REPLAY_FILER_ITEM& item);

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<REPLAY_FILER_ITEM>> pendingFolders_;
    std::vector<std::unique_ptr<REPLAY_FILER_ITEM>> pendingFiles_;
    std::vector<std::unique_ptr<REPLAY_FILER_ITEM>> shown_;
    std::vector<int32_t> cursorStack_;
    std::string pathText_;
    bool infoLoaded_ = false;
    REPLAY_FILER_INFO info_;
    std::thread worker_;
    std::atomic<int32_t> running_{0};
    std::atomic<int32_t> workerState_{0};
};

// What the menu needs of the replay files: a load that answers whether the chosen file can be
// played, the set-up of the battle from it, and the start of its playback. By default the file is
// read into the replay control and the battle is set up from it (code/sceneproc/replays/replaysetup.h).
struct ReplayVsMenuHooks {
    bool (*loadReplay)(const std::string& name) = nullptr;
    void (*setupBattleFromReplay)() = nullptr;
    void (*startReplayBattle)() = nullptr;
};
ReplayVsMenuHooks& GetReplayVsMenuHooks();
void ResetReplayVsMenuHooks();

class CSceneReplayVSMenu {
public:
    // Fade states.
    static constexpr int32_t kFadeStart = 0, kFadingIn = 1, kFadingOut = 2, kShown = 3, kFinished = 4;

    virtual ~CSceneReplayVSMenu() = default;

    int32_t startFlag = 0;
    int32_t frames = 0;
    float fade = 1.0f;
    int32_t fadeState = kFadeStart;
    std::unique_ptr<CReplayFilerLayer> layer;
    std::string chosen;
};
CSceneReplayVSMenu& GetReplayVsMenu();

void ReplayVsMenu_Open();
// Loads the chosen replay and starts its battle, or returns to the title; then closes the layer.
int32_t ReplayVsMenu_Finish();
int32_t ReplayVsMenu_LoadChosen();
// The fade rectangle (alpha colour in the top byte) and the tinted layer below it.
void ReplayVsMenu_DrawFade(uint32_t alphaColour);
// Scene 23; returns 1.
int32_t ReplayVsMenuSceneProc();
