/*
 * Creates the main window, handles its messages and moves the graphics device between display
 * modes. Mode 0 is the framed window, 1 is full screen and 2 is a window with a style of its own.
 * InitInstance must run first, since InitGraphics needs its window to build the device. Alt+Enter
 * in MainWndProc only queues a request; ApplyDisplayMode later stores it in the configuration
 * through StoreDisplayRequest, resets the device and then places the window. The configuration,
 * the window handle, the focus flag and the display change flag are the shared state.
 */
#include "code/main/mainwindow.h"

#include <cstring>

#include "code/main/appconfig.h"
#include "platform/devices/launchersettings.h"
#include "code/main/apprunstate.h"
#include "code/main/devicebridge.h"
#include "code/scene/frontend/frontend.h"
#include "code/sceneproc/system/debugview.h"
#include "code/talk/talk.h"
#include "host/events.h"
#include "host/msgbox.h"
#include "librariesandsdks/dxtools/formats/strformat.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "platform/devices/input.h"

namespace {

host::Window* g_window = nullptr;

// The configured screen size, replaced by the adapter's nearest display mode when asked.
void ScreenSize(bool nearestDisplayMode, int32_t* width, int32_t* height)
{
    CAppConfig& config = GetAppConfig();
    *width = config.GetScreenWidth();
    *height = config.GetScreenHeight();
    // Both sizes go in as the configured values and may come back replaced by the nearest mode.
    if (nearestDisplayMode) {
        GfxNearestDisplayMode(width, height);
    }
}

// ShowCursor moves a counter and returns its new value, and the cursor shows from 0 up. From -2
// the calls return -1 and 0, so the loop stops after two.
void ShowCursorUntilVisible()
{
    while (host::ShowCursor(true) < 0) {
    }
}

// The reverse count: from 1 the calls return 0 and then -1, where the loop stops.
void HideCursorUntilHidden()
{
    while (host::ShowCursor(false) >= 0) {
    }
}

// Width and height are those of the client area, and the frame is added here. If the adjusted
// rectangle runs from -8 to 808 for a width of 800, the window is made 816 wide.
void MoveWindowTo(host::Window* window, uint32_t style, int32_t left, int32_t top, int32_t width, int32_t height,
                  bool show)
{
    const host::Rect outer = host::AdjustWindowRect(host::Rect{0, 0, width, height}, style);
    host::SetWindowPos(window, left, top, outer.right - outer.left, outer.bottom - outer.top, show);
    host::MinMaxInfo limits;
    // Asking the window itself keeps the size limits in one place, the WM_GETMINMAXINFO case of
    // MainWndProc.
    host::SendMessage(window, host::WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&limits));
    host::SetWindowSizeLimits(window, limits.minTrackWidth, limits.minTrackHeight, limits.maxTrackWidth,
                              limits.maxTrackHeight);
}

}  // namespace

host::Window* GetMainWindowHandle()
{
    return g_window;
}

void SetMainWindowHandle(host::Window* window)
{
    g_window = window;
}

bool HasWindowFocus()
{
    return GetGameThread().focus.load() != 0;
}

int32_t GetClientWidth()
{
    return GetDebugViewSettings().clientWidth;
}

int32_t GetClientHeight()
{
    return GetDebugViewSettings().clientHeight;
}

// Windows uses the low four bits of a system command internally, so they are masked off before
// comparing. With SC_KEYMENU as 0xF100, a code of 0xF103 still counts as the key menu and gives
// false.
bool IsNonKeyMenuCommand(uintptr_t code)
{
    return (code & 0xFFF0u) != host::SC_KEYMENU;
}

int32_t InitInstance()
{
    host::Window* window = host::CreateMainWindow(kProductTitle, kCreationStyle, MainWndProc);
    if (window == nullptr) {
        return 0;
    }
    g_window = window;
    host::DisableTextInput(window);
    host::ShowWindow(window, true);
    return 1;
}

int32_t InitGraphics(host::Window* window)
{
    g_window = window;
    CAppConfig& config = GetAppConfig();
    const int32_t mode = config.GetFullScreen();
    GraphicsDeviceSettings settings;
    settings.window = host::GetNativeWindow(window);
    // Modes 0 and 2 both run on a windowed device; only mode 1 takes the screen.
    settings.windowed = mode != 1 ? 1 : 0;
    settings.unused = GetLauncherSettings().item1064 != 0 ? 0 : 1;
    ScreenSize(mode == 1, &settings.width, &settings.height);
    settings.colorBits = 32;
    settings.depthStencil = 1;
    settings.vsync = config.GetUseVSync() == 1 ? 1 : 0;
    settings.antialias = config.GetAntialias();

    if (mode == 1) {
        host::SetWindowStyle(window, kMode1Style);
        host::ShowCursor(false);
        host::SetWindowFullscreen(window, true);
    } else {
        host::SetWindowStyle(window, mode == 2 ? kMode2StartStyle : kMode0Style);
        host::ShowCursor(true);
        int32_t left = mode == 0 ? config.GetPosX() : 0;
        int32_t top = mode == 0 ? config.GetPosY() : 0;
        // A negative saved coordinate means centre the window. Mode 2 starts from 0, 0, so it
        // stays in the top left corner.
        if (left < 0 || top < 0) {
            const host::Rect centred = CenterOnDesktop(settings.width, settings.height);
            left = centred.left;
            top = centred.top;
        }
        MoveWindowTo(window, host::GetWindowStyle(window), left, top, settings.width, settings.height, true);
    }

    if (GfxInitGraphicsDevice(settings) == 0) {
        host::MessageBox(window, "Failed in the making of the Direct3D device", "Error", host::MB_OK);
        GfxShutdownDirect3D();
        return 0;
    }
    GfxClearColorTarget(0);
    return 1;
}

// A 1280x720 window on a 1920x1080 desktop gets left 320, top 180, right 1600 and bottom 900. If
// the desktop is smaller in either direction, left and top both keep the values Rect starts with.
host::Rect CenterOnDesktop(int32_t width, int32_t height)
{
    const host::Rect desktop = host::GetDesktopRect();
    host::Rect rect;
    if (desktop.right >= width && desktop.bottom >= height) {
        rect.left = static_cast<int32_t>(static_cast<float>(desktop.right) * 0.5f - static_cast<float>(width) * 0.5f);
        rect.top = static_cast<int32_t>(static_cast<float>(desktop.bottom) * 0.5f - static_cast<float>(height) * 0.5f);
    }
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

void SaveWindowPosition()
{
    CAppConfig& config = GetAppConfig();
    host::Rect rect;
    // In full screen the window's rectangle is not a position to return to, so the saved one is
    // left alone.
    if (config.GetFullScreen() == 1 || !host::GetWindowRect(g_window, &rect)) {
        return;
    }
    config.SetPosX(rect.left);
    config.SetPosY(rect.top);
}

void TakeKeyboardSnapshot()
{
    if (HasWindowFocus()) {
        plx::TakeKeyboardSnapshot();
        return;
    }
    plx::KeyboardDevice* keyboard = plx::GetInputDeviceManager().GetKeyboard();
    if (keyboard != nullptr) {
        uint8_t keys[256];
        // Without focus the keyboard is given a state with no key down, so a key held when focus
        // went does not stay pressed.
        std::memset(keys, 0, sizeof(keys));
        keyboard->SetKeyState(1, keys);
    }
}

DisplayModeRequest MakeAltEnterRequest()
{
    const CAppConfig& config = GetAppConfig();
    const int32_t current = config.GetFullScreen();
    DisplayModeRequest request;
    // Mode 1 goes to 0, while 0 and 2 both go to 1, so toggling twice from mode 2 ends in the
    // framed window. Other modes give -1, which StoreDisplayRequest turns into 0.
    request.fullScreen = current == 1 ? 0 : (current == 0 || current == 2 ? 1 : -1);
    request.resolutionType = config.GetResolutionType();
    request.vsync = config.GetUseVSync();
    request.antialias = config.GetAntialias();
    return request;
}

DisplayModeRequest MakeConfiguredRequest()
{
    const CAppConfig& config = GetAppConfig();
    return DisplayModeRequest{config.GetFullScreen(), config.GetResolutionType(), config.GetUseVSync(),
                              config.GetAntialias()};
}

intptr_t MainWndProc(host::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case host::WM_CREATE:
        LoadAndApplyDebugViewSettings();
        host::SetWindowText(window, StrFormat("%s", kProductTitle).c_str());
        return 0;
    case host::WM_DESTROY:
        SaveWindowPosition();
        host::PostQuitMessage(0);
        return 0;
    case host::WM_MOVE:
    case host::WM_USER + 1:
        return 0;
    case host::WM_SIZE:
        // The low word holds the width and the next one the height: 0x02D00500 gives 1280 by 720.
        GetDebugViewSettings().clientWidth = static_cast<int32_t>(lParam & 0xFFFF);
        GetDebugViewSettings().clientHeight = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
        return 0;
    case host::WM_SETFOCUS:
        GetGameThread().focus = 1;
        return 0;
    case host::WM_KILLFOCUS:
        GetGameThread().focus = 0;
        return 0;
    case host::WM_MOUSEACTIVATE:
        if ((lParam & 0xFFFF) == host::HTCLIENT) {
            // The click that activates the window is discarded, so it does not also arrive as a
            // button press. Clicks outside the client area get the default handling.
            return host::MA_ACTIVATEANDEAT;
        }
        return host::DefWindowProc(window, message, wParam, lParam);
    case host::WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<host::MinMaxInfo*>(lParam);
        if (info != nullptr) {
            const CAppConfig& config = GetAppConfig();
            info->minTrackWidth = config.GetScreenWidth();
            info->minTrackHeight = config.GetScreenHeight();
            info->maxTrackWidth = kMaxTrackWidth;
            info->maxTrackHeight = kMaxTrackHeight;
        }
        return 0;
    }
    case host::WM_SYSKEYDOWN:
        if (wParam == static_cast<uintptr_t>(host::VK_RETURN) && host::IsKeyHeld(host::VK_MENU)) {
            // The request is only queued, so the device is not reset from inside a message
            // handler.
            GetGameThread().SetPendingRequest(MakeAltEnterRequest());
        }
        return 0;
    case host::WM_SYSCOMMAND:
        // Key menu commands are dropped, so the keyboard cannot open the window menu.
        if (IsNonKeyMenuCommand(wParam)) {
            host::DefWindowProc(window, message, wParam, lParam);
        }
        return 0;
    case host::WM_MENUCHAR:
        // A high word of 1 is MNC_CLOSE, which closes the menu without the beep for an unmatched
        // key.
        return 0x10000;
    case host::WM_LBUTTONDOWN:
    case host::WM_LBUTTONUP:
        plx::NotifyMouseButton(plx::kMouseLeft, message == host::WM_LBUTTONDOWN);
        return 0;
    case host::WM_RBUTTONDOWN:
    case host::WM_RBUTTONUP:
        plx::NotifyMouseButton(plx::kMouseRight, message == host::WM_RBUTTONDOWN);
        return 0;
    case kMessageMovieEvent:
        EnterFrameLock();
        ProcessMovieEvents();
        LeaveFrameLock();
        return 0;
    case kMessageKeyboardSnapshot:
        TakeKeyboardSnapshot();
        return 0;
    default:
        return host::DefWindowProc(window, message, wParam, lParam);
    }
}

// Returns true if something changed and the device must be reset. The reset itself is left to
// ApplyDisplayMode.
bool StoreDisplayRequest(const DisplayModeRequest& asked)
{
    CAppConfig& config = GetAppConfig();
    const DisplayModeRequest current = MakeConfiguredRequest();
    // A mode outside 0..2 (Alt+Enter from an unknown configured mode asks for -1) becomes the
    // framed window, so the configuration always names a mode the window can take.
    DisplayModeRequest request = asked;
    if (request.fullScreen < 0 || request.fullScreen > 2) {
        request.fullScreen = 0;
    }
    if (request == current) {
        return false;
    }
    // This must come before SetFullScreen, because SaveWindowPosition checks the configured mode.
    // Going from 0 to 1, the later order would see mode 1 and lose the framed position.
    SaveWindowPosition();
    config.SetFullScreen(request.fullScreen);
    config.SetResolutionType(request.resolutionType);
    config.SetUseVSync(request.vsync);
    config.SetAntialias(request.antialias);

    if (request.vsync != current.vsync) {
        GfxSetVSyncSetting(request.vsync);
    }
    const bool modeChanged = request.fullScreen != current.fullScreen;
    if (modeChanged || request.resolutionType != current.resolutionType) {
        int32_t width = 0;
        int32_t height = 0;
        ScreenSize(request.fullScreen == 1 || request.fullScreen == 2, &width, &height);
        GfxSetBackBufferSize(width, height);
    }
    if (modeChanged) {
        GfxSetWindowedSetting(request.fullScreen != 1 ? 1 : 0);
        // The cursor stays hidden in mode 1; for the other modes PlaceMainWindow shows it again
        // after the reset.
        HideCursorUntilHidden();
        host::SetWindowStyle(g_window, request.fullScreen == 2 ? kMode2ChangeStyle : kMode1Style);
        host::SetWindowFullscreen(g_window, request.fullScreen == 1);
    }
    if (request.antialias != current.antialias) {
        GfxSetAntialiasLevel(request.antialias);
    }
    return true;
}

void PlaceMainWindow(int32_t left, int32_t top)
{
    const int32_t mode = GetAppConfig().GetFullScreen();
    const uint32_t style = mode == 2 ? kMode2ChangeStyle : kMode0Style;
    int32_t width = 0;
    int32_t height = 0;
    ScreenSize(mode == 2, &width, &height);
    if (left < 0 || top < 0) {
        const host::Rect centred = CenterOnDesktop(width, height);
        left = centred.left;
        top = centred.top;
    }
    // The window is restyled without the visible bit and moved unshown, so it appears only once it
    // is in its final place.
    host::SetWindowStyle(g_window, style & ~host::WS_VISIBLE);
    MoveWindowTo(g_window, style, left, top, width, height, false);
    host::ShowWindow(g_window, true);
    ShowCursorUntilVisible();
}

// Returns 1 when nothing is left to do and 0 when the device cannot be reset yet or the reset
// failed. A reset is due for a lost device, for a changed request, or for both; the request is
// looked at only while the change flag is raised.
int32_t ApplyDisplayMode(const DisplayModeRequest& request)
{
    bool resetDue = false;
    if (GfxDeviceExists() && GfxIsDeviceLost()) {
        if (!GfxIsDeviceResettable()) {
            return 0;
        }
        resetDue = true;
    }
    std::atomic<int32_t>& changing = DisplayChangeFlag();
    if (changing.load() != 0) {
        if (StoreDisplayRequest(request)) {
            resetDue = true;
        } else if (!resetDue) {
            changing = 0;
            return 1;
        }
    } else if (!resetDue) {
        return 1;
    }

    // Direct3D refuses to reset while resources tied to the old device are still held, so effects
    // let go before it and are restored after it.
    GfxEffectsOnLostDevice();
    if (GfxResetDevice() == 0) {
        return 0;
    }
    GfxEffectsOnResetDevice();
    GfxClearSpriteTextureCache();
    RestoreTalkSceneAfterReset();
    if (FrontEndNeedsRefresh()) {
        RefreshFrontEndText();
    }
    // Lowered only after a successful reset, so a failure above leaves the flag raised for the
    // next call.
    changing = 0;
    ReopenMovieAfterReset();

    switch (GetAppConfig().GetFullScreen()) {
    case 0:
        // Only a resolution type of -1 returns the framed window to its stored position; any other
        // type centres it. This also runs after recovering a lost device without a mode change.
        if (request.resolutionType == -1) {
            PlaceMainWindow(GetAppConfig().GetStoredPosX(), GetAppConfig().GetStoredPosY());
        } else {
            PlaceMainWindow(-1, -1);
        }
        break;
    case 2:
        PlaceMainWindow(-1, -1);
        break;
    default:
        break;
    }
    return 1;
}
