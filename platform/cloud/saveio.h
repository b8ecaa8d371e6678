// Whole-file save I/O of the system save flow and the replay save flow: an existence test, a
// synchronous read and a synchronous write, each leaving its result in a status word the flows
// poll. A write replaces the file atomically, so a failed write leaves the old file whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Save I/O status: 0 done, 1 busy, 2 writing, 3 reading, 7 file not openable, 8 read or write
// failed. Existence status: 1 testing, 6 present, 7 missing.
enum SaveIoStatus : int32_t {
    kSaveIoDone = 0, kSaveIoBusy = 1, kSaveIoWriting = 2, kSaveIoReading = 3,
    kSaveIoNotOpenable = 7, kSaveIoFailed = 8,
};
enum SaveFileExistence : int32_t { kSaveFileTesting = 1, kSaveFilePresent = 6, kSaveFileMissing = 7 };

std::atomic<int32_t>& SaveIoStatusWord();
std::atomic<int32_t>& SaveFileExistenceWord();

// Sets the existence status for the file at a game path.
void CheckSaveFile(const char* path);
// Reads the whole file (at most `capacity` bytes; a longer file fails) into `out`.
void ReadSaveFile(const char* path, std::vector<uint8_t>& out, size_t capacity);
// Writes `size` bytes over the file at a game path, creating its folders. A write that does not
// complete ends with status 8 even with the ignore-errors switch set (the switch is cleared).
void WriteSaveFile(size_t size, const char* path, const uint8_t* buffer);
void SetSaveWriteErrorsIgnored(bool ignored);
[[nodiscard]] bool AreSaveWriteErrorsIgnored();
