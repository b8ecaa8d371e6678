// The sound-effect objects that game-data initialisation and the screens use: one playable sound effect
// loaded from a file, the named sound-effect lists read from list files with the play requests made
// on them, and the asynchronous sound loader that plays one long sound file without stalling the
// frame.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CSoundEffect_Element {
public:
    static constexpr int32_t kFullVolume = 10000;

    // Reads the sound file whole through the file layer (".ogg" or ".wav" tried after the name
    // as given); false when none is found.
    bool LoadFile(const char* path);
    // Builds the element's buffer from sound data held in memory; false (no buffer) for no data.
    bool LoadFromMemory(std::span<const uint8_t> data);
    [[nodiscard]] bool IsLoaded() const { return !data_.empty(); }
    [[nodiscard]] const std::string& GetPath() const { return path_; }

    // The linear volume (0..10,000) the element plays at; without a buffer nothing changes.
    void SetVolume(int32_t volume);
    // Starts the buffer; without a buffer nothing happens.
    void Play();
    // Releases the buffer and the file name and puts every field back to its default.
    void Reset();

    [[nodiscard]] int32_t GetCurrentVolume() const { return currentVolume_; }
    [[nodiscard]] int32_t GetPlayCount() const { return playCount_; }

    // 1: every play starts a new overlapping instance; other values restart the one buffer.
    int16_t type = 0;
    // Exclusive category within the list; -1 none.
    int16_t category = -1;

private:
    std::string path_;
    std::vector<uint8_t> data_;
    int32_t currentVolume_ = kFullVolume;
    int32_t playCount_ = 0;
};

// One named sound-effect list: element n is sound number n, null where that number is empty.
struct CSEff_ElementList {
    int32_t index = 0;
    std::string name;
    std::vector<std::unique_ptr<CSoundEffect_Element>> elements;
};

// One request of CSoundEffect_Manager::Play: the list's index and the element's number.
struct SE_PLAY_REQUEST {
    int32_t listIndex = 0;
    int32_t element = 0;
};

// What the one global sound-effect manager holds: its lists, the requests made on them, whether
// it plays at all, the mute flag and the linear volume (0..10,000) of each volume type (0 sound
// effects, 1 voices).
struct SoundEffectManagerState {
    static constexpr std::size_t kPlayQueueCapacity = 1024;

    bool enabled = true;
    int32_t mute = 0;
    int32_t volumes[8] = {};
    std::vector<std::unique_ptr<CSEff_ElementList>> lists;
    // Requests since the queue was last taken; it holds at most kPlayQueueCapacity, the oldest
    // request giving way.
    std::vector<SE_PLAY_REQUEST> playQueue;
};
SoundEffectManagerState& GetSoundEffectManagerState();
// A new empty list under that name, or null when a list of that name exists.
CSEff_ElementList* AddSeList(const char* name);
// The list of that name, or null.
CSEff_ElementList* FindSeList(const char* name);
// 0 while the manager is muted, else the volume of the type (0 for a type outside 0..7).
int32_t GetSeCategoryVolume(int32_t type);

// Makes the list "normal_se" from "./se/normal_se_list.txt"; 1 also when the file is missing.
bool LoadNormalSeList();
// Loads the pending files of every element of the named list; the number loaded.
int32_t ReloadSeList(const char* name);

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
