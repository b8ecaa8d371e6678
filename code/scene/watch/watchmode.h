// The spectator overlay of room battles: a member who watches a room's match from a spectator
// place sees a key-guide bar, can show both fighters' inputs and can reserve the watched match's
// replay, which a notice window sliding in from the right confirms. The battle intro sets the
// overlay up for each battle; the battle's draw pass steps and draws it; the battle's release
// tears it down, handing the reservation to the after-battle screens first.
#pragma once

#include <cstdint>

#include "code/btlfunc/training/btlinputhistory.h"
#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/netwidgets/posmover.h"

// The replay reservation switch and its notice window.
class CWatchModeReplayReservation {
public:
    CWatchModeReplayReservation() = default;
    virtual ~CWatchModeReplayReservation() { ReleaseWindow(); }
    CWatchModeReplayReservation(const CWatchModeReplayReservation&) = delete;
    CWatchModeReplayReservation& operator=(const CWatchModeReplayReservation&) = delete;

    // Loaded and reserved cleared, mover, text and counters cleared, the window freed.
    void Reset();
    // Loads the notice window's two frames ("Window" animations of "network_matchwin%03d" 0 and 1).
    void LoadWindow();
    void ReleaseWindow();
    // Flips the switch and restarts the notice with the switch's new text.
    void Toggle(const char* onText, const char* offText);
    // The mover's frame: once arrived it waits 180 frames and starts back.
    void StepMover();
    // The notice window's x this frame: it slides in to 860 in 8 frames, stays 60, slides out.
    int32_t AdvanceNoticeX();

    static constexpr int32_t kNoticeFromX = 1712, kNoticeToX = 1280, kNoticeMoveFrames = 5;
    static constexpr int32_t kArrivedFrames = 180;
    static constexpr int32_t kSlideFrames = 8, kShownFrames = 60, kRestX = 860, kTravel = 420;

    uint8_t loaded = 0;
    uint8_t reserved = 0;
    CDestinationMover mover;
    const char* noticeText = nullptr;
    int32_t arrivalCounter = 0, slideCounter = 0, shownCounter = 0;
    CPaniData windowData;
    CPaniData_AnimeManager windows;
    CPaniData_Anime* window[2] = {};
};

class CWatchModeSubFunc {
public:
    CWatchModeSubFunc() { Reset(); }
    virtual ~CWatchModeSubFunc() = default;
    CWatchModeSubFunc(const CWatchModeSubFunc&) = delete;
    CWatchModeSubFunc& operator=(const CWatchModeSubFunc&) = delete;

    // At the start of a battle, while not set up: loads the notice window when replays can be
    // saved (the reservation takes its saved default then), marks the overlay set up and takes the
    // input display choice from the saved settings.
    void SetUp();
    // The window freed, the reservation and the overlay reset.
    void TearDown();
    // Not set up, input display on, mover back at 1280, the reservation reset. The guide keeps
    // its choice.
    void Reset();

    // The room's input display setting is 3.
    [[nodiscard]] static bool IsInputDisplaySetting3();
    [[nodiscard]] bool IsInputDisplayShown() const;
    // The guide and reservation toggles have something to do.
    [[nodiscard]] static bool AreTogglesAvailable();
    // Set up, in a room match, without a fighter side, at a spectator place of the room and with
    // the room's extra menu closed.
    [[nodiscard]] bool IsSpectating() const;
    [[nodiscard]] bool IsReserved() const { return reservation.reserved != 0; }
    // One battle frame while spectating; bit n of `pressed` is button n pressed this frame: 0 the
    // input display, 1 the guide, 4 the reservation.
    void Update(uint32_t pressed);
    // The guide bar and the reservation notice while spectating.
    void Draw();
    // The input display and guide choices go to the saved settings (a set byte means off).
    void StoreSettingBytes() const;
    void RestoreSettingBytes();

    uint8_t setUp = 0;
    uint8_t inputDisplay = 1;
    uint8_t guideShown = 1;
    CDestinationMover mover;
    CWatchModeReplayReservation reservation;
};
CWatchModeSubFunc& GetWatchModeSubFunc();

// Both fighters' inputs as the spectator sees them.
CBtlInputHistory& GetSpectatorInputHistory();
// Before a room battle starts for a spectator: the input display starts empty with each side
// bound to its fighter, the overlay is reset for the intro to set it up and the reservation of
// the last battle is forgotten.
void PrepareWatchModeForBattle();
// Each battle frame while spectating: the toggles of the pad.
void UpdateWatchModeOverlay();
// Each drawn battle frame while spectating: the guide bar and the reservation notice.
void DrawWatchModeNotice();
// The battle is released: a spectator's reservation goes to the after-battle screens, then the
// overlay is torn down.
void ReleaseWatchModeAfterBattle();
// Connects the overlay to the battle's frame and the room's input display reset.
void InstallWatchModeOverlay();
