/*
 * Runs the replay selection scene, one step per frame, on a single shared menu object. A start
 * request opens a browser layer, whose worker thread lists the folder while the scene fades in.
 * Pad input then turns into a choice or a cancel, which starts the fade-out. Only when the screen
 * is fully covered is the replay loaded or the title requested, and the layer destroyed. The
 * worker hands its list over through a locked vector and an atomic flag, so the menu never waits
 * for the disk while browsing.
 */
#include "code/sceneproc/replayvsmenu.h"

#include <algorithm>
#include <filesystem>

#include "code/playerresult/playerresult.h"
#include "code/sceneproc/padstate.h"
#include "code/sceneproc/replaysetup.h"
#include "code/sceneproc/sceneproc.h"
#include "host/file.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

// One sixteenth is exact in binary, so a full fade takes 16 frames and lands on 0 or 1 without
// rounding error.
constexpr float kFadeStep = 0.0625f;
constexpr int32_t kFadeLayer = 300;
constexpr uint32_t kTintColour = 0xff000050u;
constexpr int32_t kLayerKind = 10;
constexpr size_t kEntryRoom = 128;

CSceneReplayVSMenu g_menu;
ReplayVsMenuHooks g_hooks;

// Default for the playback-start hook, so that it can be called without a null test.
void Nothing() {}

void ReturnToTitleFromMenu()
{
    CSceneControl::ReturnToTitle(1);
    GetSceneState().titleEntryMode = 1;
}

}  // namespace

// ---- browser layer --------------------------------------------------------------------------------

CReplayFilerLayer::CReplayFilerLayer(std::string basePath, std::string folder)
    : basePath_(std::move(basePath)), folder_(std::move(folder))
{
    entries_.reserve(kEntryRoom);
}

// The worker uses this object's members, and destroying a std::thread that is still joinable ends
// the program, so it must be joined first.
CReplayFilerLayer::~CReplayFilerLayer()
{
    Close();
}

// Runs on the worker thread and works on a local list, taking the lock only to publish it. A
// folder that cannot be found gives an empty list.
void CReplayFilerLayer::ListFolder()
{
    std::vector<std::string> names;
    // The folder is the game's own: it is looked up inside the data folder and nowhere else.
    if (const std::optional<std::string> path = host::ResolveExistingPath(folder_)) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(*path, error), end; !error && it != end; it.increment(error)) {
            // Checked per entry so that Close need not wait for a long folder to be read to its
            // end.
            if (stop_.load()) break;
            if (it->is_regular_file(error)) names.push_back(it->path().filename().string());
        }
    }
    // Directory order is unspecified; sorting fixes which file index 0 selects. The comparison is
    // by character, so "10" comes before "2".
    std::sort(names.begin(), names.end());
    {
        std::lock_guard<std::mutex> lock(foundLock_);
        found_ = std::move(names);
    }
    // Set last: Update takes the list as soon as it sees this flag.
    workerDone_.store(true);
}

void CReplayFilerLayer::Begin()
{
    selection = 0;
    entries_.clear();
    entries_.emplace_back();
    workerState = 2;
    // Assigning to a thread that is still joinable would end the program, so a running worker is
    // kept. Both flags are reset before the start, since Close leaves stop_ set and a later reset
    // could wipe out the new worker's completion.
    if (!worker_.joinable()) {
        workerDone_.store(false);
        stop_.store(false);
        worker_ = std::thread([this] { ListFolder(); });
    }
    busy = 1;
    state = kListing;
}

// Polls without blocking; the join is short because the flag is the worker's last act. The found
// list replaces the empty placeholder entry, and may itself be empty.
void CReplayFilerLayer::Update()
{
    if (busy == 0 || !workerDone_.load()) return;
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(foundLock_);
    entries_ = found_;
    busy = 0;
    workerState = 0;
}

void CReplayFilerLayer::Step(int32_t key, int32_t button)
{
    colourKey = key;
    if (state != kListing) return;
    // Cancel works while the list is still being read; confirm is ignored until it has arrived
    // with at least one file.
    if (button == 2) {
        state = kCancelled;
    } else if (button == 1 && busy == 0 && !entries_.empty()) {
        state = kChosen;
    }
}

// Returns a reference into the list, valid only until the list changes; a selection outside it
// gives an empty name.
const std::string& CReplayFilerLayer::ChosenName() const
{
    static const std::string none;
    return selection >= 0 && size_t(selection) < entries_.size() ? entries_[size_t(selection)] : none;
}

void CReplayFilerLayer::Close()
{
    // Stop, then join, then clear: the worker may write found_ until it has ended. A second call
    // finds nothing to join and does no harm.
    stop_.store(true);
    if (worker_.joinable()) worker_.join();
    workerState = 0;
    busy = 0;
    entries_.clear();
    found_.clear();
}

// ---- menu -----------------------------------------------------------------------------------------

ReplayVsMenuHooks& GetReplayVsMenuHooks()
{
    // Installs the defaults once, on first use, so hooks replaced later survive further calls.
    static const bool installed = [] {
        ResetReplayVsMenuHooks();
        return true;
    }();
    (void)installed;
    return g_hooks;
}

void ResetReplayVsMenuHooks()
{
    g_hooks = ReplayVsMenuHooks{&LoadReplayForPlayback, &SetupBattleFromReplay, &Nothing};
}

CSceneReplayVSMenu& GetReplayVsMenu()
{
    return g_menu;
}

void ReplayVsMenu_Open()
{
    StopBgm();
    SetBattleBgmNumber(1);
    // Replacing an earlier layer destroys it, which stops and joins its worker.
    g_menu.layer = std::make_unique<CReplayFilerLayer>(".", "./Replay");
    g_menu.layer->state = CReplayFilerLayer::kStart;
    g_menu.layer->kind = kLayerKind;
    g_menu.frames = 0;
    g_menu.fadeState = CSceneReplayVSMenu::kFadeStart;
}

int32_t ReplayVsMenu_LoadChosen()
{
    ReplayVsMenuHooks& hooks = GetReplayVsMenuHooks();
    // Needs the layer's state, so it must run before Finish releases the layer. The && below keeps
    // a cancel or an empty name from reaching the load hook.
    const bool chosen = g_menu.layer && g_menu.layer->state == CReplayFilerLayer::kChosen && !g_menu.chosen.empty();
    if (chosen && hooks.loadReplay(g_menu.chosen)) {
        hooks.setupBattleFromReplay();
        for (int32_t side = 0; side < 2; ++side) GetSidePlayerResult(side).InitSideHeader(side);
        hooks.startReplayBattle();
        return 1;
    }
    ReturnToTitleFromMenu();
    return 0;
}

int32_t ReplayVsMenu_Finish()
{
    const int32_t loaded = ReplayVsMenu_LoadChosen();
    if (g_menu.layer) g_menu.layer->Close();
    g_menu.layer.reset();
    return loaded;
}

void ReplayVsMenu_DrawFade(uint32_t alphaColour)
{
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, alphaColour & 0xFF000000u, kFadeLayer, true);
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, kTintColour, kFadeLayer - 1, true);
}

int32_t ReplayVsMenuSceneProc()
{
    SceneRequestWords& words = GetSceneRequestWords();
    if (words.replayVsStart != 0) {
        ReplayVsMenu_Open();
        words.replayVsStart = 0;
    }
    GetSceneState().entryParameter = 0;
    if (!g_menu.layer) {
        // Entered without a request: nothing to browse.
        ReturnToTitleFromMenu();
        return 1;
    }
    // Input: a cancel on any pad wins over a confirm on another one in the same frame.
    int32_t key = 255;
    int32_t button = 0;
    if (GetInputLockLevel() <= 0) {
        bool cancel = false, confirm = false;
        for (int pad = 0; pad < 4; ++pad) {
            CPadState state;
            state.ReadPad(pad, 0);
            if (state.IsEmpty()) continue;
            const uint8_t padKey = DirectionByte(state.Direction(), 1);
            if (key == 255 && padKey != 255) key = padKey;
            cancel = cancel || state.IsCancelPressed();
            confirm = confirm || state.IsConfirm(1);
        }
        button = cancel ? 2 : confirm ? 1 : 0;
    }
    CReplayFilerLayer& layer = *g_menu.layer;
    if (layer.state == CReplayFilerLayer::kStart) {
        layer.Begin();
    } else if (layer.state == CReplayFilerLayer::kListing) {
        layer.Update();
    }
    // Begin has already moved the layer to kListing, so a cancel counts even in the opening frame.
    layer.Step(key, button);
    // Once the fade-out runs the choice is fixed. It may begin during the fade-in and continues
    // from the current value: from 0.5 it needs 8 more frames.
    if (g_menu.fadeState != CSceneReplayVSMenu::kFadingOut) {
        if (layer.state == CReplayFilerLayer::kChosen) {
            g_menu.chosen = layer.ChosenName();
            g_menu.fadeState = CSceneReplayVSMenu::kFadingOut;
        } else if (layer.state == CReplayFilerLayer::kCancelled) {
            g_menu.chosen.clear();
            g_menu.fadeState = CSceneReplayVSMenu::kFadingOut;
        }
    }
    switch (g_menu.fadeState) {
    case CSceneReplayVSMenu::kFadeStart:
        g_menu.fade = 1.0f;
        g_menu.fadeState = CSceneReplayVSMenu::kFadingIn;
        break;
    case CSceneReplayVSMenu::kFadingIn:
        g_menu.fade -= kFadeStep;
        if (g_menu.fade <= 0.0f) {
            g_menu.fade = 0.0f;
            g_menu.fadeState = CSceneReplayVSMenu::kShown;
        }
        break;
    case CSceneReplayVSMenu::kFadingOut:
        g_menu.fade += kFadeStep;
        if (g_menu.fade >= 1.0f) {
            g_menu.fade = 1.0f;
            g_menu.fadeState = CSceneReplayVSMenu::kFinished;
        }
        break;
    default:
        break;
    }
    // The fade stays within 0 and 1, so the alpha fits the top byte: 0.5 gives 127, or 0x7F000000.
    ReplayVsMenu_DrawFade(uint32_t(g_menu.fade * 255.0f) << 24);
    // Destroys the layer, so the reference taken above must not be used after this.
    if (g_menu.fadeState == CSceneReplayVSMenu::kFinished) ReplayVsMenu_Finish();
    ++g_menu.frames;
    return 1;
}
