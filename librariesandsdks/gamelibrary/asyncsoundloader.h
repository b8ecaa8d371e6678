// The asynchronous sound loader: plays one sound file that belongs to no sound-effect list.
#pragma once

#include <cstdint>
#include <vector>

#include "librariesandsdks/gamelibrary/soundeffectlist.h"

// The file a CAsyncSoundLoader reads: whether it is open (by a file handle or as a memory block),
// whether its read failed, and the read buffer once the read has delivered it.
struct AsyncSoundFile {
    int32_t handleOpen = 0;
    int32_t memoryOpen = 0;
    int32_t error = 0;
    std::vector<uint8_t> readBuffer;
    bool hasReadBuffer = false;
    uint32_t size = 0;

    [[nodiscard]] bool IsOpen() const { return handleOpen != 0 || memoryOpen != 0; }
    void Close() { *this = AsyncSoundFile{}; }
};

// Plays one sound file that belongs to no sound-effect list without stalling the frame: the file is
// read, a buffer is built from it and the sound is started at the voice volume. The owner polls it
// once per frame. There is no sound device to feed here, so building the buffer and playing it
// take effect at once; the states follow each other as they would with one.
class CAsyncSoundLoader {
public:
    enum State : int32_t {
        kIdle = 0,
        kReading = 1,   // start requested, waiting for the read
        kCreating = 2,  // read done, the buffer is being built
        kStart = 3,     // buffer built, waiting to be started
        kPlaying = 4,
        kEnded = 5,     // played to the end, nothing to play, or the read failed
        kReady = 6,     // file opened, read running
    };

    CAsyncSoundLoader() = default;
    CAsyncSoundLoader(const CAsyncSoundLoader&) = delete;
    CAsyncSoundLoader& operator=(const CAsyncSoundLoader&) = delete;

    // Stops a running read and load, frees the element's buffer and closes the file; state 0.
    // Nothing to stop when idle.
    void Cancel();
    // Cancel flag 0, state 0, file closed, element back to its defaults, target buffer forgotten.
    void Reset();
    // The per-frame step: a finished read has its buffer built; a built buffer is started.
    void Poll();
    // In state 3: the element gets the voice volume (0 while muted), single-instance play and no
    // category, it plays and the state becomes 4. Any other state: nothing.
    void StartPlayback();
    // True in states 1, 2, 3, 4 and 6.
    [[nodiscard]] bool IsActive() const;
    // True when the file is not open or its read buffer is there.
    [[nodiscard]] bool IsReadDone() const;

    // When set, the file is read into this buffer of the owner, which keeps the data.
    void SetTarget(std::vector<uint8_t>* target) { target_ = target; }
    [[nodiscard]] std::vector<uint8_t>* GetTarget() const { return target_; }

    int32_t state = kIdle;
    int32_t cancel = 0;
    AsyncSoundFile file;
    CSoundEffect_Element element;

private:
    void BuildBuffer();

    std::vector<uint8_t>* target_ = nullptr;
};

// The loader of the streamed sound request that the screens share.
CAsyncSoundLoader& GetSystemSoundLoader();
