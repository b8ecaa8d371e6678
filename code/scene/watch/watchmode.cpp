/*
 * Runs the overlay of a spectator in an online room battle: switches for the input display and the
 * guide, and a reservation for saving the replay, announced by a sliding notice.
 * PrepareWatchModeForBattle clears the state for a non-fighter, SetUp must then run before
 * anything reacts, and WatchModeStep reads the pad, updates and draws. ReleaseWatchModeAfterBattle
 * passes the reservation to the network menu and tears the overlay down. The shared state is
 * g_watch and the spectator's input history, and InstallWatchModeOverlay hooks the steps into the
 * battle.
 */
#include "code/scene/watch/watchmode.h"

#include <algorithm>

#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/padinput/padstate.h"
#include "code/savedata/replaysavedata.h"
#include "code/savedata/savedata.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/roombattle/roomextramenustep.h"
#include "code/scene_sub/netwidgets/netmatchwindow.h"
#include "code/scene_sub/onlinemenutexts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/scene/roombattle/vsroomstart.h"
#include "code/sceneproc/battle/battleonline.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "network/match/matchrecords.h"
#include "network/match/netmatchwords.h"
#include "network/room/roombattle.h"
#include "network/room/roomutility.h"

namespace {

constexpr const char* kNoticeWindowPat = "grpdat/Network/new/network00.pat";
constexpr int32_t kOverlayLayer = 1106;
constexpr int32_t kGuideY = 600;
constexpr int32_t kNoticeTextY = 512;
// The room rule (numbered from 1) that governs the input display (values 0-3; 3 shows the inputs).
constexpr int32_t kInputDisplayRule = 13;
constexpr int32_t kInputDisplayShown = 3;
// The pad's buttons: input display, guide, reservation.
constexpr int32_t kInputDisplayButton = 0, kGuideButton = 1, kReservationButton = 4;
constexpr int32_t kSoundOn = 156, kSoundOff = 143;

CWatchModeSubFunc g_watch;
CBtlInputHistory g_spectatorInputs;

// Flips a switch with the menus' sound for its old position.
void Flip(uint8_t& value)
{
    CSoundEffect_Manager::Play("normal_se", value != 0 ? kSoundOff : kSoundOn);
    value = value != 0 ? 0 : 1;
}

// The guide text of the moment: with replays to save, guide A for the input display setting 3 and
// guide C otherwise; without, guide B for setting 3 and none otherwise.
const char* GuideText()
{
    const OnlineMenuTextTable& texts = GetOnlineMenuTexts();
    const bool setting3 = CWatchModeSubFunc::IsInputDisplaySetting3();
    if (IsReplaySaveAvailable()) return (setting3 ? texts.watchGuideA : texts.watchGuideC).c_str();
    // Null tells Draw to leave the bar out.
    return setting3 ? texts.watchGuideB.c_str() : nullptr;
}

}  // namespace

// ---- the reservation ----------------------------------------------------------------------------

void CWatchModeReplayReservation::Reset()
{
    // With loaded at 0 the next SetUp loads the window again.
    loaded = 0;
    reserved = 0;
    mover.Clear();
    noticeText = nullptr;
    arrivalCounter = slideCounter = shownCounter = 0;
    ReleaseWindow();
}

void CWatchModeReplayReservation::LoadWindow()
{
    // Releasing first keeps a second load from adding its frames to the old ones.
    ReleaseWindow();
    windowData.Load(kNoticeWindowPat);
    for (int32_t i = 0; i < 2; ++i) window[i] = AddMatchWindowFrame(windows, &windowData, i);
}

void CWatchModeReplayReservation::ReleaseWindow()
{
    // The windows go before the data, because their frames were created with its address. The
    // frame pointers are cleared last so that none outlives its window.
    windows.Finalize();
    windowData.Free();
    window[0] = window[1] = nullptr;
}

void CWatchModeReplayReservation::Toggle(const char* onText, const char* offText)
{
    // Flipped first, because the text below is chosen by the new value. The counters restart too,
    // so a press during a notice slides the new one in from the beginning.
    Flip(reserved);
    mover.Start(kNoticeFromX, kNoticeToX, kNoticeMoveFrames);
    arrivalCounter = slideCounter = shownCounter = 0;
    noticeText = reserved != 0 ? onText : offText;
}

void CWatchModeReplayReservation::StepMover()
{
    // The counter rises only while the mover rests at its end, and the equality test starts the
    // return once per toggle.
    if (mover.state == CDestinationMover::State::kAtEnd && ++arrivalCounter == kArrivedFrames) mover.StartReturn();
    mover.Update();
}

// Gives the notice's x and moves its clock on by one, so it must be called once per drawn frame.
// The distance out shrinks to 0 over kSlideFrames calls, stays 0 for kShownFrames, then grows
// again until the min holds it at kSlideFrames. That maps to kRestX at 0 and kRestX + kTravel at
// the far end; multiplying before dividing keeps the integer steps fine.
int32_t CWatchModeReplayReservation::AdvanceNoticeX()
{
    if (slideCounter < kSlideFrames) ++slideCounter;
    else ++shownCounter;
    const int32_t out = shownCounter <= kShownFrames ? kSlideFrames - slideCounter
                                                     : std::min(shownCounter - kShownFrames, kSlideFrames);
    return out * kTravel / kSlideFrames + kRestX;
}

// ---- the overlay --------------------------------------------------------------------------------

void CWatchModeSubFunc::SetUp()
{
    // Runs once until a reset clears loaded, so a repeated SetUp keeps the viewer's reservation
    // and window.
    if (IsReplaySaveAvailable() && reservation.loaded == 0) {
        // The saved default switches the reservation on; otherwise it keeps what a reset left.
        if (GetGameSettings().watchReservationDefault != 0) reservation.reserved = 1;
        reservation.loaded = 1;
        reservation.LoadWindow();
    }
    setUp = 1;
    RestoreSettingBytes();
}

void CWatchModeSubFunc::TearDown()
{
    // The reservation's reset frees its window, so the whole reset is the tear-down.
    Reset();
}

void CWatchModeSubFunc::Reset()
{
    // IsSpectating is false from here until SetUp runs again.
    setUp = 0;
    // Holds only until SetUp replaces it with the saved switch.
    inputDisplay = 1;
    mover.Reset(1280);
    reservation.Reset();
}

bool CWatchModeSubFunc::IsInputDisplaySetting3()
{
    return CurrentRoomRule(kInputDisplayRule) == kInputDisplayShown;
}

bool CWatchModeSubFunc::IsInputDisplayShown() const
{
    return IsInputDisplaySetting3() && inputDisplay != 0;
}

bool CWatchModeSubFunc::AreTogglesAvailable()
{
    // The same condition under which GuideText has a text, so the guide's switch works only when
    // there is something to show.
    return IsInputDisplaySetting3() || IsReplaySaveAvailable();
}

bool CWatchModeSubFunc::IsSpectating() const
{
    // A negative side means the local player doesn't fight. While the room's extra menu is open
    // the result is false, so the overlay neither takes presses nor draws.
    return setUp != 0 && OnlineMatchKind() == 2 && LocalOnlineSide() < 0 && IsWatchingAsSpectator(GetNetworkRoom()) &&
           !IsRoomExtraMenuOpen();
}

void CWatchModeSubFunc::StoreSettingBytes() const
{
    CSaveDataNetwork& saved = GetSaveDataNetwork();
    saved.SetSwitch4(inputDisplay != 0);
    saved.SetSwitch3(guideShown != 0);
}

void CWatchModeSubFunc::RestoreSettingBytes()
{
    inputDisplay = uint8_t(GetSaveDataNetwork().GetSwitch4());
}

CWatchModeSubFunc& GetWatchModeSubFunc() { return g_watch; }

CBtlInputHistory& GetSpectatorInputHistory() { return g_spectatorInputs; }

// ---- the battle's calls -------------------------------------------------------------------------

void PrepareWatchModeForBattle()
{
    if (OnlineMatchKind() != 2 || !IsRoomBattle()) return;
    if (IsWatchingAsSpectator(GetNetworkRoom())) {
        CBtlInputHistory& inputs = GetSpectatorInputHistory();
        // Comes before the loop, which then binds each side to its fighter and gives it the
        // training mode's icon sheet.
        inputs.Init(nullptr);
        for (int32_t side = 0; side < 2; ++side) {
            INPUT_HISTORY_SIDE& s = inputs.sides[size_t(side)];
            s.player = GetActivePlayerOfSide(side);
            s.mode = INPUT_HISTORY_SIDE::kShown;
            s.sheet = TrainingMode().iconSheet;
        }
    }
    // A negative position is a member who isn't one of the two fighters. The reset also clears
    // setUp, so SetUp has to come after this call.
    if (RoomFighterPosition(LocalRoomMember()) < 0) {
        g_watch.reservation.Reset();
        g_watch.Reset();
        // Keeps a reservation made in an earlier battle from counting for this one.
        GetNetworkMenuState().spectatorSave = 0;
    }
}

void CWatchModeSubFunc::Update(uint32_t pressed)
{
    if (!IsSpectating()) return;
    // Bit n stands for button n: 0x11 means the input display button 0 and the reservation button
    // 4.
    const auto isPressed = [pressed](int32_t button) { return (pressed >> button & 1u) != 0; };
    if (IsInputDisplaySetting3() && isPressed(kInputDisplayButton)) {
        Flip(inputDisplay);
        // Saved at once, so the next SetUp restores the viewer's choice.
        StoreSettingBytes();
    }
    if (AreTogglesAvailable() && isPressed(kGuideButton)) {
        Flip(guideShown);
        StoreSettingBytes();
    }
    if (!IsReplaySaveAvailable() || reservation.loaded == 0 || !IsSpectating()) return;
    if (isPressed(kReservationButton)) {
        const OnlineMenuTextTable& texts = GetOnlineMenuTexts();
        reservation.Toggle(texts.watchReservedOn.c_str(), texts.watchReservedOff.c_str());
    }
    // Stepped on updates without a press too, since the mover has to travel, rest and return by
    // itself.
    reservation.StepMover();
}

void CWatchModeSubFunc::Draw()
{
    if (!IsSpectating()) return;
    if (guideShown != 0) {
        if (const char* guide = GuideText()) DrawKeyGuideBar(640, kGuideY, 2, guide, 0xFFFFFFFFu, kOverlayLayer, 0);
    }
    if (!IsReplaySaveAvailable() || reservation.loaded == 0) return;
    // The slide counts draws, not updates, and goes on even without a text; Toggle sets its
    // counters back to 0 for each new notice.
    const int32_t x = reservation.AdvanceNoticeX();
    if (reservation.noticeText != nullptr) {
        if (CBMFont* font = GetBMFont(GetBMFontCurrentSlot())) {
            font->DrawText(GetWindowSink(), x + 24, kNoticeTextY, reservation.noticeText, 0xFFFFFFFFu, kOverlayLayer);
        }
        PlaceMatchWindowFrame(reservation.window[1], reservation.window[0], x, kOverlayLayer);
    }
    reservation.windows.Update();
    reservation.windows.Render();
}

void UpdateWatchModeOverlay()
{
    if (!g_watch.IsSpectating()) return;
    CPadState pad;
    pad.ReadPlayer(GetBtlStatus().localSide, 0);
    uint32_t pressed = 0;
    for (int32_t button = 0; button < 32; ++button) {
        // Packs newly pressed buttons into one word, button 4 as 0x10, which is the form Update
        // expects.
        if ((pad.Button(button) & kPadButtonPressed) != 0) pressed |= 1u << button;
    }
    g_watch.Update(pressed);
}

void DrawWatchModeNotice() { g_watch.Draw(); }

void ReleaseWatchModeAfterBattle()
{
    // Only the first release after a watched battle hands the reservation over.
    if (OnlineMatchKind() != 2 || LocalOnlineSide() >= 0 || g_watch.setUp == 0) return;
    // Read before the tear-down, which sets the reservation back to 0.
    GetNetworkMenuState().spectatorSave = g_watch.IsReserved() ? 1 : 0;
    g_watch.TearDown();
}

namespace {

// The spectator's input display in the battle's frame: sampled with the logic, drawn while the
// room shows inputs and the spectator wants them.
void SpectatorInputStep(bool logic, bool draw)
{
    if (OnlineMatchKind() != 2 || !IsWatchingAsSpectator(GetNetworkRoom())) return;
    CBtlInputHistory& inputs = GetSpectatorInputHistory();
    // Sampled even while the display is hidden, so switching it on shows inputs already collected.
    if (logic) inputs.Update();
    if (draw && g_watch.IsInputDisplayShown()) inputs.Draw();
}

void WatchModeStep()
{
    if (!IsPlayerMatch() || LocalOnlineSide() >= 0) return;
    // Updated before drawing, so a press shows its effect in the same frame.
    UpdateWatchModeOverlay();
    DrawWatchModeNotice();
}

}  // namespace

void InstallWatchModeOverlay()
{
    SetBattleSpectatorStep(&SpectatorInputStep);
    SetBattleWatchModeStep(&WatchModeStep);
    // The history is fetched when the hook is called, so the lambda captures nothing.
    GetRoomScreenHooks().clearInputDisplay = [] { GetSpectatorInputHistory().Clear(); };
}
