/*
 * Reads the movie table, opens one row at a time on the shared movie player and shows its frames
 * as a 1280 x 720 rectangle. LoadAppMovieTable has to come first because it makes the manager;
 * SelectAppMovie then opens a movie, UpdateAppMovieVolume starts it, and UpdateAppMovieFrame and
 * DrawAppMovie serve each frame. The manager's prepared, playing and finished flags carry the
 * progress from one call to the next.
 */
#include "code/sceneproc/system/appmovie.h"

#include <cstdio>
#include <memory>
#include <string>

#include "code/sceneproc/sound/volumes.h"
#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/sound/dshowtool.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

std::unique_ptr<CAppMovieManager> g_manager;
std::vector<APP_MOVIE_ENTRY> g_table;
int32_t g_currentIndex = -1;

void ReleaseTextures()
{
    if (!g_manager) return;
    ReleaseTexture(g_manager->displayTexture);
    g_manager->displayTexture = nullptr;
}

// Needs a manager; each path that leads here has checked for one.
void ClearFlags()
{
    g_manager->prepared = g_manager->playing = g_manager->finished = 0;
}

bool Prepare(const APP_MOVIE_ENTRY& row)
{
    if (g_manager->prepared != 0) {
        StopAppMovie();
        ClearFlags();
    }
    CreateMoviePlayer(nullptr);
    const std::string path = std::string(row.file) + ".wmv";
    if (GetMoviePlayer()->BuildGraph(path.c_str()) != kMovieOk) {
        StopAppMovie();
        ClearFlags();
        return false;
    }
    // The frame goes straight into the drawn texture on the game thread; no staging copy.
    g_manager->displayTexture =
        CreateManagedTexture(GetMovieWidth(), GetMovieHeight(), D3DFORMAT(GetMovieFormat()));
    // Set once the graph is built, because UpdateAppMovieVolume starts whatever carries this flag.
    g_manager->prepared = 1;
    return true;
}

}  // namespace

bool IsStorefrontFixedResolution()
{
    return false;
}

void LoadAppMovieTable()
{
    if (!g_manager) g_manager = std::make_unique<CAppMovieManager>();
    g_table.clear();
    CIniFile ini;
    if (!ini.Load("./Movie/appmovie.txt")) return;
    const int rows = ini.GetInt("data", "datamax", 0);
    // A huge row count in the file reads at most the rows a table can hold.
    for (int i = 0; i < rows && i < kMaxAppMovieRows; ++i) {
        char section[16];
        // Row 7 reads section data_07; the row limit of 100 keeps the last number, 99, at two
        // digits.
        std::snprintf(section, sizeof(section), "data_%02d", i);
        APP_MOVIE_ENTRY entry;
        ini.GetString(section, "File", entry.file, int(sizeof(entry.file)));
        entry.volume = ini.GetInt(section, "Volume", 10000);
        g_table.push_back(entry);
    }
}

const std::vector<APP_MOVIE_ENTRY>& GetAppMovieTable()
{
    return g_table;
}

CAppMovieManager* GetAppMovieManager()
{
    return g_manager.get();
}

int32_t GetCurrentMovieIndex()
{
    return g_currentIndex;
}

void SetCurrentMovieIndex(int32_t index)
{
    g_currentIndex = index;
}

int SelectAppMovie(int32_t index)
{
    if (IsStorefrontFixedResolution() || !g_manager) return 0;
    if (index < 0 || size_t(index) >= g_table.size()) return 0;
    const bool ok = Prepare(g_table[size_t(index)]);
    g_currentIndex = index;
    return ok ? 1 : 0;
}

void UpdateAppMovieVolume()
{
    if (!g_manager) return;
    g_manager->layer = 0;
    if (g_currentIndex == -1 || size_t(g_currentIndex) >= g_table.size()) {
        g_manager->volume = 0;
    } else {
        g_manager->volume = IsSoundAllowedNow() ? g_table[size_t(g_currentIndex)].volume : -10000;
    }
    // Once playing is set, later calls refresh the manager's layer and volume but send no new
    // loudness to the player.
    if (g_manager->prepared == 0 || g_manager->playing != 0) return;
    int32_t v = GetBgmVolumeSetting();
    // A music setting of 80 with a row volume of 5000 gives 40; 10000 is the full factor and
    // leaves the setting as it is.
    if (g_manager->volume != 10000) v = int32_t(float(v) * float(g_manager->volume) / 10000.0f);
    SetMovieVolume(LinearToDirectSoundVolume(v));
    PlayMovieAndMark();
    g_manager->playing = 1;
    g_manager->finished = 0;
}

int UpdateAppMovieFrame()
{
    if (!g_manager || g_manager->playing == 0) return 0;
    if (IsMoviePlaying()) return CopyMovieFrame(g_manager->displayTexture);
    // The playing flag stays 1 after the end, so DrawAppMovie has to ask the player as well.
    g_manager->finished = 1;
    return 0;
}

void DrawAppMovie()
{
    if (!g_manager || g_manager->playing == 0 || !IsMoviePlaying()) return;
    SetDrawFilterMode(2);
    // The frames are upright: drawn whole, top row first.
    DrawTextureRect(GetDefaultDrawList(), g_manager->displayTexture, 0, 0, 1280, 720, 0, 0, GetMovieWidth(),
                    GetMovieHeight(), 0xFFFFFFFFu, 0, g_manager->layer, true);
    SetDrawFilterMode(1);
}

int IsAppMovieFinished()
{
    // Without a manager the answer is 1, so a screen that polls for the end does not wait for a
    // movie that cannot start.
    return g_manager ? g_manager->finished : 1;
}

void StopAppMovie()
{
    DestroyMoviePlayer();
    ReleaseTextures();
}

void CloseAppMovie()
{
    StopAppMovie();
    if (g_manager) ClearFlags();
    g_currentIndex = -1;
}

void FreeAppMovieManager()
{
    // Must run before the reset: the texture pointer lives in the manager, and ReleaseTextures
    // does nothing once that is gone.
    CloseAppMovie();
    g_manager.reset();
}

// Unlike CloseAppMovie, this keeps the current index.
void ResetAppMovieManager()
{
    StopAppMovie();
    if (g_manager) ClearFlags();
}
