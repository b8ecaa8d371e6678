/*
 * Runs the main window on SDL behind Windows-style styles, rectangles and messages.
 * CreateMainWindow starts SDL video if needed, makes a hidden OpenGL window and publishes it in
 * g_mainWindow; DestroyMainWindow withdraws it there before freeing it. GetWindowRect and
 * SetWindowPos speak of the outer rectangle, frame included, while SDL works with the client area,
 * so both convert through FrameBorders.
 */
#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/events.h"
#include "host/window_impl.h"

namespace host {
namespace {

// Guards g_mainWindow and g_cursorCount. It covers the pointer only, not the life of the window
// behind it.
std::mutex g_windowMutex;
Window* g_mainWindow = nullptr;
int32_t g_cursorCount = 0;

struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

Borders FrameBorders(const Window* window)
{
    Borders b;
    // Without WS_CAPTION the window has no frame, so its outer and client rectangles are the same.
    if (window == nullptr || window->sdl == nullptr || (window->style & WS_CAPTION) == 0) {
        return b;
    }
    if (SDL_GetWindowBordersSize(window->sdl, &b.top, &b.left, &b.bottom, &b.right) != 0) {
        // SDL cannot always tell the borders; zeros then make the outer rectangle equal to the
        // client area.
        return Borders{};
    }
    return b;
}

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());
        return false;
    }
    CloseOnHangUp();
    return true;
}

}  // namespace

Window* CreateMainWindow(const char* caption, uint32_t style, WindowProc proc)
{
    if (!EnsureVideo()) {
        return nullptr;
    }
    // SDL reads these attributes when it makes the window and its context, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // The window starts hidden even when style has WS_VISIBLE; ShowWindow, SetWindowPos or
    // SetWindowStyle brings it up later. The 1 by 1 size below likewise only lasts until a real
    // one is set.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if ((style & WS_CAPTION) == 0) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    SDL_Window* sdl = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1, flags);
    if (sdl == nullptr) {
        std::fprintf(stderr, "the window could not be made: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* window = new Window;
    window->sdl = sdl;
    window->proc = proc;
    window->style = style;
    window->caption = caption != nullptr ? caption : "";
    window->owner = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> lock(g_windowMutex);
        g_mainWindow = window;
    }
    // WM_CREATE goes out after the window is published, so the procedure can already use
    // GetMainWindow, and outside the lock, because that call takes the same non-recursive mutex.
    if (proc != nullptr) {
        proc(window, WM_CREATE, 0, 0);
    }
    return window;
}

void DestroyMainWindow(Window* window)
{
    if (window == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_windowMutex);
        // The pointer is compared before it is followed, so a repeated destroy returns without
        // reading the freed window.
        if (g_mainWindow != window) {
            return;  // already destroyed
        }
        // From here on GetMainWindow returns null, and the rest of the teardown runs without the
        // lock.
        g_mainWindow = nullptr;
    }
    window->closed = true;
    CancelSentMessages();
    if (window->sdl != nullptr) {
        SDL_DestroyWindow(window->sdl);
    }
    delete window;
}

Window* GetMainWindow()
{
    std::lock_guard<std::mutex> lock(g_windowMutex);
    return g_mainWindow;
}

SDL_Window* GetNativeWindow(Window* window)
{
    return window != nullptr ? window->sdl : nullptr;
}

void SetWindowText(Window* window, const char* text)
{
    if (window == nullptr || text == nullptr) {
        return;
    }
    window->caption = text;
    SDL_SetWindowTitle(window->sdl, text);
}

std::string GetWindowText(Window* window)
{
    return window != nullptr ? window->caption : std::string();
}

bool GetWindowRect(Window* window, Rect* rect)
{
    if (window == nullptr || window->sdl == nullptr || rect == nullptr) {
        return false;
    }
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    const Borders b = FrameBorders(window);
    // With the client area at 100,100, sized 640 by 480, and borders of 30 at the top and 4
    // elsewhere, the result is left 96, top 70, right 744 and bottom 584.
    rect->left = x - b.left;
    rect->top = y - b.top;
    rect->right = x + w + b.right;
    rect->bottom = y + h + b.bottom;
    return true;
}

bool GetClientSize(Window* window, int32_t* width, int32_t* height)
{
    if (window == nullptr || window->sdl == nullptr) {
        return false;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return true;
}

uint32_t GetWindowStyle(Window* window)
{
    return window != nullptr ? window->style : 0;
}

void SetWindowStyle(Window* window, uint32_t style)
{
    if (window == nullptr || window->sdl == nullptr) {
        return;
    }
    window->style = style;
    SDL_SetWindowBordered(window->sdl, (style & WS_CAPTION) != 0 ? SDL_TRUE : SDL_FALSE);
    // Setting the bit shows the window, but clearing it here does not hide it; hiding goes through
    // ShowWindow.
    if ((style & WS_VISIBLE) != 0) {
        SDL_ShowWindow(window->sdl);
    }
}

Rect AdjustWindowRect(Rect client, uint32_t style)
{
    // Frame sizes are known only for a real window, so the main window's are used. Without one, or
    // when SDL cannot tell them, the client rectangle comes back unchanged.
    Window* window = GetMainWindow();
    if (window == nullptr || (style & WS_CAPTION) == 0) {
        return client;
    }
    Borders b;
    if (SDL_GetWindowBordersSize(window->sdl, &b.top, &b.left, &b.bottom, &b.right) != 0) {
        return client;
    }
    return Rect{client.left - b.left, client.top - b.top, client.right + b.right, client.bottom + b.bottom};
}

void SetWindowPos(Window* window, int32_t left, int32_t top, int32_t width, int32_t height, bool show)
{
    if (window == nullptr || window->sdl == nullptr) {
        return;
    }
    const Borders b = FrameBorders(window);
    // The reverse of GetWindowRect: an outer width of 648 with side borders of 4 gives a client
    // width of 640. The floor of 1 covers outer sizes smaller than the frame, since SDL refuses a
    // size of zero or less.
    const int clientWidth = std::max(1, width - b.left - b.right);
    const int clientHeight = std::max(1, height - b.top - b.bottom);
    SDL_SetWindowSize(window->sdl, clientWidth, clientHeight);
    // SDL places the client area, so its corner lies inside the requested one by the width of the
    // frame.
    SDL_SetWindowPosition(window->sdl, left + b.left, top + b.top);
    ShowWindow(window, show);
}

void ShowWindow(Window* window, bool show)
{
    if (window == nullptr || window->sdl == nullptr) {
        return;
    }
    // The style bit changes along with the SDL window, so that GetWindowStyle reports what was
    // last asked for.
    if (show) {
        window->style |= WS_VISIBLE;
        SDL_ShowWindow(window->sdl);
    } else {
        window->style &= ~WS_VISIBLE;
        SDL_HideWindow(window->sdl);
    }
}

void RaiseWindow(Window* window)
{
    if (window == nullptr || window->sdl == nullptr) {
        return;
    }
    // Raising alone does not bring back a minimised window, so it is restored first. This also
    // takes a maximised window back to its normal size.
    SDL_RestoreWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
}

void SetWindowFullscreen(Window* window, bool fullscreen)
{
    if (window == nullptr || window->sdl == nullptr) {
        return;
    }
    if (fullscreen) {
        // The window covers its display before full screen is asked for: full screen is the window
        // manager's to grant, and on an X server without one the request changes nothing, so the
        // window keeps this size. Once full screen, SDL no longer resizes the window itself.
        SDL_Rect bounds{};
        // SDL_GetWindowDisplayIndex gives a negative number on failure, which max turns into
        // display 0.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window->sdl)), &bounds) == 0 && bounds.w > 0 &&
            bounds.h > 0) {
            // The border comes off first, so that the client area set next covers the display
            // exactly.
            SDL_SetWindowBordered(window->sdl, SDL_FALSE);
            SDL_SetWindowPosition(window->sdl, bounds.x, bounds.y);
            SDL_SetWindowSize(window->sdl, bounds.w, bounds.h);
        }
    }
    // The desktop form of full screen keeps the display's current mode. Leaving it does not bring
    // the border back; SetWindowStyle can do that.
    SDL_SetWindowFullscreen(window->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void DisableTextInput(Window* window)
{
    // SDL 2 turns text input on by itself on desktop systems when video starts. The switch is not
    // tied to one window, so the argument serves only as a null check.
    if (window != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_StopTextInput();
    }
}

void SetWindowSizeLimits(Window* window, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight)
{
    if (window == nullptr || window->sdl == nullptr) {
        return;
    }
    // Each limit needs both its numbers above zero, as SDL refuses others. A pair left at zero
    // keeps the limit set before.
    if (minWidth > 0 && minHeight > 0) {
        SDL_SetWindowMinimumSize(window->sdl, minWidth, minHeight);
    }
    if (maxWidth > 0 && maxHeight > 0) {
        SDL_SetWindowMaximumSize(window->sdl, maxWidth, maxHeight);
    }
}

// Measures display 0, whichever display the window is on. It starts video itself, so it also works
// before a window exists; on failure the rectangle is empty.
Rect GetDesktopRect()
{
    if (!EnsureVideo()) {
        return Rect{};
    }
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return Rect{};
    }
    return Rect{0, 0, mode.w, mode.h};
}

int32_t ShowCursor(bool show)
{
    std::lock_guard<std::mutex> lock(g_windowMutex);
    // Calls nest as on Windows: two hides take the count from 0 to -2, and two shows are needed
    // before the cursor is back. The count also moves while video is not running.
    g_cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return g_cursorCount;
}

// The running driver comes before the hint and the environment, as it is the one SDL really chose.
// The offscreen and dummy drivers show nothing, so they mean no display even when DISPLAY is set;
// otherwise an X or Wayland display named in the environment decides.
bool HasDisplay()
{
    const char* driver = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        driver = SDL_GetCurrentVideoDriver();
    }
    if (driver == nullptr) {
        driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    }
    if (driver == nullptr) {
        driver = std::getenv("SDL_VIDEODRIVER");
    }
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return false;
    }
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace host
