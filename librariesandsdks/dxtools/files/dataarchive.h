// Data archives: the 30 archive index files in the folder "d", each describing folders and files
// that lie byte for byte inside one data file of the same folder, and the table of packed archives
// held wholly in memory (empty unless a caller fills a slot).
//
// Index file layout (little-endian):
//   header, 64 bytes: folder count (int32) @0, reserved @4 @8, data-file name (48, NUL-ended) @12,
//                     header word (uint32) @60
//   folder records, 128 bytes each from offset 64: file count (int32) @0, first file (int32) @4,
//                     reserved @8, folder path (116, NUL-ended, "\" separators) @12
//   file records, 80 bytes each after the folders: reserved @0, size (uint32) @4, reserved @8,
//                     offset (uint32) @12, file name (64, NUL-ended) @16
// Folder paths and file names match without regard to ASCII letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kArchiveIndexFileCount = 30;
constexpr int kMaxArchiveIndexes = 128;
constexpr size_t kArchiveIndexHeaderSize = 64;
constexpr size_t kArchiveFolderRecordSize = 128;
constexpr size_t kArchiveFileRecordSize = 80;
constexpr size_t kArchiveDataFileNameSize = 48;
constexpr size_t kArchiveFolderPathSize = 116;
constexpr size_t kArchiveFileNameSize = 64;

// Where an archived file lies: `size` bytes from `offset` in the data file "d\" + dataFileName.
struct ArchivedFileEntry {
    uint32_t size = 0;
    uint32_t offset = 0;
    char dataFileName[kArchiveDataFileNameSize] = {};
    uint32_t headerWord = 0;
};

// The fixed names of the 30 index files, in mount order (0..29); null outside that range.
const char* GetArchiveIndexFileName(int i);

// Reads and registers the 30 index files "d\<name>". False when one is missing or corrupt; the
// indexes registered before it stay registered. `problem`, when given, receives one line naming
// the file and what is wrong with it.
bool MountDataArchives(std::string* problem = nullptr);

// Registers one index image (the whole index file). False when 128 indexes are registered already
// or the image is corrupt (counts, record ranges or names outside the image); `problem` then says
// why. The table keeps the image until UnmountDataArchives.
bool RegisterArchiveIndex(std::vector<uint8_t> image, std::string* problem = nullptr);

// Forgets every registered index (shut-down and tests).
void UnmountDataArchives();
// Shut-down step of the start-up order; the index lock needs no release here.
void DeleteArchiveLock();
int GetArchiveIndexCount();

// True when the path ("/" or "\" separators, an optional leading "./") is an archived file;
// fills `entry` when it is not null.
bool LookupArchivedFile(const char* path, ArchivedFileEntry* entry);
// The first registered folder record equal to the path's folder part decides: the file is looked
// for there only. Both outputs are -1 when not found.
bool FindFileInArchiveIndex(const char* path, int* index, int* file);
bool FindFolderInArchiveIndex(const char* path, int* index, int* folder);
// True when the path's parent folder is listed, or the path begins a listed folder path.
bool IsFolderInArchiveIndex(const char* path);

// ---- Packed archives ----------------------------------------------------------------------------

constexpr int kPackedArchiveSlotCount = 32;

// Sum of byte(k) * (3k)^2 over the name's bytes, bytes signed, wrapping modulo 2^32.
uint32_t ArchiveNameHash(const char* name);

// One packed archive: an image (16-byte header, entry data from offset 16) and a directory of
// version 1 (72-byte entries: name 64, size, offset), 2 (76: name 64, size, hash, offset) or 3
// (140: name 128, size, hash, offset); versions 2 and 3 are sorted by hash.
class CFileArchiver {
public:
    CFileArchiver() = default;

    // Takes an image (entry count at header offset 12) and one directory of `version` (the caller
    // keeps both alive). False, and the archiver stays empty, when the version is unknown, the
    // directory is shorter than the count asks, or an entry lies outside the image.
    bool Attach(const uint8_t* image, size_t imageSize, const uint8_t* directory,
                size_t directorySize, int version);
    [[nodiscard]] bool IsOpen() const { return image_ != nullptr; }
    [[nodiscard]] const uint8_t* GetImage() const { return image_; }
    bool Clear();

    int FindEntry(const char* name) const;
    int FindEntryV3(const char* name) const;
    int FindEntryV2(const char* name) const;
    int FindNextEntryV3(const char* name, int from) const;
    int FindNextEntryV2(const char* name, int from) const;
    uint32_t GetEntrySize(int entry) const;
    const uint8_t* GetEntryData(int entry) const;
    bool ContainsPointer(const void* p) const;

private:
    struct EntryView {
        const uint8_t* name;
        size_t nameWidth;
        uint32_t size, hash, offset;
    };
    EntryView Entry(int entry) const;
    int HashSearch(const char* name, int version) const;
    int NextWithHash(const char* name, int from) const;

    const uint8_t* image_ = nullptr;
    size_t imageSize_ = 0;
    const uint8_t* directory_ = nullptr;
    uint32_t count_ = 0;
    int version_ = 0;
};

// Puts an archive into a slot (0..31); with `owned` the table frees the image (std::free) when
// the slot is cleared. False for a bad slot or archive.
bool SetPackedArchive(int slot, uint8_t* image, size_t imageSize, const uint8_t* directory,
                      size_t directorySize, int version, bool owned, const char* name);
const uint8_t* FindPackedFile(const char* path, uint32_t* size);
bool IsPackedPointer(const void* p);
// Frees a heap block (std::free) unless it lies inside a packed archive; null is ignored.
void FreeUnlessPacked(void* p);
void ClearPackedArchive(int slot);
void ClearPackedArchives();
