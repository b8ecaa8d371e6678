// The file layer: every data file is opened through CDxFile, which finds a relative path in the
// packed archives, under the four search roots, in the data archives and on disk, reads it whole
// on the calling thread or in part on a worker thread, and writes files. Around it: the search
// roots, existence tests, folder creation, path helpers, the file error hook and CStopwatch.
//
// Paths are relative byte strings (Shift-JIS in practice); "/" and "\" both separate, a leading
// "./" is dropped. Loose files are found case-insensitively; a path never leaves the data folder.
#pragma once

#include <condition_variable>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "host/file.h"
#include "librariesandsdks/dxtools/files/dataarchive.h"

constexpr size_t kMaxPath = 260;

// ---- Search roots -------------------------------------------------------------------------------

constexpr int kSearchRootCount = 4;
void SetSearchRoot(int i, const char* folder);
bool HasSearchRoot(int i);
std::string GetSearchRoot(int i);
// Root i followed by the path without a leading "./" (the root need not be set); for i above 3
// the path unchanged.
std::string MakeRootPath(int i, const char* path);
void EnableSearchRoots();
void DisableSearchRoots();
bool AreSearchRootsEnabled();
// The first set root path that exists on disk as a file (switch on), else the bare path.
std::string ResolveExistingPath(const char* path);

// ---- Existence and folders ----------------------------------------------------------------------

bool FileExists(const char* path);
bool DirectoryExists(const char* path);
// Create every level of a folder path ("\" separated); both return true.
bool CreateDirectoryPath(const char* path);
bool CreateDirectoryPathUnderRoot(const char* path);

// ---- Path helpers -------------------------------------------------------------------------------

// "." parts removed, ".." parts resolved (a leading ".." just removed), parts joined by "/";
// empty parts (doubled or leading separators) stay. A null path leaves `out` unchanged.
void NormalizePath(std::string& out, const char* path);
// Drive + folder + file name + ext (the old extension dropped).
void ReplaceExtension(std::string& path, const char* ext);
void ReplaceExtension2(std::string& path, const char* ext);
void GetFileNameAndExt(std::string& out, const char* path);
// Drive + folder with its trailing separator.
void GetDriveAndDir(std::string& out, const char* path);
int BackslashToSlash(char* buffer, int n);

// ---- Errors -------------------------------------------------------------------------------------

// Receives "file not found.  -> <path>" (kind 1, flag bit 0) and "file open error.  -> <path>"
// (kind 0, flag bit 1). Both start empty: nothing is reported unless a caller installs a hook.
using FileErrorHookFn = void (*)(const char* message);
extern std::atomic<FileErrorHookFn> FileErrorHook;
extern std::atomic<uint32_t> FileErrorFlags;
void ReportFileError(int kind, const char* path);

// ---- CDxFile ------------------------------------------------------------------------------------

constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

// A heap block the file layer allocated (std::malloc); freed with std::free.
struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};
using FileBytes = std::unique_ptr<uint8_t[], FreeBlock>;

class CDxFile {
public:
    enum Mode : int32_t { kRead = 0, kWrite = 1, kMemory = 2, kPacked = 4, kClosed = 5 };
    static constexpr uint32_t kDefaultChunkSize = 8u * 1024 * 1024;

    CDxFile() = default;
    ~CDxFile() { Close(); }
    CDxFile(const CDxFile&) = delete;
    CDxFile& operator=(const CDxFile&) = delete;

    bool OpenRead(const char* path);
    bool OpenWrite(const char* path);
    bool OpenWritePath(const char* path) { return OpenWrite(path); }
    bool OpenMemory(const void* data, uint32_t size);
    void Close();

    uint32_t GetSize();
    // What the source really holds from the start of the file: the size, except that for an
    // archived entry it is no more than its data file holds after the entry's offset (a corrupt
    // index can claim gigabytes that are not there). Whole-file buffers are sized by this.
    uint32_t GetReadableSize();
    uint32_t Seek(int32_t distance, int origin);

    // Starts a read of `count` bytes (0: the whole file) from the position. With a null buffer the
    // object allocates the size rounded up to 4096 bytes plus 8 and ends it with two NULs.
    bool ReadAsync(void* buffer, uint32_t capacity, uint32_t count);
    bool ReadChunk(uint32_t n);
    // The read ReadAsync starts, done whole on the calling thread before it returns. False also
    // when the transfer ended early (a read error, or the file or archive entry ran out before the
    // requested count): GetBytesDone tells how much arrived, HasTransferError that it stopped short.
    bool Read(void* buffer, uint32_t capacity, uint32_t count);
    // 2: no worker or it ended within the time; 1: it still runs.
    int Poll(uint32_t milliseconds);
    void RequestCancel();
    void WaitDone(bool cancel);

    bool WriteAsync(const void* buffer, uint32_t count);
    bool Write(const void* buffer, uint32_t count);
    bool WriteChunk();
    uint32_t WriteDirect(const void* buffer, uint32_t count);

    [[nodiscard]] int32_t GetMode() const { return mode_; }
    [[nodiscard]] uint32_t GetPosition() const { return position_; }
    [[nodiscard]] uint32_t GetBytesDone() const { return done_; }
    [[nodiscard]] uint32_t GetBytesRequested() const { return requested_; }
    [[nodiscard]] uint8_t* GetBuffer() const { return buffer_; }
    [[nodiscard]] bool IsArchived() const { return archived_; }
    [[nodiscard]] const ArchivedFileEntry& GetArchiveEntry() const { return entry_; }
    [[nodiscard]] bool HasTransferError() const { return transferError_; }
    void SetChunkSize(uint32_t bytes) { chunkSize_ = bytes ? bytes : 1; }
    void SetPause(uint32_t milliseconds) { pause_ = milliseconds; }
    // Marks the buffer as the caller's: Close will not free it.
    void SetCallerOwned(bool owned) { callerOwned_ = owned; }
    // Hands the object's whole-file buffer to the caller (null when it is the caller's already).
    FileBytes TakeBuffer();

private:
    bool OpenDisk(const std::string& path);
    bool OpenArchived(const ArchivedFileEntry& entry);
    bool OpenPacked(const uint8_t* data, uint32_t size);
    [[nodiscard]] bool IsMemoryMode() const { return mode_ == kMemory || mode_ == kPacked; }
    // Set up a transfer (the buffer, the count, the counters); false when none can start.
    bool PrepareRead(void* buffer, uint32_t capacity, uint32_t count);
    bool PrepareWrite(const void* buffer, uint32_t count);
    void StartWorker(bool writing);
    void JoinWorker();
    // The chunk loop of a transfer, on the calling thread; RunWorker is it on the worker.
    void RunTransfer(bool writing);
    void RunWorker(bool writing);
    bool ReadStep(uint32_t n);
    bool WriteStep(uint32_t n);

    host::File handle_;
    const uint8_t* memory_ = nullptr;
    int32_t mode_ = kClosed;
    std::atomic<uint32_t> done_{0};
    uint32_t requested_ = 0;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
    uint8_t* buffer_ = nullptr;
    uint32_t capacity_ = 0; // bytes the buffer holds for a read
    bool callerOwned_ = false;
    std::thread worker_;
    std::atomic<bool> workerRunning_{false};
    std::mutex workerLock_;
    std::condition_variable workerEnded_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> transferError_{false};
    uint32_t chunkSize_ = kDefaultChunkSize;
    uint32_t pause_ = 0;
    bool archived_ = false;
    ArchivedFileEntry entry_;
};

// A whole file read through the search order: its bytes, followed in memory by two NULs.
struct WholeFile {
    FileBytes data;
    uint32_t size = 0;
    [[nodiscard]] std::span<const uint8_t> bytes() const { return {data.get(), size}; }
    [[nodiscard]] const char* text() const { return reinterpret_cast<const char*>(data.get()); }
};
// Nullopt when the file is not found or does not read completely.
std::optional<WholeFile> ReadWholeFile(const char* path);

// ---- CStopwatch ---------------------------------------------------------------------------------

// The raw reading of the performance counter.
int64_t GetTimeTicks();

class CStopwatch {
public:
    CStopwatch();
    void Reset();
    // 0 reset, 1 resume, 2 pause, 3 step 0.1 s while paused (these return 0); 4 now, 5 since the
    // start, 6 since the last reading (in seconds); other commands -1.
    float Control(int command);

private:
    int32_t hasCounter_ = 1;
    int64_t frequency_ = 0;
    int64_t pauseStart_ = 0;
    int64_t last_ = 0;
    int64_t start_ = 0;
};
