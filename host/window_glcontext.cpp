/*
 * Hands one GL context from thread to thread through two atomics: the releasing thread stores its
 * window and context there before it unbinds them, and the acquiring thread binds the stored pair.
 */
#include "host/window_glcontext.h"

#include <SDL.h>

#include <atomic>

namespace host {
namespace {
std::atomic<SDL_Window*> g_window{nullptr};
std::atomic<SDL_GLContext> g_context{nullptr};
}  // namespace

void ReleaseGlContext()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (context == nullptr) {
        return;
    }
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    g_window = window;
    g_context = context;
    // A null context unbinds the current one, which frees it for another thread.
    SDL_GL_MakeCurrent(window, nullptr);
}

void AcquireGlContext()
{
    SDL_GLContext context = g_context.load();
    SDL_Window* window = g_window.load();
    if (context == nullptr || window == nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    if (SDL_GL_GetCurrentContext() != context) {
        SDL_GL_MakeCurrent(window, context);
    }
}

}  // namespace host
