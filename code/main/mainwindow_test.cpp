/*
 * Drives the main window directly: the fixture creates a real window, and the tests call its
 * window procedure with hand-made messages instead of pumping a queue. Display-mode changes take
 * the program's own path, in which a request is built from the configuration, stored as pending in
 * the game thread object, then applied, and the tests read the result back from the configuration
 * and the window style. Configuration, game thread, message queue and SDL modifier state are
 * shared by the whole process, so the fixture restores them around each test. Tests that need a
 * change to be carried out use the derived fixture, which adds a graphics device.
 */
#include "code/main/mainwindow.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <future>

#include "code/main/appconfig.h"
#include "code/main/devicebridge.h"
#include "code/main/gameframe.h"
#include "code/main/gamethread.h"
#include "host/events.h"
#include "host/timer.h"

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::ResetMessageQueue();
        // Defaults come back before InitInstance, so the window is created with them in place and
        // not with an earlier test's settings.
        GetAppConfig().ResetToDefaults();
        GetGameThread().Reset();
        DisplayChangeFlag() = 0;
        ASSERT_EQ(InitInstance(), 1);
        window_ = GetMainWindowHandle();
    }
    void TearDown() override
    {
        host::DestroyMainWindow(window_);
        // The stored handle is cleared because it would otherwise still name the window destroyed
        // above.
        SetMainWindowHandle(nullptr);
        GetGameThread().Reset();
        GetAppConfig().ResetToDefaults();
        host::ResetMessageQueue();
        // A test may leave Alt set in SDL's global modifier state; the next one would then see
        // Enter as Alt+Enter.
        SDL_SetModState(KMOD_NONE);
    }
    host::Window* window_ = nullptr;
};

TEST_F(MainWindow, AltEnterSwitchesBetweenWindowedAndExclusiveFullScreen)
{
    struct Case {
        int32_t current, requested;
    };
    // The 5 stands for a mode outside 0 to 2, which has to give -1 and not one of the real modes.
    const Case cases[] = {{0, 1}, {1, 0}, {2, 1}, {5, -1}};
    for (const Case& c : cases) {
        GetAppConfig().SetFullScreen(c.current);
        GetAppConfig().SetResolutionType(3);
        const DisplayModeRequest request = MakeAltEnterRequest();
        EXPECT_EQ(request.fullScreen, c.requested) << c.current;
        EXPECT_EQ(request.resolutionType, 3);
        EXPECT_EQ(request.vsync, GetAppConfig().GetUseVSync());
    }

    GetAppConfig().SetFullScreen(0);
    SDL_SetModState(KMOD_LALT);
    // Both calls send the same message with lParam 0; only SDL's modifier state differs, so that
    // is what decides whether Enter counts as Alt+Enter.
    MainWndProc(window_, host::WM_SYSKEYDOWN, host::VK_RETURN, 0);
    EXPECT_TRUE(GetGameThread().GetPendingRequest().IsPending());
    EXPECT_EQ(GetGameThread().GetPendingRequest().fullScreen, 1);

    // Without this the first request would still be pending and the check after the second key
    // press would fail.
    GetGameThread().ClearPendingRequest();
    SDL_SetModState(KMOD_NONE);
    MainWndProc(window_, host::WM_SYSKEYDOWN, host::VK_RETURN, 0);  // Enter without Alt
    EXPECT_FALSE(GetGameThread().GetPendingRequest().IsPending());
}

TEST_F(MainWindow, ProcedureAnswers)
{
    host::MinMaxInfo limits;
    EXPECT_EQ(MainWndProc(window_, host::WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&limits)), 0);
    EXPECT_EQ(limits.minTrackWidth, GetAppConfig().GetScreenWidth());
    EXPECT_EQ(limits.minTrackHeight, GetAppConfig().GetScreenHeight());
    EXPECT_EQ(limits.maxTrackWidth, 3890);
    EXPECT_EQ(limits.maxTrackHeight, 2210);
    // The high word of a WM_MENUCHAR answer is the action: 0x10000 holds 1 there, MNC_CLOSE, which
    // closes the menu.
    EXPECT_EQ(MainWndProc(window_, host::WM_MENUCHAR, 'x', 0), 0x10000);
    EXPECT_EQ(MainWndProc(window_, host::WM_MOUSEACTIVATE, 0, host::HTCLIENT), host::MA_ACTIVATEANDEAT);
    EXPECT_EQ(MainWndProc(window_, host::WM_SYSCOMMAND, host::SC_KEYMENU, 0), 0);
    // Windows uses the low four bits of a WM_SYSCOMMAND code itself, so they must be masked off
    // before comparing: 0xF105 & 0xFFF0 is 0xF100, SC_KEYMENU.
    EXPECT_FALSE(IsNonKeyMenuCommand(0xF100 | 0x5));
    EXPECT_TRUE(IsNonKeyMenuCommand(host::SC_CLOSE));

    // WM_SIZE packs the client size into lParam, width in the low word and height in the high
    // word.
    MainWndProc(window_, host::WM_SIZE, 0, (720 << 16) | 1280);
    EXPECT_EQ(GetClientWidth(), 1280);
    EXPECT_EQ(GetClientHeight(), 720);
    MainWndProc(window_, host::WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(HasWindowFocus());
    MainWndProc(window_, host::WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(HasWindowFocus());
    EXPECT_EQ(host::GetWindowText(window_), "ZARVENHOLD");
}

TEST_F(MainWindow, CentresOnTheDesktopOrFallsBackToTheCorner)
{
    const host::Rect desktop = host::GetDesktopRect();
    const host::Rect centred = CenterOnDesktop(200, 100);
    // On a desktop 1920 wide, a width of 200 gives 960 - 100 = 860 as the left edge.
    EXPECT_EQ(centred.left, static_cast<int32_t>(desktop.right * 0.5f - 100.0f));
    EXPECT_EQ(centred.top, static_cast<int32_t>(desktop.bottom * 0.5f - 50.0f));
    EXPECT_EQ(centred.right - centred.left, 200);
    // One pixel too wide is enough: both coordinates drop to 0, although the height of 100 alone
    // could still be centred.
    const host::Rect tooLarge = CenterOnDesktop(desktop.right + 1, 100);
    EXPECT_EQ(tooLarge.left, 0);
    EXPECT_EQ(tooLarge.top, 0);
}

// With the device made for the window, as start-up makes it.
class MainWindowWithDevice : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        ASSERT_EQ(GfxCreateDirect3D(), 1);
        ASSERT_EQ(InitGraphics(window_), 1);
    }
    void TearDown() override
    {
        // The device goes first, while the window it was made for still exists.
        GfxShutdownDirect3D();
        MainWindow::TearDown();
    }
};

TEST_F(MainWindow, WithoutADeviceAChangeStaysPending)
{
    DisplayModeRequest request = MakeConfiguredRequest();
    // Flipping vsync makes the request differ from the configuration, so there is a change to
    // apply.
    request.vsync = request.vsync == 1 ? 0 : 1;
    GetGameThread().SetPendingRequest(request);
    // An answer of 0 keeps the request, so it can be tried again later.
    EXPECT_EQ(ApplyPendingDisplayRequest(), 0);
    EXPECT_TRUE(GetGameThread().GetPendingRequest().IsPending());
    EXPECT_FALSE(IsDisplayChangeIdle());  // no drawing until it is applied
}

TEST_F(MainWindowWithDevice, StoredRequestsChangeTheConfigurationOnlyWhenTheyDiffer)
{
    const DisplayModeRequest same = MakeConfiguredRequest();
    EXPECT_FALSE(StoreDisplayRequest(same));

    // Nothing to change: the display-change flag is cleared and the request counts as applied.
    DisplayChangeFlag() = 1;
    EXPECT_EQ(ApplyDisplayMode(same), 1);
    EXPECT_EQ(DisplayChangeFlag().load(), 0);

    DisplayModeRequest vsyncOff = same;
    vsyncOff.vsync = same.vsync == 1 ? 0 : 1;
    DisplayChangeFlag() = 1;
    EXPECT_EQ(ApplyDisplayMode(vsyncOff), 1);
    EXPECT_EQ(GetAppConfig().GetUseVSync(), vsyncOff.vsync);
    EXPECT_EQ(GetAppConfig().GetFullScreen(), same.fullScreen);
    EXPECT_EQ(DisplayChangeFlag().load(), 0);
    EXPECT_TRUE(IsDisplayChangeIdle());
}

TEST_F(MainWindowWithDevice, AltEnterRoundTripResetsTheDeviceBothWays)
{
    GetAppConfig().SetFullScreen(0);
    GetGameThread().SetPendingRequest(MakeAltEnterRequest());
    ASSERT_EQ(ApplyPendingDisplayRequest(), 1);
    EXPECT_EQ(GetAppConfig().GetFullScreen(), 1);
    EXPECT_EQ(host::GetWindowStyle(window_), kMode1Style);

    // This request is built from the configuration the first change stored. Had mode 1 not been
    // stored, it would ask for mode 1 again instead of 0.
    GetGameThread().SetPendingRequest(MakeAltEnterRequest());
    ASSERT_EQ(ApplyPendingDisplayRequest(), 1);
    EXPECT_EQ(GetAppConfig().GetFullScreen(), 0);
    EXPECT_EQ(host::GetWindowStyle(window_), kMode0Style);  // placed again as a framed window
    EXPECT_TRUE(IsDisplayChangeIdle());
}

TEST_F(MainWindowWithDevice, AnUnknownModeRequestGivesTheFramedWindow)
{
    GetAppConfig().SetFullScreen(5);
    const DisplayModeRequest request = MakeAltEnterRequest();
    ASSERT_EQ(request.fullScreen, -1);
    // A mode of -1 still travels as a real request: the configured 5 becomes -1 here and is stored
    // as 0.
    GetGameThread().SetPendingRequest(request);
    EXPECT_EQ(ApplyPendingDisplayRequest(), 1);
    EXPECT_EQ(GetAppConfig().GetFullScreen(), 0);
}

TEST_F(MainWindowWithDevice, PendingRequestIsClearedOnceApplied)
{
    DisplayModeRequest request = MakeConfiguredRequest();
    // Gives a value different from the configured one in every case: 1 becomes 2, anything else
    // becomes 1.
    request.antialias = request.antialias == 1 ? 2 : 1;
    GetGameThread().SetPendingRequest(request);
    EXPECT_EQ(ApplyPendingDisplayRequest(), 1);
    EXPECT_FALSE(GetGameThread().GetPendingRequest().IsPending());
    EXPECT_EQ(GetAppConfig().GetAntialias(), request.antialias);
}

TEST_F(MainWindow, CaptionIsHandedOverOnce)
{
    GetGameThread().SetPendingCaption("ZARVENHOLD 60");
    // The copy moves the text to the window and empties the pending slot; ResetCaptionText then
    // fills that slot with the plain title again.
    CopyPendingCaption();
    EXPECT_EQ(host::GetWindowText(window_), "ZARVENHOLD 60");
    EXPECT_EQ(GetGameThread().PeekPendingCaption(), "");
    ResetCaptionText();
    EXPECT_EQ(GetGameThread().PeekPendingCaption(), "ZARVENHOLD");
}

TEST_F(MainWindow, JoiningAGameThreadThatWaitsForTheSnapshotDoesNotHang)
{
    // Nobody pumps messages: the game thread's first step, the synchronous keyboard-snapshot
    // message, cannot be answered. Stopping it must still end.
    ASSERT_TRUE(CGameThread::Initialize(&GameFrame));
    // Gives the new thread time to reach its wait for the snapshot answer before it is told to
    // stop.
    host::Sleep(30);
    // Joining on a second thread lets this one put a limit of ten seconds on the wait. The async
    // policy matters, since a deferred task would not start and wait_for would never report ready.
    auto joined = std::async(std::launch::async, [] { JoinGameThread(); });
    EXPECT_EQ(joined.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(GetGameThread().handle, nullptr);
    EXPECT_EQ(GetGameThread().ended.load(), 1);
}

}  // namespace
