// The one top-level window: its creation, sizing and styling for the configured display mode,
// its window procedure, and display-mode changes (Alt+Enter and the option screens) applied on the
// main thread between frames.
#pragma once

#include <cstdint>

#include "code/main/gamethread.h"
#include "host/window.h"

// Window styles of the display modes.
constexpr uint32_t kCreationStyle = 0x92C80000u;
constexpr uint32_t kMode1Style = 0x92000000u;
constexpr uint32_t kMode0Style = 0x12CA0000u;
constexpr uint32_t kMode2StartStyle = 0x11000000u;
constexpr uint32_t kMode2ChangeStyle = 0x10000000u;

constexpr uint32_t kMessageMovieEvent = 0x0400 + 2;     // WM_USER + 2
constexpr uint32_t kMessageKeyboardSnapshot = 0x8000 + 3;  // WM_APP + 3

constexpr int32_t kMaxTrackWidth = 3890;
constexpr int32_t kMaxTrackHeight = 2210;

// Registers the class and creates the window; 0 when it cannot be created.
int32_t InitInstance();
// Sizes and styles the window for the configured mode and creates the device; 1 or 0.
int32_t InitGraphics(host::Window* window);
intptr_t MainWndProc(host::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// 1 when the request was applied or there was nothing to do, 0 when the device cannot be reset yet.
int32_t ApplyDisplayMode(const DisplayModeRequest& request);
// Stores a changed request in the configuration and the device settings; whether a reset is due.
bool StoreDisplayRequest(const DisplayModeRequest& request);
void PlaceMainWindow(int32_t left, int32_t top);
host::Rect CenterOnDesktop(int32_t width, int32_t height);
void SaveWindowPosition();
void TakeKeyboardSnapshot();

// The request Alt+Enter makes from the configuration: mode 1 → 0, modes 0 and 2 → 1, any other
// mode → -1; resolution type, vsync and antialias as configured.
DisplayModeRequest MakeAltEnterRequest();
// The current configuration as a request (re-applied after a lost device).
DisplayModeRequest MakeConfiguredRequest();

host::Window* GetMainWindowHandle();
void SetMainWindowHandle(host::Window* window);
bool HasWindowFocus();
int32_t GetClientWidth();
int32_t GetClientHeight();
// Whether a WM_SYSCOMMAND code is other than SC_KEYMENU.
bool IsNonKeyMenuCommand(uintptr_t code);
