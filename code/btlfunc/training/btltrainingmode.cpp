/*
 * Steps and draws the training displays of one battle and links them to the dummy logic. Create
 * builds the three displays in a single global object. TrainingSystemFrameStep runs the keys and
 * the dummy, and TrainingHudStep then has UpdateDisplays decide what is visible and advance the
 * contents, while DrawDisplays only reads the result. The split matters because logic and drawing
 * are switched separately per frame. State saves and loads are merely requested here through words
 * in the battle globals, which are served elsewhere.
 */
#include "code/btlfunc/training/btltrainingmode.h"

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/world/btlservices.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "code/replay/dummyrecorder.h"
#include "code/padinput/padstate.h"
#include "code/savedata/trainingsetting.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace {

CBtlTrainingMode g_training;
TrainingTextDrawer g_textDrawer;
TrainingTextSource g_statusTexts;

constexpr int32_t kStatusLayer = 287;
constexpr int32_t kStatusY = 240;

// Falls back to an empty string when no source is installed, because calling an empty
// std::function would throw.
std::string StatusText(int kind, int32_t number)
{
    return g_statusTexts ? g_statusTexts(kind, number) : std::string();
}

// Narrower in use than BattleHalted: under this test UpdateDisplays still refreshes visibility and
// modes, but the contents do not advance.
bool TrainingModePaused(const CBattleWorld& w) { return w.g.PauseFlag != 0 || w.g.NetworkStop != 0; }

// The frame-data texts, right-aligned in the attack-status panel while the cockpit shows.
void DrawFrameDisplay(const CBtlTM_DispFrame& d)
{
    if (!IsFrameDisplayShown(d, GetBattleCockpit())) return;
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font == nullptr) return;
    // Centres a line of text around y offset 11: a scaled height of 16 gives 11 - 8 = 3, and each
    // text's own lineY is added to that.
    const int32_t base = 11 - font->GetScaledLineHeight() / 2;
    for (const CBtlTM_DispFrame::Text& t : d.Texts()) {
        if (!t.text.empty()) font->DrawTextRightAligned(nullptr, 433, base + t.lineY, t.text.c_str(), t.colour, kStatusLayer);
    }
}

} // namespace

bool IsFrameDisplayShown(const CBtlTM_DispFrame& d, const CBattleCockpit* cockpit)
{
    return d.shown && d.side >= 0 && CockpitShowsTrainingPanels(cockpit);
}

bool CockpitShowsTrainingPanels(const CBattleCockpit* cockpit)
{
    return cockpit != nullptr && cockpit->active && cockpit->viewMode != 1 && cockpit->viewMode != 2;
}

CBtlTrainingMode& TrainingMode() { return g_training; }

void SetTrainingTextDrawer(TrainingTextDrawer drawer) { g_textDrawer = std::move(drawer); }

namespace {
D3DTEX_ST* g_demoLogo = nullptr;
} // namespace

// Clearing the pointer makes a second release harmless and turns DrawBattleDemoLogo into a no-op
// until the next load.
void ReleaseBattleDemoLogo()
{
    if (g_demoLogo) ReleaseTexture(g_demoLogo);
    g_demoLogo = nullptr;
}

void DrawBattleDemoLogo()
{
    if (!g_demoLogo) return;
    // The logo is drawn with the draw layer's second blend mode.
    SetDrawBlendMode(2);
    DrawTextureRect(nullptr, g_demoLogo, 384, 180, 512, 256, 0, 0, 512, 256, 0xFFFFFFFFu, 0, 1014, true);
    // The blend mode is shared draw state, so it is set to 1 again here; otherwise later draws
    // would inherit mode 2.
    SetDrawBlendMode(1);
}

// Calls both release functions first, since Release leaves the demo logo alone. The damage panel
// and the input history receive the address of `hidden`, so this object must stay where it is for
// as long as they exist.
int CBtlTrainingMode::Create(D3DTEX_ST* sheet)
{
    ReleaseBattleDemoLogo();
    Release();
    if (Battle().status.demo) g_demoLogo = LoadTextureFile("./grpdat/System/demo_logo00");
    iconSheet = sheet;
    damage = std::make_unique<CBtlTM_DamageDisp>();
    damage->ownerHidden = &hidden;
    inputHistory = std::make_unique<CBtlInputHistory>();
    inputHistory->Init(&hidden);
    for (INPUT_HISTORY_SIDE& s : inputHistory->sides) s.sheet = sheet;
    frameDisplay = std::make_unique<CBtlTM_DispFrameHolder>();
    frameDisplay->display.Create(Battle().status.localSide);
    padPrompt = 0;
    created = 1;
    return 1;
}

// Can be called repeatedly: `created` guards the teardown, and the remaining resets do no harm
// when repeated. Dropping the saved frame image here keeps a state saved in one battle from being
// loaded into the next.
void CBtlTrainingMode::Release()
{
    if (created) {
        if (damage) damage->Clear();
        if (inputHistory) inputHistory->Clear();
        damage.reset();
        inputHistory.reset();
        frameDisplay.reset();
    }
    frameDisplayImage.clear();
    hidden = 0;
    created = 0;
    panels = {};
}

// Without an active combo the damage reads 0 and both corrections read 100, so leftovers of the
// last combo in the record are not passed on. The `& 1` keeps the record index at 0 or 1.
DAMAGE_PANEL_SOURCE LocalDamageSummary()
{
    const COMBO_SUMMARY& s = ComboManager().records[size_t(Battle().status.localSide & 1)].summary;
    DAMAGE_PANEL_SOURCE out;
    out.comboActive = s.active;
    out.hitCounter = s.hits;
    out.secondCounter = s.hitRecords;
    out.comboDamage = s.active ? s.TotalDamage() : 0;
    out.comboBaseDamage = out.comboDamage;
    out.comboCorrection = s.active ? s.rate : 100;
    out.lastCorrection = s.active ? s.rateValue : 100;
    return out;
}

void CBtlTrainingMode::UpdateDisplays(bool drawPanels, bool menuUndecided)
{
    CBattleWorld& w = Battle();
    const TRAINING_SETTING& set = GetTrainingSetting();
    // Set before the halt test, so the displays also hide when the menu opens while the battle is
    // halted.
    hidden = menuUndecided ? 1 : 0;
    const bool mission = w.status.battleMode == 5;
    const bool damageOn = !mission && set[TRAINING_SETTING::kDamageDisplay] != 0;
    const bool inputOn = !mission && set[TRAINING_SETTING::kInputDisplay] != 0;
    const bool frameOn = !mission && set[TRAINING_SETTING::kFrameDisplay] != 0;
    const DUMMY_RECORDER& rec = GetDummyRecorder();
    if (!w.g.BattleHalted) {
        if (inputHistory) {
            for (int side = 0; side < 2; ++side) {
                PLAYER_DATA& p = w.Player(side);
                // A side under computer control (1) keeps the player pointer it already had, which
                // the history can still use when a playback shows that side.
                if (p.controlByte != 1) inputHistory->sides[size_t(side)].player = p.IsActive() ? &p : nullptr;
            }
        }
        if (damage) {
            damage->visible = damageOn ? 1 : 0;
            if (!TrainingModePaused(w)) damage->Update(LocalDamageSummary());
        }
        if (frameDisplay) {
            frameDisplay->visible = frameOn ? 1 : 0;
            CBtlTM_DispFrame& d = frameDisplay->display;
            d.shown = frameDisplay->visible;
            // A negative side means none is chosen, so there is nobody to observe.
            if (!TrainingModePaused(w) && d.side >= 0) d.Update(ObserveDispFrame(d.side));
        }
        if (inputHistory) {
            const int local = w.status.localSide & 1;
            // Both sides start hidden and are raised below, so a mode from the previous frame
            // cannot linger once the setting is switched off or control changes.
            for (INPUT_HISTORY_SIDE& s : inputHistory->sides) s.mode = INPUT_HISTORY_SIDE::kHidden;
            if (inputOn) {
                // While recording or in standby the player steers the dummy, so the inputs belong
                // to the other side: with local side 0, side 1 is shown and side 0 stands frozen.
                if (rec.state == DUMMY_RECORDER::kRecording || TrainingKeys().recordKeyState == TRAINING_KEY_STATE::kStandby) {
                    inputHistory->sides[size_t(1 - local)].mode = INPUT_HISTORY_SIDE::kShown;
                    inputHistory->sides[size_t(local)].mode = INPUT_HISTORY_SIDE::kFrozen;
                } else {
                    for (int side = 0; side < 2; ++side) {
                        if (w.Player(side).controlByte != 1) inputHistory->sides[size_t(side)].mode = INPUT_HISTORY_SIDE::kShown;
                    }
                    // During playback the dummy may be under computer control, which the loop
                    // above skips, so its side is raised explicitly.
                    if (rec.state == DUMMY_RECORDER::kPlayback) inputHistory->sides[size_t(1 - local)].mode = INPUT_HISTORY_SIDE::kShown;
                }
            }
            if (!TrainingModePaused(w)) inputHistory->Update();
        }
        UpdateDummyPadPrompt();
    }
    // On a frame without panels the switches stay false and the function ends before the cockpit
    // is told, so the cockpit keeps its earlier panel state.
    panels = {};
    if (!drawPanels) return;
    const bool statusOn = set[TRAINING_SETTING::kDummyStatusDisplay] != 0;
    if (!mission) {
        // Standby shows the status panel even with the menu undecided or the status display
        // switched off. Otherwise an undecided menu hides it, a recording shows it regardless of
        // the setting, and playback or replay phase 1 needs the setting.
        if (TrainingKeys().recordKeyState == TRAINING_KEY_STATE::kStandby) {
            panels.status = true;
        } else if (!menuUndecided) {
            panels.status = rec.state == DUMMY_RECORDER::kRecording ||
                            (statusOn && (rec.state == DUMMY_RECORDER::kPlayback || TrainingRuntime(kReplayPhase) == 1));
        }
    }
    // `visible` is refreshed only while the battle is not halted, whereas damageOn is read from
    // the settings now. Switching the display off therefore takes effect at once, even during a
    // halt.
    panels.damage = damage && !hidden && damage->visible && !mission && damageOn;
    panels.missionDamage = damage && !hidden && damage->visible && mission;
    panels.frame = frameDisplay && !hidden && frameDisplay->visible && !mission && frameOn;
    // The panels' frames are cockpit parts.
    if (CBattleCockpit* cockpit = GetBattleCockpit())
        cockpit->SetTrainingInfoVisible(panels.damage, panels.status, panels.missionDamage, panels.frame);
}

void CBtlTrainingMode::DrawDisplays() const
{
    if (hidden) return;
    if (damage) {
        // The numbers stand right-aligned on their columns, centred on the panel's lines.
        CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
        // Without a font the base is 0, which an installed text drawer can still work with; with
        // neither a drawer nor a font no numbers are drawn.
        const int32_t base = font != nullptr ? 11 - font->GetScaledLineHeight() / 2 : 0;
        damage->Draw(CockpitShowsTrainingPanels(GetBattleCockpit()), [font, base](const CBtlTM_DamageDisp::Text& t) {
            if (g_textDrawer) g_textDrawer(t.x, base + t.lineY, t.text);
            else if (font != nullptr) font->DrawTextRightAligned(nullptr, t.x, base + t.lineY, t.text.c_str(), 0xFFFFFFFFu, kStatusLayer);
        });
    }
    if (inputHistory) inputHistory->Draw();
    if (frameDisplay) DrawFrameDisplay(frameDisplay->display);
    if (padPrompt) DrawDummyPadPrompt();
}

// The buffer is first sized to StateSize and then cut to the length the save reports. If that
// length is 0 the image ends up empty, and the load then leaves the display alone.
void SaveTrainingFrameDisplay()
{
    CBtlTrainingMode& t = g_training;
    t.frameDisplayImage.clear();
    if (!t.frameDisplay) return;
    t.frameDisplayImage.resize(t.frameDisplay->StateSize());
    t.frameDisplayImage.resize(SaveFrameDisplayState(*t.frameDisplay, t.frameDisplayImage));
}

void LoadTrainingFrameDisplay()
{
    CBtlTrainingMode& t = g_training;
    if (t.frameDisplay && !t.frameDisplayImage.empty()) LoadFrameDisplayState(*t.frameDisplay, t.frameDisplayImage);
}

// The prompt is recomputed from nothing on each call, so it vanishes as soon as the setting
// changes or the dummy's side has a pad. UpdateDisplays calls this only while the battle is not
// halted; during a halt the last prompt value stays.
void UpdateDummyPadPrompt()
{
    CBtlTrainingMode& t = g_training;
    t.padPrompt = 0;
    const CBattleWorld& w = Battle();
    if (w.status.battleMode == 5 || GetTrainingSetting()[TRAINING_SETTING::kDummyControl] != 4) return;
    const int dummy = 1 - (w.status.localSide & 1);
    // Repeated on each call, so the dummy stays player-controlled even if something else handed it
    // to the computer in between.
    if (CHARA_DATA* c = SideCurrentCharacter(dummy)) c->controlByte = 0;
    if (GetPlayerPad(dummy) >= 0) return;
    t.padPrompt = 1;
    for (int pad = 0; pad < 4; ++pad) {
        // A pad already serving either side is passed over, so the local player cannot take the
        // dummy by pressing a button.
        if (GetPlayerPad(0) == pad || GetPlayerPad(1) == pad) continue;
        CPadState state;
        state.ReadPad(pad, 0);
        const CPadInput* source = state.Source();
        if (source == nullptr || !source->IsPadConnected(pad)) continue;
        const uint32_t mask = source->GetMainButtonsMask();
        for (int j = 0; j < 32; ++j) {
            // Needs a main button newly pressed on this read. With pads 1 and 2 both free and
            // pressed on the same frame, pad 1 wins because it is tried first.
            if ((mask & (1u << j)) == 0 || (state.Button(j) & kPadButtonPressed) == 0) continue;
            AssignPlayerPad(dummy, pad, GetPadConnectionCheck().assignmentMode);
            t.padPrompt = 0;
            // Leaves both loops at once; going on would let a later pad pressed on the same frame
            // take the side over.
            return;
        }
    }
}

void DrawDummyPadPrompt()
{
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font == nullptr) return;
    const std::string text = StatusText(0, 48);  // the wait-for-a-pad line
    const int32_t width = int32_t(font->GetTextWidthAtScale(text.c_str(), 100));
    // The prompt stands on the dummy's side: at the left for local side 1, otherwise ending at x
    // 1248. A text 200 wide then starts at 1048, and its backing box runs from 1044 to 1252, 4
    // pixels beyond each end.
    const int32_t x = (Battle().status.localSide & 1) == 1 ? 32 : 1248 - width;
    DrawColorRectSolid(nullptr, x - 4, 596, width + 8, 32, 0x96000000u, 512, false);
    font->DrawText(nullptr, x, 600, text.c_str(), 0xFFFFFFFFu, 512);
}

void SetTrainingStatusTexts(TrainingTextSource source) { g_statusTexts = std::move(source); }

void DrawDummyStatus()
{
    const CBattleCockpit* cockpit = GetBattleCockpit();
    // Tests only that the cockpit is active, not its view mode, so this line is not bound by
    // CockpitShowsTrainingPanels.
    if (cockpit == nullptr || !cockpit->active) return;
    const DUMMY_STATUS_LINE line = BuildDummyStatusLine(StatusText);
    if (!line.shown) return;
    CBMFont* font = GetBMFont(GetBMFontCurrentSlot());
    if (font == nullptr) return;
    font->DrawText(nullptr, 485, kStatusY, line.left.c_str(), 0xFFFFFFFFu, kStatusLayer);
    if (!line.right.empty()) font->DrawTextRightAligned(nullptr, 805, kStatusY, line.right.c_str(), 0xFFFFFFFFu, kStatusLayer);
}

void TrainingHudStep(bool logic, bool draw, bool drawPanels)
{
    const CBattleWorld& w = Battle();
    const bool mission = w.status.battleMode == 5;
    if (!mission && !IsTrainingBattle(w)) return;
    // Read once, so the update and the status line below agree about the menu within one step.
    const bool undecided = IsTrainingMenuUndecided();
    if (logic) g_training.UpdateDisplays(drawPanels, undecided);
    if (!draw) return;
    g_training.DrawDisplays();
    if (!mission && !undecided) DrawDummyStatus();
}

void RequestDamagePanelClear()
{
    if (g_training.damage) g_training.damage->clearRequest = 1;
}

// The first request wins: a load asked for while a save (1) is pending is dropped, and so is a
// save while a load (2) is pending. The word must return to 0 before another request is accepted.
void RequestTrainingStateSave()
{
    BATTLE_PROCESS_STATE& g = Battle().g;
    if (g.TrainingSnapshotRequest != 0) return;
    g.TrainingSnapshotRequest = 1;
    g.TrainingSnapshotHold = 1;
}

void RequestTrainingStateLoad()
{
    BATTLE_PROCESS_STATE& g = Battle().g;
    if (g.TrainingSnapshotRequest != 0) return;
    g.TrainingSnapshotRequest = 2;
    g.TrainingSnapshotHold = 1;
}

// Also forgets that a state was saved, so HasTrainingSavedState answers false until a new save is
// served.
void ClearTrainingStateRequests()
{
    BATTLE_PROCESS_STATE& g = Battle().g;
    g.TrainingSnapshotRequest = g.TrainingSnapshotHold = g.TrainingSnapshotSaved = 0;
    g.TrainingSnapshotBusy = 0;
}

bool IsTrainingStateBusy() { return Battle().g.TrainingSnapshotBusy != 0; }
bool HasTrainingSavedState() { return Battle().g.TrainingSnapshotSaved != 0; }

void TrainingStateLoaded()
{
    const int local = Battle().status.localSide & 1;
    // Taken before DummyReset and written back after it, so the reset cannot change the trigger.
    // The recorder is tested after the reset, so a recording that the reset itself ended is not
    // restarted.
    const int32_t reaction = TrainingRuntime(kReactionTrigger);
    DummyReset(local, false);
    TrainingRuntime(kReactionTrigger) = reaction;
    if (GetDummyRecorder().state == DUMMY_RECORDER::kRecording) RestartDummyRecorder();
}

int TrainingSystemFrameStep(bool menuUndecided)
{
    CBattleWorld& w = Battle();
    int wantsMenu = 0;
    // Runs even while the menu is undecided, and ahead of the key checks, so a latch that clears
    // on this frame no longer blocks them.
    StepTrainingKeyLatch();
    if (!menuUndecided) {
        if (IsRecordPlayComboPressed()) wantsMenu = 1;
        RecordKeyStep();
        DummyReplayStep();
        CountDownRecoveryRequests();
        if (DummyRecorderReachedRecordLimit()) {
            w.g.PauseRequest = 1;
            // Refreshed right after the request is raised, so code later in this frame does not
            // work with halt flags from before it.
            RefreshBattleHaltFlags();
            wantsMenu = 1;
        }
    }
    // Comes after RecordKeyStep, so that step cannot overwrite the wait-for-release mark. Without
    // the latch, letting go of the play key after the menu opened could count as a request to
    // start a playback.
    if (wantsMenu) LatchTrainingKeys();
    return wantsMenu;
}
