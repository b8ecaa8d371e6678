// The asynchronous sound loader: plays one sound file that belongs to no sound-effect list without
// stalling the frame. The file layer's worker reads the file, the loader's own thread builds the
// sound buffer from it, and the game thread starts it at the voice volume. The owner polls it once
// per frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

// Tries name + ".ogg", then name + ".wav"; 1 with the found path, 0 when neither exists.
int FindSoundFile(const char* name, std::string* path);

class CAsyncSoundLoader {
public:
    enum State : int32_t {
        kIdle = 0,
        kReading = 1,   // start requested, waiting for the read
        kCreating = 2,  // read done, the loader thread builds the buffer
        kStart = 3,     // buffer built, waiting for the game thread to start it
        kPlaying = 4,
        kEnded = 5,     // played to the end, nothing to play, or the read failed
        kReady = 6,     // file opened, read running
    };

    CAsyncSoundLoader() = default;
    ~CAsyncSoundLoader();
    CAsyncSoundLoader(const CAsyncSoundLoader&) = delete;
    CAsyncSoundLoader& operator=(const CAsyncSoundLoader&) = delete;

    // Cancels what runs, finds the file and starts reading it whole (into the target when one is
    // set, grown to the file's size); state 6. 0 (state 0) when it is missing or does not open.
    int Open(const char* path);
    // Finds and opens the file without reading it.
    int OpenOnly(const char* path);
    // State 0 becomes 5 (nothing to play); state 6 becomes 1 once the read has finished. 1 when
    // the state moved.
    int RequestStart();
    // The per-frame step: a finished read goes to the loader thread; a built buffer is started.
    void Poll();
    // Stops the read and the loader thread (waiting for it), frees the sound and closes the file;
    // state 0.
    void Cancel();
    // Cancel flag 0, state 0, file closed, element back to its defaults, target forgotten.
    void Reset();
    void CancelAndReset();

    // True in states 1, 2, 3, 4 and 6.
    [[nodiscard]] bool IsActive() const;
    // The file is not open or its read has finished.
    [[nodiscard]] bool IsReadDone();
    // The read stopped short (an error or a file that ended early).
    [[nodiscard]] bool HasReadError() const { return file.HasTransferError(); }

    void SetTarget(std::vector<uint8_t>* target) { target_ = target; }
    [[nodiscard]] std::vector<uint8_t>* GetTarget() const { return target_; }

    // Shared by the game thread and the loader thread.
    std::atomic<int32_t> state{kIdle};
    std::atomic<int32_t> cancel{0};
    CDxFile file;
    CSoundEffect_Element element;

private:
    void ThreadMain();
    void JoinThread();
    void SleepUntil(bool (*done)(const CAsyncSoundLoader&));

    std::vector<uint8_t>* target_ = nullptr;
    std::thread thread_;
};

// The loader of the streamed sound request that the screens share.
CAsyncSoundLoader& GetSystemSoundLoader();
