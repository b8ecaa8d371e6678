// The replay VS menu (scene 23): the players pick a replay file of the "./Replay" folder in the
// replay browser layer, and its playback starts as a battle; leaving without a replay, or with one
// that cannot be read, returns to the title.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int32_t kSceneReplayVsMenu = 23;

// The replay browser layer in its least form: a worker lists the files of its folder; the step
// takes a colour key and a button (1 confirm: the selected file is chosen, state 3; 2 cancel,
// state 4). Moving the selection belongs to the browser's own screen, which is not built yet:
// the first file listed is the one selected.
class CReplayFilerLayer {
public:
    static constexpr int32_t kStart = 1, kListing = 2, kChosen = 3, kCancelled = 4;

    CReplayFilerLayer(std::string basePath, std::string folder);
    virtual ~CReplayFilerLayer();
    CReplayFilerLayer(const CReplayFilerLayer&) = delete;
    CReplayFilerLayer& operator=(const CReplayFilerLayer&) = delete;

    // State 1: clears the selection and list, adds one empty entry and starts the worker.
    void Begin();
    // State 2: takes the worker's list once it has finished.
    void Update();
    void Step(int32_t colourKey, int32_t button);
    // Stops and waits for the worker, then releases the list.
    void Close();

    [[nodiscard]] const std::string& ChosenName() const;
    [[nodiscard]] const std::vector<std::string>& Entries() const { return entries_; }
    [[nodiscard]] bool WorkerDone() const { return workerDone_.load(); }

    int32_t state = kStart;
    int32_t kind = 0;
    int32_t selection = 0;
    int32_t busy = 0;
    int32_t colourKey = 255;
    int32_t workerState = 0;

private:
    void ListFolder();

    std::string basePath_;
    std::string folder_;
    std::vector<std::string> entries_;
    std::vector<std::string> found_;
    std::mutex foundLock_;
    std::thread worker_;
    std::atomic<bool> workerDone_{false};
    std::atomic<bool> stop_{false};
};

// What the menu needs of the replay files: a load that answers whether the chosen file can be
// played, the set-up of the battle from it, and the start of its playback. By default the file is
// read into the replay control and the battle is set up from it (code/sceneproc/replaysetup.h).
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
