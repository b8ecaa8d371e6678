// The training mode object: one per battle load, owning the training displays (the damage panel,
// the input history and the frame-data display), and the functions the battle calls around it in training: the per-frame
// update of the displays and their cockpit panels, the state save and load requests and the dummy
// hand-over after a state load.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code/btlfunc/training/btldispframe.h"
#include "code/btlfunc/training/btlinputhistory.h"
#include "code/btlfunc/training/btltmdamage.h"
#include "code/btlfunc/training/btltrainingdummy.h"

struct D3DTEX_ST;
class CBattleCockpit;

// Whether the frame data is drawn: shown, a side chosen, the cockpit there and shown, and not
// hidden by a script (view 1) or in its other view (2).
[[nodiscard]] bool IsFrameDisplayShown(const CBtlTM_DispFrame& d, const CBattleCockpit* cockpit);
// Whether the cockpit shows the training panels: there, shown, and in neither of the views that
// hide them (1 a script's, 2 the other view).
[[nodiscard]] bool CockpitShowsTrainingPanels(const CBattleCockpit* cockpit);

class CBtlTrainingMode {
public:
    int32_t created = 0;
    int32_t hidden = 0;  // 1 while the training menu is open and undecided
    D3DTEX_ST* iconSheet = nullptr;
    std::unique_ptr<CBtlTM_DamageDisp> damage;
    std::unique_ptr<CBtlInputHistory> inputHistory;
    std::unique_ptr<CBtlTM_DispFrameHolder> frameDisplay;
    int32_t padPrompt = 0;
    // The frame display's part of the training state save (empty until a save).
    std::vector<uint8_t> frameDisplayImage;
    // The training cancel-shield record a player's shield-timing link names (0: none).
    int32_t cancelShieldRecord = 0;

    // Once per battle load: releases what a previous battle left and builds the displays.
    int Create(D3DTEX_ST* sheet = nullptr);
    void Release();
    // The per-frame update in training and mission battles; `drawPanels` lets the cockpit panels
    // show. `menuUndecided`: a training menu exists and has no result yet.
    void UpdateDisplays(bool drawPanels, bool menuUndecided);
    void DrawDisplays() const;

    // The cockpit panel switches the last update decided.
    struct Panels {
        bool status = false, damage = false, missionDamage = false, frame = false;
    } panels;
};

CBtlTrainingMode& TrainingMode();

// The damage panel's view of the local side's hit summary.
DAMAGE_PANEL_SOURCE LocalDamageSummary();
// Where the panels' texts go (the HUD installs it; nothing is drawn without one).
using TrainingTextDrawer = std::function<void(int32_t x, int32_t y, const std::string& text)>;
void SetTrainingTextDrawer(TrainingTextDrawer drawer);

// With the dummy played by a second pad (dummy control 4) and no pad on the dummy's side: the
// prompt asks for one, and the first free pad pressing a button takes the side.
void UpdateDummyPadPrompt();
void DrawDummyPadPrompt();

// The training part of the battle's HUD step: in training battles the displays' update (logic
// frames) and drawing (drawn frames), then the dummy status line while no menu is undecided; in
// mission battles the displays only.
void TrainingHudStep(bool logic, bool draw, bool drawPanels);
// The texts of the status line and the pad prompt by their system string number (empty without a
// source; the battle scene installs the system strings).
void SetTrainingStatusTexts(TrainingTextSource source);
void DrawDummyStatus();

// Requests the clear of the damage panel once the running combo ends.
void RequestDamagePanelClear();

// State save and load: served at the start of the next battle-scene frame.
void RequestTrainingStateSave();
void RequestTrainingStateLoad();
void ClearTrainingStateRequests();
bool IsTrainingStateBusy();
bool HasTrainingSavedState();
// The frame display's part of the training state: kept at a save, restored at a load (a missing
// or corrupt image leaves the display as it is).
void SaveTrainingFrameDisplay();
void LoadTrainingFrameDisplay();
// After a served load: the dummy reset (keeping the reaction trigger) and a running recording
// restarted in the recording slot.
void TrainingStateLoaded();

// The training part of the battle's system frame: the key latch, the record and play keys and the
// dummy's replay when no menu is undecided; a recording at its limit raises the pause. Returns 1
// when it asks for the training menu (the record and play keys together, or the record limit).
int TrainingSystemFrameStep(bool menuUndecided);

// The demo battle's logo: loaded by the training object's Create in a demo battle
// ("./grpdat/System/demo_logo00"), drawn over the demo battle, released with the battle.
void DrawBattleDemoLogo();
void ReleaseBattleDemoLogo();
