// Application movies: the table "./Movie/appmovie.txt" and the one movie the screens play from it,
// full screen at the music volume setting, with its end noticed by polling.
#pragma once

#include <cstdint>
#include <vector>

struct D3DTEX_ST;

struct APP_MOVIE_ENTRY {
    char file[64] = {};
    int32_t volume = 10000;
};

struct CAppMovieManager {
    D3DTEX_ST* displayTexture = nullptr;
    int32_t layer = 0;
    int32_t volume = 10000;
    int32_t prepared = 0;
    int32_t playing = 0;
    int32_t finished = 0;
};

constexpr int32_t kMaxAppMovieRows = 100;

// Creates the manager when there is none and reads the table (at most 100 rows).
void LoadAppMovieTable();
[[nodiscard]] const std::vector<APP_MOVIE_ENTRY>& GetAppMovieTable();
[[nodiscard]] CAppMovieManager* GetAppMovieManager();
[[nodiscard]] int32_t GetCurrentMovieIndex();
void SetCurrentMovieIndex(int32_t index);

// Opens row i's movie; the current index becomes i even when that fails. 1 when it opened.
int SelectAppMovie(int32_t index);
// Starts the opened movie once, at the music setting x the row's factor.
void UpdateAppMovieVolume();
// Brings the display texture up to date, or marks the movie finished.
int UpdateAppMovieFrame();
// Queues the full-screen rectangle while the movie plays.
void DrawAppMovie();
[[nodiscard]] int IsAppMovieFinished();
void StopAppMovie();
void CloseAppMovie();
void FreeAppMovieManager();
void ResetAppMovieManager();
// The storefront's fixed-resolution flag: movies are skipped while it is set (not set here).
[[nodiscard]] bool IsStorefrontFixedResolution();
