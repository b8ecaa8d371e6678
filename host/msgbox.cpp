#include "host/msgbox.h"

#include <SDL.h>

#include <cstdio>

namespace host {

int32_t MessageBox(Window* owner, const char* text, const char* caption, uint32_t type)
{
    const char* body = text != nullptr ? text : "";
    const char* title = caption != nullptr ? caption : "";
    if (title[0] != '\0') {
        std::fprintf(stderr, "%s: %s\n", title, body);
    } else {
        std::fprintf(stderr, "%s\n", body);
    }
    std::fflush(stderr);
    if (HasDisplay()) {
        const Uint32 flags = (type & MB_ICONERROR) != 0 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        SDL_ShowSimpleMessageBox(flags, title, body, GetNativeWindow(owner));
    }
    return IDOK;
}

}  // namespace host
