// The synchronous file jobs that the save-data flows poll.
#pragma once

#include <cstdint>
#include <string>

// File jobs: one at a time, run on the calling thread; callers read the state words afterwards.
enum : int32_t {
    kFileJobDone = 0,
    kFileJobStarted = 1,
    kFileJobWriting = 2,
    kFileJobReading = 3,
    kFileJobCannotOpen = 7,
    kFileJobFailed = 8,
};
enum : int32_t { kFileIdle = 0, kFileChecking = 1, kFileExists = 6, kFileMissing = 7 };

struct FileJobState {
    int32_t jobState = 0;
    int32_t existence = 0;
    std::string path;
    void* buffer = nullptr;
    uint32_t size = 0;
    uint8_t ignoreShortWrite = 0;
};

int32_t LoadFileJob(const char* path, void* buffer, uint32_t size);
// A file that cannot be created ends in state 8, so the save flow sees the failure.
int32_t SaveFileJob(uint32_t size, const char* path, const void* buffer);
int32_t CheckFileJob(const char* path);
int32_t GetFileJobState();
int32_t GetFileExistenceState();
void SetFileJobState(int32_t state);
void ClearFileExistenceState();
void SetIgnoreShortWrite();
