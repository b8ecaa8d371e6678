// The one main window of the program, over SDL2. Plain C++ callers work with an opaque
// host::Window; host code (the GL device, the input devices) reaches the SDL window through
// GetNativeWindow. Sizes, positions and styles follow the desktop-window model the window code
// was written for: an outer rectangle in desktop coordinates, a client area inside it, and style
// bits that decide the frame.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace host {

struct Window;

// The window procedure: every message of the window goes through it (see host/events.h).
using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Style bits. Only WS_CAPTION (a framed window with a title bar) and WS_VISIBLE change what SDL
// shows; the others are kept so the window code can test them.
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000u;
constexpr uint32_t WS_MAXIMIZE = 0x01000000u;
constexpr uint32_t WS_BORDER = 0x00800000u;
constexpr uint32_t WS_DLGFRAME = 0x00400000u;
constexpr uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;

// Creates the main window (hidden until shown, SDL_WINDOW_OPENGL, so the graphics device can
// attach its GL context) with the given caption and style, and sends it WM_CREATE. Default GL
// attributes (3.3 core, double buffer, depth 24, stencil 8) are set before the window is made; the
// device may set its own before it creates its context. The thread that calls this owns the window
// and must pump its messages (host/events.h). Null on failure, with SDL's reason on stderr.
Window* CreateMainWindow(const char* caption, uint32_t style, WindowProc proc);

// Destroys the SDL window. Accepts null and a window already destroyed.
void DestroyMainWindow(Window* window);

// The window made by CreateMainWindow and not yet destroyed, or null.
Window* GetMainWindow();

// The SDL window behind a host window, for host code only (GL context, input). Null for null.
SDL_Window* GetNativeWindow(Window* window);

void SetWindowText(Window* window, const char* text);
std::string GetWindowText(Window* window);

// Outer rectangle (frame included) in desktop coordinates.
bool GetWindowRect(Window* window, Rect* rect);
bool GetClientSize(Window* window, int32_t* width, int32_t* height);

uint32_t GetWindowStyle(Window* window);
void SetWindowStyle(Window* window, uint32_t style);

// Grows a client rectangle by the frame that the style adds (measured from the window manager;
// nothing for a style without a caption or when no frame is known).
Rect AdjustWindowRect(Rect client, uint32_t style);

// Moves and sizes the window by its outer rectangle; show = false hides it.
void SetWindowPos(Window* window, int32_t left, int32_t top, int32_t width, int32_t height, bool show);
void ShowWindow(Window* window, bool show);

// Brings the window to the front and gives it the focus.
void RaiseWindow(Window* window);

// Exclusive full-screen on the window's display (the desktop's resolution), or back to a window.
void SetWindowFullscreen(Window* window, bool fullscreen);

// No input-method composition for the window: keys arrive as keys.
void DisableTextInput(Window* window);

// Smallest and largest size the user can drag the client area to.
void SetWindowSizeLimits(Window* window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                         int32_t maxHeight);

// The desktop's rectangle (primary display), from (0, 0).
Rect GetDesktopRect();

// Cursor display counter: shown while it is 0 or more. Returns the new count.
int32_t ShowCursor(bool show);

// True when a real display is there to show windows and message boxes on (not the offscreen or
// dummy video driver, and a display server is named).
bool HasDisplay();

}  // namespace host
