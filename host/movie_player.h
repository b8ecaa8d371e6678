// Movie playback: a decode thread reads a movie file (any container and codecs the FFmpeg libraries
// know) and keeps the newest due video frame as top-down 32-bit BGRA pixels; the sound track plays
// through a mixer buffer at the attenuation set. The game thread only starts, stops, seeks and
// copies the newest frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class AudioMixer;
struct MovieState;

class MoviePlayer {
public:
    static constexpr int kMaxDimension = 4096;

    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Opens the movie (a game path, found case-insensitively) stopped at 0. Null, with the reason,
    // for a file that does not open, has no video stream, a frame above 4096 x 4096 or no decoder.
    // Without a mixer the movie plays silent.
    static std::unique_ptr<MoviePlayer> Open(const std::string& path, AudioMixer* mixer, std::string* error);

    [[nodiscard]] int32_t Width() const;
    [[nodiscard]] int32_t Height() const;
    // Seconds; the last frame's end when the file does not say.
    [[nodiscard]] double Duration() const;
    // Seconds per frame (1/60 when the file gives no frame rate).
    [[nodiscard]] double FrameTime() const;
    [[nodiscard]] bool HasAudio() const;

    void Play();
    void Stop();
    [[nodiscard]] bool IsRunning() const;
    // Seconds played, at most the duration (which it reaches once the last frame was shown).
    [[nodiscard]] double Position() const;
    bool SeekTo(double seconds);
    void SetAttenuation(int32_t attenuation);

    // Copies the newest due frame (width x height x 4 bytes, top row first) when its serial
    // differs from *serial; false when there is no newer frame.
    bool CopyNewestFrame(uint64_t* serial, std::vector<uint8_t>& out);

private:
    MoviePlayer() = default;
    std::unique_ptr<MovieState> state_;
};

// Writes a movie of the given size and length: WMV2 video of changing colour fields and a WMA2
// tone in an ASF file. For the sample data and tests.
bool WriteSampleMovie(const std::string& hostPath, int32_t width, int32_t height, double seconds, std::string* error);

}  // namespace host
