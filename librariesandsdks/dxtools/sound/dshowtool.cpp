/*
 * Plays one movie at a time through the host's player and copies its frames into a texture.
 * CDxDShowMovie wraps the host player and keeps the play state, frame size and frame buffer, while
 * the free functions act on a single global instance made by CreateMoviePlayer. A movie then goes
 * through OpenMovie and PlayMovieAndMark, after which IsMoviePlaying and CopyMovieFrame are
 * polled. The mixer and the attenuation are held outside the object, so they outlast it and apply
 * to the next movie opened.
 */
#include "librariesandsdks/dxtools/sound/dshowtool.h"

#include <cmath>
#include <cstring>

#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

std::unique_ptr<CDxDShowMovie> g_player;
// The wish to play, apart from the player's own state: PlayMovieAndMark sets it, and stopping,
// destroying or a poll that finds the movie ended clears it.
int32_t g_playing = 0;
host::AudioMixer* g_mixer = nullptr;
int32_t g_attenuation = 0;

}  // namespace

int32_t CDxDShowMovie::BuildGraph(const char* moviePath)
{
    // A null path returns before Close, so the current movie stays open; a path that fails to open
    // has already closed it.
    if (moviePath == nullptr) return kMoviePointer;
    Close();
    std::string error;
    player_ = host::MoviePlayer::Open(moviePath, g_mixer, &error);
    if (!player_) {
        LogDataError(__func__, __LINE__, "%s", error.c_str());
        return kMovieFail;
    }
    playState = kBuilt;
    width = player_->Width();
    height = player_->Height();
    frameFormat = kMovieFormatX8R8G8B8;
    // Four bytes a pixel without row padding: 640 x 360 gives a stride of 2560 and a buffer of
    // 921,600 bytes.
    stride = width * 4;
    bufferSize = stride * height;
    frameBuffer.assign(size_t(bufferSize), 0);
    player_->SetAttenuation(g_attenuation);
    mode = 1;
    path = moviePath;
    restartRequest = 0;
    return kMovieOk;
}

void CDxDShowMovie::Close()
{
    // Stop stores kStopped while a player exists, so it has to run before kNoGraph is set below.
    // Size, format and path keep their last values.
    Stop();
    player_.reset();
    frameBuffer.clear();
    frameSerial_ = 0;
    mode = 2;
    playState = kNoGraph;
    lastFrame = -1;
}

int CDxDShowMovie::Run()
{
    if (!player_) return 0;
    player_->Play();
    playState = kRunning;
    return 1;
}

int CDxDShowMovie::Stop()
{
    if (player_) {
        player_->Stop();
        playState = kStopped;
    }
    return 1;
}

int CDxDShowMovie::SeekTo(double seconds, int keepStopped)
{
    if (!player_) return 0;
    const bool wasStopped = !player_->IsRunning();
    const bool ok = player_->SeekTo(seconds);
    if (wasStopped && keepStopped != 0) playState = kStopped;
    return ok ? 1 : 0;
}

double CDxDShowMovie::GetPosition() const
{
    return player_ ? player_->Position() : 0.0;
}

double CDxDShowMovie::GetDuration() const
{
    return player_ ? player_->Duration() : 0.0;
}

int32_t CDxDShowMovie::GetFrameNumber() const
{
    if (!player_) return 0;
    // Without a usable frame time 60 frames a second are assumed, so 0.51 s is frame 30 (30.6 cut
    // down).
    const double frameTime = player_->FrameTime() > 0.0 ? player_->FrameTime() : 1.0 / 60.0;
    return int32_t(GetPosition() / frameTime);
}

int CDxDShowMovie::IsAtEnd() const
{
    // The comparison is exact: a position even slightly short of the duration is not the end.
    return (playState == kRunning || playState == kPaused) && GetPosition() == GetDuration() ? 1 : 0;
}

int32_t CDxDShowMovie::QueryState() const
{
    if (!player_) return kStopped;
    return player_->IsRunning() ? kRunning : kStopped;
}

int32_t CDxDShowMovie::RefreshState()
{
    // Without a player the stored state is left alone, whereas QueryState would report kStopped.
    if (player_) playState = QueryState();
    return playState;
}

int32_t CDxDShowMovie::CopyFrame(D3DTEX_ST* texture)
{
    if (texture == nullptr || frameFormat == 0 || !player_) return kMovieFail;
    const int32_t number = GetFrameNumber();
    if (number == lastFrame) return kMovieFail;
    // Recorded before the copy, so each new frame number gets one attempt.
    lastFrame = number;
    if (frameBuffer.empty() || !player_->CopyNewestFrame(&frameSerial_, frameBuffer)) return kMovieFalse;
    auto* target = static_cast<uint8_t*>(LockTexture(texture, 0));
    if (target == nullptr) return kMovieFail;
    const int32_t pitch = GetTexturePitch(texture);
    // A smaller texture crops the picture instead of scaling it. Rows are copied singly because
    // the texture's pitch may differ from the movie's stride.
    const int32_t rows = std::min(height, GetTextureHeight(texture));
    const size_t rowBytes = size_t(std::min(stride, GetTextureWidth(texture) * 4));
    // Upright, top row first: the frames arrive that way.
    for (int32_t y = 0; y < rows; ++y) {
        std::memcpy(target + size_t(y) * size_t(pitch), frameBuffer.data() + size_t(y) * size_t(stride), rowBytes);
    }
    UnlockTexture(texture);
    return kMovieOk;
}

void CDxDShowMovie::SetAttenuation(int32_t attenuation)
{
    if (player_) player_->SetAttenuation(attenuation);
}

void SetMovieAudioMixer(host::AudioMixer* mixer)
{
    g_mixer = mixer;
}

int CreateMoviePlayer(void*)
{
    DestroyMoviePlayer();
    g_player = std::make_unique<CDxDShowMovie>();
    return 1;
}

void DestroyMoviePlayer()
{
    if (g_player) g_player->Stop();
    g_playing = 0;
    g_player.reset();
}

CDxDShowMovie* GetMoviePlayer()
{
    return g_player.get();
}

int OpenMovie(const char* path)
{
    // Having no player object gives 1, the same as a successful open; 0 means that BuildGraph
    // failed.
    if (!g_player) return 1;
    return g_player->BuildGraph(path) == kMovieOk ? 1 : 0;
}

int PlayMovie()
{
    if (!g_player || g_player->playState == CDxDShowMovie::kNoGraph) return 0;
    // Less than a second from the end, play starts over: a 10 s movie stopped at 9.4 s begins at
    // 0, one stopped at 8.5 s goes on.
    if (std::fabs(g_player->GetPosition() - g_player->GetDuration()) < 1.0) g_player->SeekTo(0.0, 0);
    return g_player->Run();
}

void PlayMovieAndMark()
{
    PlayMovie();
    // Set even when PlayMovie fails; the next IsMoviePlaying finds nothing running and clears it.
    g_playing = 1;
}

void StopMovieAndClear()
{
    if (g_player) g_player->Stop();
    g_playing = 0;
}

void SetMovieVolume(int32_t attenuation)
{
    // Kept for BuildGraph, so a volume set before a movie is opened still applies.
    g_attenuation = attenuation;
    if (g_player) g_player->SetAttenuation(attenuation);
}

int32_t GetMovieWidth()
{
    return g_player ? g_player->width : 0;
}

int32_t GetMovieHeight()
{
    return g_player ? g_player->height : 0;
}

int32_t GetMovieFormat()
{
    return g_player ? g_player->frameFormat : 0;
}

float GetMoviePosition()
{
    return g_player ? float(g_player->GetPosition()) : 0.0f;
}

int CopyMovieFrame(D3DTEX_ST* texture)
{
    return g_player && g_player->CopyFrame(texture) == kMovieOk ? 1 : 0;
}

bool IsMoviePlaying()
{
    if (!g_player) {
        g_playing = 0;
        return false;
    }
    if (g_playing == 0) return false;
    const int32_t state = g_player->RefreshState();
    if (state == CDxDShowMovie::kRunning || state == CDxDShowMovie::kPaused) {
        g_playing = g_player->GetPosition() == g_player->GetDuration() ? 0 : 1;
    } else {
        g_playing = 0;
    }
    return g_playing != 0;
}

void RequestMovieRestart()
{
    if (g_player) g_player->restartRequest = 1;
}

int IsMovieRestartRequested()
{
    return g_player ? g_player->restartRequest : 0;
}

void RestartMovie(int32_t volume)
{
    if (!g_player || g_player->restartRequest == 0 || g_player->path.empty()) return;
    // Has to be read before OpenMovie, which closes the old player and its position with it.
    const double position = g_player->GetPosition();
    const std::string moviePath = g_player->path;
    OpenMovie(moviePath.c_str());
    g_player->SeekTo(position, 1);
    PlayMovieAndMark();
    SetMovieVolume(LinearToDirectSoundVolume(volume));
    // A successful open has cleared this already; here it also ends the request when the open
    // failed, so it is not repeated.
    g_player->restartRequest = 0;
    g_player->lastFrame = -1;
}

void PumpMovieEvents() {}
