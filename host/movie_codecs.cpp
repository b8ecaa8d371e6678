/*
 * Opens the movie libraries at run time and fills a table of function pointers from them.
 * GetMovieCodecs triggers the load on its first call and hands out the one shared table, or the
 * reason for the failure.
 */
#include "host/movie_codecs.h"

#include <dlfcn.h>

#include <mutex>

namespace host {

namespace {

// The libraries of the versions the player was built against: the format library brings the codec
// and utility libraries it depends on, and a look-up through its handle searches those too.
std::string MovieLibraryName(const char* base, int major)
{
    return "lib" + std::string(base) + ".so." + std::to_string(major);
}

struct LoadedCodecs {
    MovieCodecs codecs;
    bool ok = false;
    std::string error;
};

LoadedCodecs LoadMovieCodecs()
{
    LoadedCodecs loaded;
    void* libraries[2] = {nullptr, nullptr};
    const std::string names[2] = {MovieLibraryName("avformat", LIBAVFORMAT_VERSION_MAJOR),
                                  MovieLibraryName("swscale", LIBSWSCALE_VERSION_MAJOR)};
    for (int i = 0; i < 2; ++i) {
        // RTLD_NOW resolves the library's symbols during the load, so an unresolved one is
        // reported here rather than in the middle of a movie.
        libraries[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (libraries[i] == nullptr) {
            const char* reason = dlerror();
            loaded.error = "the movie library " + names[i] + " does not load: " + (reason ? reason : "");
            return loaded;
        }
    }
    const auto find = [&](const char* name) -> void* {
        for (void* library : libraries) {
            if (void* symbol = dlsym(library, name)) return symbol;
        }
        loaded.error = "the movie libraries lack " + std::string(name);
        return nullptr;
    };
// Expanded once per listed function. The first name not found returns from LoadMovieCodecs with ok
// still false and the error naming it, so a partly filled table is not handed out.
#define ZV_MOVIE_CODEC_LOOKUP(name)                                                                \
    loaded.codecs.name = reinterpret_cast<decltype(&::name)>(find(#name));                         \
    if (loaded.codecs.name == nullptr) return loaded;
    ZV_MOVIE_CODEC_FUNCTIONS(ZV_MOVIE_CODEC_LOOKUP)
#undef ZV_MOVIE_CODEC_LOOKUP
    loaded.ok = true;
    return loaded;
}

}  // namespace

const MovieCodecs* GetMovieCodecs(std::string* error)
{
    // Initialised once, even when threads call together. A failure is kept as well: later calls
    // give the same error without another attempt.
    static const LoadedCodecs loaded = LoadMovieCodecs();
    if (!loaded.ok) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.codecs;
}

}  // namespace host
