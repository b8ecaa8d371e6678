// Files on the host: game paths resolved under the data folder, case-insensitively, with "\" and
// "/" both separators. The data came from a case-insensitive file system, so "System/Foo.CSV"
// finds "system/foo.csv". A game path never leaves the data folder: absolute paths and ".." parts
// that climb above it are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The folder every game path is relative to; "." (the working directory) unless set. Set it
// before any file is opened (tests point it at a temporary folder).
void SetDataFolder(std::string folder);
std::string GetDataFolder();

// The parts of a game path with "." parts dropped and ".." parts resolved; nullopt when the path
// is absolute (leading separator or drive letter) or climbs above the data folder.
std::optional<std::vector<std::string>> SplitDataPath(std::string_view path);

enum class PathKind { Missing, File, Directory };

// What a game path names on disk (case-insensitive). A refused path is Missing.
PathKind GetPathKind(std::string_view path);

// The host path of an existing file or folder named by a game path (case-insensitive).
std::optional<std::string> ResolveExistingPath(std::string_view path);

// Creates one folder whose parent exists; false when it exists already or cannot be made.
bool CreateOneDirectory(std::string_view path);

// The host path for creating or replacing the last part of a game path: the folders above it
// resolved case-insensitively, the last part too when it exists under another letter case.
// Nullopt when the path is refused or a folder above it is missing.
std::optional<std::string> ResolvePathForCreate(std::string_view path);

// True when the game path names a symbolic link (the link itself, whatever it points to).
bool IsSymbolicLink(std::string_view path);

// How ReplaceFile ended.
enum class ReplaceResult {
    Replaced,      // the file holds the new bytes (it was made when missing)
    ReplacedLink,  // a symbolic link stood there: it is now a regular file, its target untouched
    NotAFile,      // a folder or another non-file is there: nothing changed
    ReadOnly,      // the file is read-only: nothing changed
    Failed,        // the new file could not be written or renamed: nothing changed
};
// Replaces the file at a game path by `bytes` in one step: a new file beside it is written,
// flushed and renamed over it, so the path holds either the old text or the new one, never a
// part. Keeps the old file's permission bits. A writable regular file that already holds exactly
// these bytes is left as it is (Replaced): the program writes its configuration and every save
// block back at exit, mostly unchanged, and each flush to the disk costs the shut-down time.
ReplaceResult ReplaceFile(std::string_view path, std::string_view bytes);

// True when the regular file at the host path `hostPath` holds exactly `bytes` (a link or a folder
// never does).
bool HostFileHoldsBytes(const std::string& hostPath, std::string_view bytes);

// Renames a file (or a link) to a game path that does not exist yet; false when that name is
// taken or the rename fails.
bool RenameToNewPath(std::string_view from, std::string_view to);

// An open file. Move-only; closes on destruction.
class File {
public:
    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file for reading (case-insensitive lookup).
    bool OpenRead(std::string_view path);
    // Creates or truncates a file for writing; its folder must exist. An existing file is found
    // case-insensitively and keeps its name.
    bool Create(std::string_view path);
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Size in bytes, -1 on failure.
    [[nodiscard]] int64_t Size() const;
    // Reads up to n bytes at an absolute offset: the count read (0 at the end), -1 on error.
    int64_t ReadAt(uint64_t offset, void* buffer, size_t n) const;
    // Writes at the file pointer: the count written, -1 on error.
    int64_t Write(const void* buffer, size_t n);
    // Moves the file pointer (origin 0 start, 1 current, 2 end): the new position, -1 on error.
    int64_t Seek(int64_t distance, int origin);

private:
    int fd_ = -1;
};

// A read-only mapping of a stretch of a file. Move-only; unmaps on destruction.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Unmap(); }
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps `length` bytes from `offset` (length 0: to the end of the file). The offset need not be
    // a multiple of the mapping granularity: the view starts below it and data() points at it.
    // False when the file is missing or the stretch passes its end.
    bool Map(std::string_view path, uint64_t offset, uint64_t length);
    void Unmap();
    [[nodiscard]] bool IsMapped() const { return view_ != nullptr; }
    [[nodiscard]] const uint8_t* data() const { return data_; }
    [[nodiscard]] size_t size() const { return size_; }
    // Bytes of the whole view (the part below the offset included); 0 when not mapped.
    [[nodiscard]] size_t view_size() const { return view_size_; }

private:
    void* view_ = nullptr;
    size_t view_size_ = 0;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The granularity mapping offsets are rounded down to.
size_t MappingGranularity();

// Local wall-clock time, for log stamps.
struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};
LocalTime GetLocalTime();

} // namespace host
