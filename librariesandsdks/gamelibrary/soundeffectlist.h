// The sound-effect pieces game-data initialisation uses: one playable sound effect loaded from a
// file, the named sound-effect lists read from list files, and the asynchronous sound loader that
// a new run cancels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSoundEffect_Element {
public:
    // Reads the sound file whole through the file layer (".ogg" or ".wav" tried after the name
    // as given); false when none is found.
    bool LoadFile(const char* path);
    [[nodiscard]] bool IsLoaded() const { return !data_.empty(); }
    [[nodiscard]] const std::string& GetPath() const { return path_; }

private:
    std::string path_;
    std::vector<uint8_t> data_;
};

// Makes the list "normal_se" from "./se/normal_se_list.txt"; 1 also when the file is missing.
bool LoadNormalSeList();
// Loads the pending files of every element of the named list; the number loaded.
int32_t ReloadSeList(const char* name);

class CAsyncSoundLoader {
public:
    // Cancels a running read, joins the loader thread and frees everything; nothing when idle.
    static void Cancel();
    // Advances a running load (buffer creation once the read is done; playback when started).
    static void Poll();
};
