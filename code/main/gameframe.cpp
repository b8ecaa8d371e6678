/*
 * Runs one pass of the game loop, with the letterbox, composition and key-guide arithmetic it
 * needs. GameFrame first decides whether this frame steps: a step countdown or an online wait
 * frame leaves out the system step and the scene step, while the network updates still run. The
 * shared FrameControl carries the result between the parts: the quit check, the scene step and the
 * run state can each clear keepRunning, which the frame returns. Its pacingMode selects composing
 * and presenting for the current frame and goes back to 0 at the end.
 */
#include "code/main/gameframe.h"

#include "code/btlfunc/world/btlframe.h"
#include "code/fbxex/fbxexrender.h"
#include "code/main/appconfig.h"
#include "code/main/apprunstate.h"
#include "code/main/devicebridge.h"
#include "code/main/framepace.h"
#include "code/main/gamethread.h"
#include "code/main/winmain.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/savedata.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/system/debugmenu.h"
#include "code/sceneproc/framework/frameoverlay.h"
#include "code/panimanager/panirenderpass.h"
#include "code/padinput/inputdevicekind.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/screenshot.h"
#include "librariesandsdks/gamelibrary/graphics.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "network/match/matchsession.h"
#include "network/rollback/netplay.h"
#include "network/room/roombattle.h"
#include "network/transport/netframe.h"

namespace {

// Goes up with each ComposeScreen call, even when drawing was not allowed; frames with a nonzero
// pacing mode do not count.
int32_t g_composedFrames = 0;

constexpr int64_t kKeyGuidePhaseMs = 4000;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

bool SceneShowsAllKeyGuides(int32_t sceneId)
{
    switch (sceneId) {
    case 3: case 5: case 22: case 44: case 45: case 46:
        return true;
    default:
        return false;
    }
}

void UpdateKeyGuidePhaseTimer()
{
    const int64_t frequency = KeyGuideStopwatchFrequency();
    const int64_t now = KeyGuideStopwatchNow();
    int64_t& last = KeyGuideLastChange();
    // With no usable frequency the raw tick difference stands in for milliseconds, which avoids a
    // division by zero. At 6000 ticks a second, 24006 ticks give 4001 ms and change the phase;
    // 24000 give exactly 4000 and do not.
    const int64_t elapsedMs = frequency > 0 ? (now - last) * 1000 / frequency : now - last;
    if (elapsedMs <= kKeyGuidePhaseMs) {
        return;
    }
    // Restarts from now and not from last plus 4 seconds, so a long stall causes one phase change
    // and not a burst of them.
    last = now;
    KeyGuidePhase() = NextKeyGuidePhase(KeyGuidePhase(), GetSystemSettingData().GetSecondKeyboardPlayer() != 0,
                                        GetSceneState().sceneId, GetKeyGuidePadType());
    UpdateKeyGuideIconStyle();
}

// One wait frame of an online match: true when this frame is a wait frame. Asked only in the
// battle scene while the network-battle flag is set: the spreader hands out the waits the rollback
// session recommended so that this side stops running ahead of its peer.
bool TakeWaitFrame()
{
    if (GetSceneState().sceneId != 1 || GetMatchStream().networkBattle == 0) {
        return false;
    }
    // Asked last because a yes uses up one of the waits; a frame turned away above leaves them for
    // the battle.
    return TakeRollbackWaitFrame();
}

void CountPlayTime()
{
    GetSaveDataPlayTime().StoreRunningTotal(GetPlayTimeStopwatchSeconds());
}

void RunSceneStep()
{
    FrameControl& frame = GetFrameControl();
    // This is still the flag of the previous frame: when set, that frame's picture is neither
    // rebound nor cleared to black.
    if (KeepScreenFlag() == 0) {
        SetScreenRenderTarget();
        if (GfxDeviceExists()) {
            GfxClearColorTarget(kOpaqueBlack);
        }
    }
    if (GetToolMode() == 0) {
        SampleHoldBeforeScene();
        UpdateNoticeDialog();
        // Cleared just before the scene runs, so the scene has to set it again in each frame that
        // should keep the picture.
        KeepScreenFlag() = 0;
        // The scene gets the flag after the quit check of the same frame. A result other than 1
        // ends the game loop.
        if (SceneProc(frame.keepRunning) != 1) {
            frame.keepRunning = 0;
        }
        SampleHoldAfterScene();
        IsMoviePlaying();  // brings the movie's state up to date
        // The samples on both sides of the scene step decide this, so a hold seen at either end
        // keeps the play time from being stored.
        if (WasHoldClearThroughout()) {
            CountPlayTime();
        }
    }
    if (KeepScreenFlag() == 0) {
        SetScreenRenderTarget();
    }
}

void DrawAndCompose(bool drawingAllowed)
{
    // Without permission to draw, only this block is skipped; composition below still runs and
    // counts the frame.
    if (drawingAllowed) {
        GfxDisableDepthTest();
        InstallCharaEffectDrawHooks();
        // Flushed before the screenshot and the capture, which read the target and would otherwise
        // miss what is still queued. The overlay is drawn after both.
        GfxFlushDefaultDrawList();
        SCREEN_TARGET_SET& targets = GetScreenTargetSet();
        if (IsScreenshotRequested()) {
            SaveScreenshot(targets.Current());
        }
        if (targets.created && targets.captureRequested) {
            targets.Capture();
        }
        if (CDrawList* overlay = GetFrameOverlayDrawList()) {
            DrawFrameOverlay(overlay, IsAppHold());
        }
    }
    int32_t width = 0;
    int32_t height = 0;
    GfxBackBufferSize(&width, &height);
    ScreenCompositionRequest request = BuildCompositionRequest(IsAppHold(), width, height,
                                                               GetAppConfig().GetAspectRatio(),
                                                               GetGameSettings().filterOption);
    request.brightness = GetAppConfig().GetBrightness();
    ComposeScreen(request);
    ++g_composedFrames;
    if (CDrawList* composition = GetCompositionDrawList()) {
        FlushDrawList(composition);
    }
    SetDrawFilterMode(1);
}

}  // namespace

int32_t NextKeyGuidePhase(int32_t phase, bool secondKeyboardPlayer, int32_t sceneId, int32_t padType)
{
    if (!secondKeyboardPlayer) {
        // A phase 2 left over from a time with the second keyboard player goes to 1 and so joins
        // the alternation.
        return phase == 1 ? 0 : 1;
    }
    // Checked before the pad type, so these scenes reach phase 2 even with pad type 0.
    if (SceneShowsAllKeyGuides(sceneId)) {
        return phase == 2 ? 0 : phase + 1;
    }
    if (padType == 0) {
        return phase == 1 ? 0 : 1;
    }
    return phase == 2 ? 0 : 2;
}

int32_t KeyGuideDeviceKind(uint32_t keyGuideMode, int32_t inputDeviceKind)
{
    if (keyGuideMode == 1 || keyGuideMode == 2) {
        return int32_t(keyGuideMode);
    }
    return inputDeviceKind;
}

int32_t LetterboxModeForAspectSetting(int32_t aspectRatio)
{
    switch (aspectRatio) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 7;
    default: return 3;  // 16:9, also for values without a mode of their own
    }
}

// Fits a 16:9 picture to a display of aspect d:c. The scale comes from that aspect and not from
// the back buffer's own shape: mode 2 on 1280x720 gives 4 * 9 / (3 * 16) = 0.75, so 540 lines with
// y at 90.
ScreenLayout ComputeScreenLayout(int32_t width, int32_t height, int32_t mode)
{
    ScreenLayout layout{0, 0, width, height, false};
    int32_t d = 16;
    int32_t c = 9;
    switch (mode) {
    case 1: return layout;
    case 2: d = 4; c = 3; break;
    case 4: d = 16; c = 10; break;
    case 5: d = 5; c = 4; break;
    case 6: d = 15; c = 9; break;
    case 7: d = 21; c = 9; break;
    case 0:
    case 8: GetDisplayAspect(&d, &c); break;
    // Mode 3 and unknown modes keep the 16:9 set above.
    default: break;
    }
    // An aspect that is not positive falls back to the whole back buffer, before anything divides
    // by it.
    if (d <= 0 || c <= 0) {
        return layout;
    }
    constexpr float kWide = 16.0f / 9.0f;
    if (static_cast<float>(d) / static_cast<float>(c) > kWide) {
        // A wider display keeps the height and narrows the picture: 21:9 on 2560 gives 144 / 189 *
        // 2560 = 1950.5, cut to 1950, with x at 305.
        layout.width = static_cast<int32_t>(static_cast<float>(c * 16) / static_cast<float>(d * 9) * static_cast<float>(width));
        layout.x = (width - layout.width) / 2;
        layout.bars = width - layout.width > 1 ? true : layout.width != width;
    } else {
        // An exact 16:9 also lands here, with a factor of 1. For 15:9 on 720 lines, 135 / 144
        // leaves 675; the odd 45 spare lines split into 22 above and 23 below.
        layout.height = static_cast<int32_t>(static_cast<float>(d * 9) / static_cast<float>(c * 16) * static_cast<float>(height));
        layout.y = (height - layout.height) / 2;
        layout.bars = height - layout.height > 1 ? true : layout.height != height;
    }
    return layout;
}

ScreenCompositionRequest BuildCompositionRequest(bool hold, int32_t backBufferWidth, int32_t backBufferHeight,
                                                 int32_t aspectRatio, int32_t filterOption)
{
    ScreenCompositionRequest request;
    // A held frame covers the back buffer one to one; aspect and filter settings have no say, and
    // the flags keep their defaults.
    if (hold) {
        request.srcWidth = backBufferWidth;
        request.srcHeight = backBufferHeight;
        request.dstWidth = backBufferWidth;
        request.dstHeight = backBufferHeight;
        return request;
    }
    const ScreenLayout layout = ComputeScreenLayout(backBufferWidth, backBufferHeight,
                                                    LetterboxModeForAspectSetting(aspectRatio));
    request.srcWidth = 1280;
    request.srcHeight = 720;
    request.dstX = layout.x;
    request.dstY = layout.y;
    request.dstWidth = layout.width;
    request.dstHeight = layout.height;
    request.scaled = (layout.width != 1280 || layout.height != 720 || filterOption == 1) ? 1 : 0;
    // Bars set this even when the picture grows: 1920x1200 at 16:10 becomes 1920x1080, larger than
    // the source, yet counts as shrink.
    request.shrink = (layout.width < 1280 || layout.height < 720 || layout.bars) ? 1 : 0;
    return request;
}

int32_t GetComposedFrameCount()
{
    return g_composedFrames;
}

int32_t UpdateSystemFrame()
{
    CheckPadConnection(true);

    CAppRunState* runState = GetAppRunState();
    if (runState != nullptr) {
        runState->moviePlaying = IsMoviePlaying() ? 1 : 0;
        if (runState->hold != 0) {
            // Only ever set here; the end of the hold does not clear it.
            GetSceneState().sceneFlag = 1;
        }
    }

    if (GetCardServiceState().emulationOff == 0) {
        UpdateCardServiceState();
    }
    SaveLayerCountdown& save = GetSaveLayerCountdown();
    // Above 300 the value drops to 299 without a further decrement, so 1000 and 300 both give 299.
    // It then runs down to 0 and stays there.
    if (save.countdown > 300) {
        save.countdown = 299;
    } else if (save.countdown > 0) {
        --save.countdown;
    }
    ++save.frames;

    if (IsQuitRequested()) {
        GetFrameControl().keepRunning = 0;
    }
    if (CheckScreenshotKey()) {
        RequestScreenshot();
    }
    CAppCredit::Update();
    return 1;
}

int32_t PaceAndPresent()
{
    FrameControl& frame = GetFrameControl();
    // Leaves before PaceFrame, so presentResult keeps the value of the last paced frame.
    if (frame.pacingMode == 2) {
        return 0;
    }
    frame.presentResult = PaceFrame(frame.framePeriod);
    // Presents only when the pacer answered 1; the sleep below follows in either case.
    if (frame.presentResult == 1 && GfxDeviceExists()) {
        GfxPresent();
    }
    SleepAfterFrame();
    return 0;
}

int32_t GameFrame()
{
    FrameControl& frame = GetFrameControl();
    RunStorefrontCallbacks();

    const CSystemSettingData& settings = GetSystemSettingData();
    SetInputDeviceKind(KeyGuideDeviceKind(settings.GetWord127(), InputDeviceKind().Get()));
    SetKeyGuideSecondValue(GetGameSettings().keyGuideSecond);
    UpdateKeyGuidePhaseTimer();

    const bool drawingAllowed = !(GfxDeviceExists() && GfxIsDeviceLost()) && IsDisplayChangeIdle();
    // Taken before the decrement, so a countdown of 1 still holds this frame and a countdown of 3
    // holds exactly three.
    const bool heldByCountdown = frame.stepCountdown > 0;
    if (heldByCountdown) {
        --frame.stepCountdown;
    }
    // Asked on held frames too, so a countdown and the online waits can run down in the same
    // frames instead of adding up.
    const bool waitFrame = TakeWaitFrame();
    if (IsMatchLayerRunning()) {
        LockMatchLayer();
        AdvanceNetplayClock();
        UnlockMatchLayer();
    }
    PerFrameNetworkUpdate();
    const bool stepping = !waitFrame && !heldByCountdown;
    if (stepping) {
        UpdateSystemFrame();
    }
    GfxResetDrawLists();
    ResetDebugTextList();
    // Not the same test as stepping: a frame held by the countdown still reads input, while a wait
    // frame leaves the last input in place.
    if (!waitFrame) {
        GetMainPadInput().Update();
        GetSecondaryPadInput().Update();
        UpdateKeyboardButtons();
    }
    // The network frame steps: the match session, the room, the network notice.
    UpdateMatchSession();
    UpdateRoom();
    UpdateNetworkNotice();
    // A stream item still missing at the head of the receive window is asked for again.
    if (MatchStream& stream = GetMatchStream(); stream.networkBattle != 0) stream.StepStreamResend();
    if (stepping) {
        RunSceneStep();
    }

    CAppRunState* runState = GetAppRunState();
    // Read after the scene step, so a quit request raised there already ends this frame's run.
    if (runState != nullptr && runState->quitRequest != 0) {
        frame.keepRunning = 0;
    }
    if (frame.pacingMode == 0) {
        DrawAndCompose(drawingAllowed);
    } else {
        // Throws away what the scene queued, since nothing will be composed from it.
        GfxResetDrawLists();
    }
    PaceAndPresent();
    // Reset only after pacing has read it. A mode lasts one frame, and whoever needs it longer
    // must set it again each time.
    frame.pacingMode = 0;

    GfxFreeFrameTempAllocs();
    GfxAgeSpriteTextureCache();
    GfxEndFrameEffectTags();
    TickModelRelease();
    ++frame.frameCounter;
    return frame.keepRunning;
}
