// The movie player: one global player object over the host's movie layer, with the play states,
// positions, frame numbers and results the movie screens expect, the copy of the current frame
// into a texture, and the restart after a display reset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/movie_player.h"

struct D3DTEX_ST;
namespace host {
class AudioMixer;
}

constexpr int32_t kMovieOk = 0;
constexpr int32_t kMovieFalse = 1;
constexpr int32_t kMovieFail = int32_t(0x80004005u);
constexpr int32_t kMoviePointer = int32_t(0x80004003u);
constexpr int32_t kMovieFormatX8R8G8B8 = 22;

class CDxDShowMovie {
public:
    enum PlayState : int32_t { kNoGraph = 0, kBuilt = 1, kRunning = 2, kStopped = 3, kPaused = 4 };

    CDxDShowMovie() = default;
    virtual ~CDxDShowMovie() { Close(); }

    // Opens the movie: 0 on success, kMoviePointer for no path, kMovieFail when it cannot be played.
    int32_t BuildGraph(const char* path);
    void Close();
    int Stop();
    int SeekTo(double seconds, int keepStopped);
    [[nodiscard]] double GetPosition() const;
    [[nodiscard]] double GetDuration() const;
    [[nodiscard]] int32_t GetFrameNumber() const;
    [[nodiscard]] int IsAtEnd() const;
    // The play state, following the player: running 2, otherwise stopped 3 (a graph is built).
    int32_t RefreshState();
    [[nodiscard]] int32_t QueryState() const;
    // Copies the current frame into the texture once per movie frame: 0 copied, kMovieFalse when no
    // frame is there yet, kMovieFail for the same frame again or no texture.
    int32_t CopyFrame(D3DTEX_ST* texture);
    int Run();
    void SetAttenuation(int32_t attenuation);

    int32_t mode = 2;
    int32_t playState = kNoGraph;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameFormat = 0;
    int32_t bufferSize = 0;
    int32_t stride = 0;
    std::vector<uint8_t> frameBuffer;
    int32_t lastFrame = -1;
    int32_t restartRequest = 0;
    std::string path;

private:
    std::unique_ptr<host::MoviePlayer> player_;
    uint64_t frameSerial_ = 0;
};

// The mixer movies play their sound through (the sound device's); null plays them silent.
void SetMovieAudioMixer(host::AudioMixer* mixer);

int CreateMoviePlayer(void* window);
void DestroyMoviePlayer();
CDxDShowMovie* GetMoviePlayer();
int OpenMovie(const char* path);
int PlayMovie();
void PlayMovieAndMark();
void StopMovieAndClear();
void SetMovieVolume(int32_t attenuation);
int32_t GetMovieWidth();
int32_t GetMovieHeight();
int32_t GetMovieFormat();
float GetMoviePosition();
int CopyMovieFrame(D3DTEX_ST* texture);
// 1 while a movie is meant to play and has not reached its end.
bool IsMoviePlaying();
void RequestMovieRestart();
int IsMovieRestartRequested();
// After a display reset: reopens the movie at its position, starts it at the linear volume.
void RestartMovie(int32_t volume);
// Movie events are found by polling IsMoviePlaying; nothing arrives here.
void PumpMovieEvents();
