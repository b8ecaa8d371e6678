/*
 * Resolves paths to file data in two separate ways: through index images that tell where a file
 * lies in a data file on disk, and through packed archives already in memory. An index image is
 * first parsed into decoded records and then joins one shared table, where a folded folder path
 * leads to an index and folder number, and that folder's own map leads to the file record. Lookups
 * hold the table's lock shared, while registering and unmounting hold it exclusively. Packed
 * archives sit in numbered slots behind a separate mutex, and a lookup there returns a pointer
 * into the image, not a copy.
 */
#include "librariesandsdks/dxtools/files/dataarchive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "host/file.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// The index files shipped in "d", in mount order.
constexpr const char* kIndexFileNames[kArchiveIndexFileCount] = {
    "ZvSystemIndex", "ZvScriptIndex",  "ZvDataIndex",    "ZvBattleIndex",  "ZvCharaIndexA",
    "ZvCharaIndexB", "ZvCharaIndexC",  "ZvCharaIndexD",  "ZvCharaIndexE",  "ZvCharaIndexF",
    "ZvStageIndex",  "ZvBgModelIndex", "ZvEffectIndex",  "ZvSoundIndex",   "ZvVoiceIndexA",
    "ZvVoiceIndexB", "ZvMusicIndex",   "ZvMovieIndex",   "ZvShaderIndex",  "ZvFontIndex",
    "ZvMenuIndex",   "ZvOnlineIndex",  "ZvStoryIndex",   "ZvTalkIndex",    "ZvGalleryIndex",
    "ZvTitleIndex",  "ZvCardIndex",    "ZvTutorialIdx",  "ZvLanguageIdx",  "ZvExtraIndex01",
};

// Every index-file name is 11 to 21 ASCII letters and digits.
constexpr bool IsIndexFileName(const char* name)
{
    int length = 0;
    for (; name[length] != '\0'; ++length) {
        const char c = name[length];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return length >= 11 && length <= 21;
}
// Runs at compile time for the static_assert below, so a bad name stops the build. Too few names
// stop it as well: the missing entries would be null pointers, which constant evaluation cannot
// read.
constexpr bool AllIndexFileNamesValid()
{
    for (const char* name : kIndexFileNames) {
        if (!IsIndexFileName(name)) return false;
    }
    return true;
}
static_assert(AllIndexFileNamesValid(), "index-file names are 11 to 21 letters and digits");

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Keys are folded here both when they are stored and when they are looked up; a key built any
// other way would miss.
std::string FoldedKey(std::string_view text)
{
    std::string key(text);
    for (char& c : key) c = FoldAscii(c);
    return key;
}

// The values in files are positions in MountedIndex::files, not offsets from first, so a lookup
// can use them directly.
struct FolderRecord {
    std::string path; // as stored, "\" separators
    int32_t first = 0;
    int32_t count = 0;
    std::unordered_map<std::string, int32_t> files; // folded name -> first file record
};

// Keeps the position its record has in the image. The offset counts from the start of the data
// file, not of the index image.
struct FileRecord {
    uint32_t size = 0;
    uint32_t offset = 0;
};

// Lookups read the decoded folders and files; the image itself is read only while it is parsed.
struct MountedIndex {
    std::vector<uint8_t> image;
    char dataFileName[kArchiveDataFileNameSize] = {};
    uint32_t headerWord = 0;
    std::vector<FolderRecord> folders;
    std::vector<FileRecord> files;
};

// Holds positions instead of pointers, because the vector of indexes may move its elements when it
// grows.
struct FolderRef {
    int index;
    int folder;
};

// The folder map refers into indexes by number, so both must change together under the exclusive
// lock.
struct ArchiveTable {
    std::shared_mutex lock;
    std::vector<MountedIndex> indexes;
    // Folded folder path -> the first registered record with that path.
    std::unordered_map<std::string, FolderRef> folders;
};

// A function-local static is built on first use, even when several threads arrive at once, so
// callers need not care about the order of static initialisation.
ArchiveTable& Table()
{
    static ArchiveTable table;
    return table;
}

// The result is false in each case, which lets a caller set the message and fail in one return
// statement.
bool Refuse(std::string* problem, const std::string& text)
{
    if (problem) *problem = text;
    return false;
}

// Parses and checks one index image; every count, range and name must lie inside the image.
bool ParseIndex(MountedIndex& index, std::string* problem)
{
    bytes::ByteReader in(index.image);
    const int32_t folderCount = in.i32le();
    in.skip(8);
    const auto name = in.span(kArchiveDataFileNameSize);
    index.headerWord = in.u32le();
    // One test covers the header reads above, because a reader that has run past the end stays
    // failed.
    if (!in.ok()) return Refuse(problem, "archive index shorter than its 64-byte header");
    if (bytes::FieldLength(name.data(), name.size()) == name.size())
        return Refuse(problem, "archive index data-file name is not terminated");
    std::memcpy(index.dataFileName, name.data(), name.size());
    if (folderCount <= 0) return true; // lists nothing
    // The sum is made in 64 bits so that a huge folder count cannot wrap and pass the size test.
    // With 2 folders the file table starts at 64 + 2 * 128 = 320.
    const uint64_t fileTable = kArchiveIndexHeaderSize + uint64_t(folderCount) * kArchiveFolderRecordSize;
    if (fileTable > index.image.size())
        return Refuse(problem, "archive index folder count " + std::to_string(folderCount) +
                                   " passes the end of the file");
    // The number of file records follows from the space left, as the header does not store it. An
    // image of 500 bytes with the table at 320 has 180 / 80 = 2 records; the last 20 bytes are
    // ignored.
    const uint64_t fileRecords = (index.image.size() - fileTable) / kArchiveFileRecordSize;
    index.folders.resize(size_t(folderCount));
    for (FolderRecord& folder : index.folders) {
        folder.count = in.i32le();
        folder.first = in.i32le();
        in.skip(4);
        folder.path = in.fixed_string(kArchiveFolderPathSize);
        // The first record of an empty folder is not checked, which does no harm because the loop
        // that fills the maps runs zero times for it.
        if (folder.count <= 0) continue; // an empty folder
        // Adding in 64 bits keeps a large first plus a large count from overflowing int32_t. This
        // test is also what keeps the indexing of names below in range.
        if (folder.first < 0 || uint64_t(folder.first) + uint64_t(folder.count) > fileRecords)
            return Refuse(problem, "archive index folder \"" + folder.path +
                                       "\" lists file records outside the file");
    }
    index.files.resize(size_t(fileRecords));
    bytes::ByteReader records(std::span(index.image).subspan(size_t(fileTable)));
    std::vector<std::string> names(index.files.size());
    for (size_t i = 0; i < index.files.size(); ++i) {
        records.skip(4);
        index.files[i].size = records.u32le();
        records.skip(4);
        index.files[i].offset = records.u32le();
        names[i] = records.fixed_string(kArchiveFileNameSize);
    }
    // emplace leaves an existing key alone, so if two names in a folder differ only in case, the
    // earlier record wins.
    for (FolderRecord& folder : index.folders)
        for (int32_t k = 0; k < folder.count; ++k)
            folder.files.emplace(FoldedKey(names[size_t(folder.first + k)]), folder.first + k);
    return true;
}

// Drops a leading "./" and turns "/" into "\", as the index stores its paths.
std::string IndexPath(const char* path)
{
    std::string_view view(path ? path : "");
    if (view.starts_with("./")) view.remove_prefix(2);
    // The cut comes after the prefix is dropped, so "./" uses up none of the kMaxPath - 1
    // characters.
    std::string result(view.substr(0, kMaxPath - 1));
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}

// The folder part (everything before the last separator) and the file name.
void SplitFolderAndName(const std::string& path, std::string_view& folder, std::string_view& name)
{
    // For "a\b\c.bin" the folder is "a\b" and the name "c.bin"; without a separator the folder is
    // empty. Both results are views into path, so that string must outlive them.
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) {
        folder = {};
        name = path;
    } else {
        folder = std::string_view(path).substr(0, cut);
        name = std::string_view(path).substr(cut + 1);
    }
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
    return true;
}

} // namespace

const char* GetArchiveIndexFileName(int i)
{
    return (i >= 0 && i < kArchiveIndexFileCount) ? kIndexFileNames[i] : nullptr;
}

bool RegisterArchiveIndex(std::vector<uint8_t> image, std::string* problem)
{
    MountedIndex index;
    index.image = std::move(image);
    // Parsing works on a local object before the lock is taken: readers are not held up by it, and
    // a corrupt image leaves the table as it was.
    if (!ParseIndex(index, problem)) return false;
    ArchiveTable& table = Table();
    std::unique_lock lock(table.lock);
    if (table.indexes.size() >= size_t(kMaxArchiveIndexes))
        return Refuse(problem, "more than 128 archive indexes");
    // This is the position push_back will give the index below, so the exclusive lock must be held
    // from here until then.
    const int number = int(table.indexes.size());
    for (size_t f = 0; f < index.folders.size(); ++f)
        table.folders.emplace(FoldedKey(index.folders[f].path), FolderRef{number, int(f)});
    table.indexes.push_back(std::move(index));
    return true;
}

namespace {

// The start goes on without an index's data file (its files are then not found), but the log says
// which one is missing.
void ReportMissingDataFile(const std::string& indexPath)
{
    // The name is copied out under the lock so that the file check below runs without it. The last
    // index in the table is the one reported on, so the call has to come right after its
    // registration.
    std::string dataFile;
    {
        ArchiveTable& table = Table();
        std::shared_lock lock(table.lock);
        if (table.indexes.empty()) return;
        const char* name = table.indexes.back().dataFileName;
        dataFile = "d/" + std::string(name, bytes::FieldLength(reinterpret_cast<const uint8_t*>(name),
                                                                kArchiveDataFileNameSize));
    }
    if (host::GetPathKind(dataFile) != host::PathKind::File) {
        LogDataError("MountDataArchives", __LINE__, "archive data file %s of index %s is missing",
                     dataFile.c_str(), indexPath.c_str());
    }
}

}  // namespace

bool MountDataArchives(std::string* problem)
{
    for (int i = 0; i < kArchiveIndexFileCount; ++i) {
        const std::string path = std::string("d/") + kIndexFileNames[i];
        CDxFile file;
        if (!file.OpenRead(path.c_str()))
            return Refuse(problem, "missing archive index " + path);
        if (!file.Read(nullptr, 0, 0))
            return Refuse(problem, "cannot read archive index " + path);
        const uint32_t size = file.GetBytesDone();
        FileBytes buffer = file.TakeBuffer();
        std::vector<uint8_t> image(buffer.get(), buffer.get() + size);
        std::string why;
        // A full table is not an error here, though RegisterArchiveIndex would refuse. With 100
        // indexes already registered, 28 of the 30 fit and the last 2 are read but skipped; a
        // missing file still fails the mount.
        if (GetArchiveIndexCount() >= kMaxArchiveIndexes) continue; // the table is full: ignored
        if (!RegisterArchiveIndex(std::move(image), &why)) {
            GetEventLog().Write(__func__, __LINE__, "corrupt archive index %s: %s", path.c_str(),
                                why.c_str());
            return Refuse(problem, "corrupt archive index " + path + ": " + why);
        }
        ReportMissingDataFile(path);
    }
    return true;
}

void UnmountDataArchives()
{
    ArchiveTable& table = Table();
    // Both containers are emptied under one exclusive lock, so no lookup can follow a folder
    // reference into an index that is gone.
    std::unique_lock lock(table.lock);
    table.indexes.clear();
    table.folders.clear();
}

void DeleteArchiveLock() {}

int GetArchiveIndexCount()
{
    ArchiveTable& table = Table();
    std::shared_lock lock(table.lock);
    return int(table.indexes.size());
}

namespace {

// Finds the first registered folder record equal to the path's folder part and the file record
// of the path's name in it (-1 when none). Outputs are -1 when the folder is not listed.
bool FindFolderAndFile(const char* path, int* index, int* folder, int* file,
                       ArchivedFileEntry* entry = nullptr)
{
    *index = *folder = *file = -1;
    // Apart from its length and letter case the path is used as given: inner "/" separators are
    // not converted. LookupArchivedFile runs it through IndexPath first for that reason.
    const std::string full = path ? std::string(path).substr(0, kMaxPath - 1) : std::string();
    std::string_view folderPart, name;
    SplitFolderAndName(full, folderPart, name);
    ArchiveTable& table = Table();
    std::shared_lock lock(table.lock);
    const auto it = table.folders.find(FoldedKey(folderPart));
    if (it == table.folders.end()) return false;
    *index = it->second.index;
    *folder = it->second.folder;
    // The first folder with this path decides: a later index listing it too is not consulted.
    const FolderRecord& record = table.indexes[size_t(*index)].folders[size_t(*folder)];
    const auto found = record.files.find(FoldedKey(name));
    // The result is still true with *file at -1, since the folder was found; callers that want a
    // file must test for that.
    if (found == record.files.end()) return true;
    *file = found->second;
    // The entry is copied while the shared lock is held, so the caller's data stays valid after an
    // unmount.
    if (entry) {
        const MountedIndex& mounted = table.indexes[size_t(*index)];
        entry->size = mounted.files[size_t(*file)].size;
        entry->offset = mounted.files[size_t(*file)].offset;
        std::memcpy(entry->dataFileName, mounted.dataFileName, sizeof entry->dataFileName);
        entry->headerWord = mounted.headerWord;
    }
    return true;
}

} // namespace

// The last part of the path counts as a file name and does not affect the result: "a\b" looks up
// folder "a", while "a\b\" looks up "a\b".
bool FindFolderInArchiveIndex(const char* path, int* index, int* folder)
{
    int i, f, file;
    const bool found = FindFolderAndFile(path, &i, &f, &file);
    if (index) *index = i;
    if (folder) *folder = f;
    return found;
}

bool FindFileInArchiveIndex(const char* path, int* index, int* file)
{
    int i, folder, f;
    // The helper also succeeds when only the folder exists, hence the extra test; the index is
    // then reset to -1 too.
    const bool found = FindFolderAndFile(path, &i, &folder, &f) && f >= 0;
    if (index) *index = found ? i : -1;
    if (file) *file = found ? f : -1;
    return found;
}

bool LookupArchivedFile(const char* path, ArchivedFileEntry* entry)
{
    const std::string indexPath = IndexPath(path);
    int index, folder, file;
    ArchivedFileEntry found;
    if (!FindFolderAndFile(indexPath.c_str(), &index, &folder, &file, &found) || file < 0) return false;
    if (entry) *entry = found;
    return true;
}

bool IsFolderInArchiveIndex(const char* path)
{
    const std::string whole = IndexPath(path);
    std::string_view folderPart, name;
    SplitFolderAndName(whole, folderPart, name);
    ArchiveTable& table = Table();
    std::shared_lock lock(table.lock);
    // The parent folder alone is enough here, so "a\x" gives true when "a" is listed, whether or
    // not "x" exists.
    if (table.folders.count(FoldedKey(folderPart))) return true;
    // The map answers exact paths only, so prefixes need a scan. The comparison goes by
    // characters, not path parts: "a\b" also begins "a\bc", and an empty path begins any listed
    // folder.
    for (const MountedIndex& index : table.indexes)
        for (const FolderRecord& folder : index.folders)
            if (StartsWithIgnoringCase(folder.path, whole)) return true;
    return false;
}

// ---- Packed archives ----------------------------------------------------------------------------

namespace {

constexpr size_t kPackedHeaderSize = 16;

// The sizes are the name width plus 4 bytes per number: 64 + 8, 64 + 12 and 128 + 12. The 0 for
// another version is what makes Attach refuse it.
size_t EntrySizeOfVersion(int version)
{
    switch (version) {
    case 1: return 72;
    case 2: return 76;
    case 3: return 140;
    default: return 0;
    }
}

// The archiver only borrows its pointers; image and owned are what ClearPackedArchive uses to free
// the block. The directory is never freed here and stays with the caller.
struct PackedSlot {
    CFileArchiver archiver;
    uint8_t* image = nullptr;
    bool owned = false;
    std::string name;
};

// Guards the slots. It is not recursive, so a function holding it must not call another one that
// locks it.
std::mutex g_packedLock;
PackedSlot g_packed[kPackedArchiveSlotCount];

} // namespace

uint32_t ArchiveNameHash(const char* name)
{
    uint32_t sum = 0;
    for (uint32_t k = 0; name && name[k]; ++k) {
        // The factor is 0 for the first byte, so names that differ only there share a hash and
        // must be told apart by comparison. "abc" gives 97 * 0 + 98 * 9 + 99 * 36 = 4446.
        const uint32_t factor = (3 * k) * (3 * k);
        sum += uint32_t(int32_t(int8_t(name[k]))) * factor;
    }
    return sum;
}

bool CFileArchiver::Attach(const uint8_t* image, size_t imageSize, const uint8_t* directory,
                           size_t directorySize, int version)
{
    Clear();
    const size_t entrySize = EntrySizeOfVersion(version);
    if (!image || !directory || entrySize == 0 || imageSize < kPackedHeaderSize) return false;
    const uint32_t count = bytes::LoadU32LE(image + 12);
    if (uint64_t(count) * entrySize > directorySize) return false;
    image_ = image;
    imageSize_ = imageSize;
    directory_ = directory;
    count_ = count;
    version_ = version;
    // Entry reads directory_ and version_, so they are set before this check. It lets GetEntryData
    // add offsets without testing them again. In a 100-byte image 84 bytes are data: offset 80
    // with size 4 fits, with size 5 it is refused.
    for (uint32_t i = 0; i < count; ++i) {
        const EntryView e = Entry(int(i));
        if (uint64_t(e.offset) + e.size > imageSize - kPackedHeaderSize) {
            Clear();
            return false;
        }
    }
    return true;
}

bool CFileArchiver::Clear()
{
    image_ = nullptr;
    imageSize_ = 0;
    directory_ = nullptr;
    count_ = 0;
    version_ = 0;
    return false;
}

// Does no range check; the caller must pass an entry below count_. Version 1 stores no hash and
// gets 0, and the default case means version 3, because Attach lets no other version in.
CFileArchiver::EntryView CFileArchiver::Entry(int entry) const
{
    const uint8_t* p = directory_ + size_t(entry) * EntrySizeOfVersion(version_);
    switch (version_) {
    case 1: return {p, 64, bytes::LoadU32LE(p + 64), 0, bytes::LoadU32LE(p + 68)};
    case 2: return {p, 64, bytes::LoadU32LE(p + 64), bytes::LoadU32LE(p + 68), bytes::LoadU32LE(p + 72)};
    default: return {p, 128, bytes::LoadU32LE(p + 128), bytes::LoadU32LE(p + 132), bytes::LoadU32LE(p + 136)};
    }
}

namespace {
// The match is exact and case-sensitive, unlike the index lookups. A name that fills the whole
// field needs no NUL.
bool NameEquals(const uint8_t* field, size_t width, const char* name)
{
    const size_t length = bytes::FieldLength(field, width);
    return std::strlen(name) == length && std::memcmp(field, name, length) == 0;
}
} // namespace

// The hash comes from the entry at from, not from name, and that entry is itself tested first.
// Equal hashes lie side by side, so the first different one ends the search.
int CFileArchiver::NextWithHash(const char* name, int from) const
{
    if (from < 0 || uint32_t(from) >= count_) return -1;
    const uint32_t hash = Entry(from).hash;
    for (uint32_t i = uint32_t(from); i < count_; ++i) {
        const EntryView e = Entry(int(i));
        if (e.hash != hash) break;
        if (NameEquals(e.name, e.nameWidth, name)) return int(i);
    }
    return -1;
}

int CFileArchiver::HashSearch(const char* name, int version) const
{
    if (!image_ || version_ != version || count_ == 0) return -1;
    const uint32_t hash = ArchiveNameHash(name);
    int low = 0, high = int(count_) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const EntryView e = Entry(middle);
        if (e.hash == hash) {
            if (NameEquals(e.name, e.nameWidth, name)) return middle;
            // A match on the hash can land anywhere in a run of equal ones. With hashes 5, 9, 9,
            // 9, 12 a search for 9 hits position 2; if the name differs, it steps back to 1 and
            // scans 1 to 3.
            int first = middle;
            while (first > 0 && Entry(first - 1).hash == hash) --first;
            return NextWithHash(name, first);
        }
        if (e.hash > hash) high = middle - 1;
        else low = middle + 1;
    }
    return -1;
}

int CFileArchiver::FindEntryV3(const char* name) const { return HashSearch(name, 3); }
int CFileArchiver::FindEntryV2(const char* name) const { return HashSearch(name, 2); }
int CFileArchiver::FindNextEntryV3(const char* name, int from) const
{
    return version_ == 3 ? NextWithHash(name, from) : -1;
}
int CFileArchiver::FindNextEntryV2(const char* name, int from) const
{
    return version_ == 2 ? NextWithHash(name, from) : -1;
}

int CFileArchiver::FindEntry(const char* name) const
{
    if (!image_ || !name) return -1;
    // Version 1 has no hash to search by, so its entries are compared one by one, with the name's
    // separators left as given.
    if (version_ == 1) {
        for (uint32_t i = 0; i < count_; ++i) {
            const EntryView e = Entry(int(i));
            if (NameEquals(e.name, e.nameWidth, name)) return int(i);
        }
        return -1;
    }
    // Separators are unified before hashing, since "\" and "/" would give different hashes.
    // FindEntryV2 and FindEntryV3 skip this step.
    std::string slashed(std::string(name).substr(0, kMaxPath - 1));
    for (char& c : slashed)
        if (c == '\\') c = '/';
    return HashSearch(slashed.c_str(), version_);
}

uint32_t CFileArchiver::GetEntrySize(int entry) const
{
    if (entry < 0 || uint32_t(entry) >= count_) return 0;
    return Entry(entry).size;
}

const uint8_t* CFileArchiver::GetEntryData(int entry) const
{
    if (!image_ || entry < 0 || uint32_t(entry) >= count_) return nullptr;
    return image_ + kPackedHeaderSize + Entry(entry).offset;
}

bool CFileArchiver::ContainsPointer(const void* p) const
{
    // The whole data area counts: entries of a hash-sorted directory are not in data order, so
    // "entry 0 .. last entry" would miss some of them and let FreeUnlessPacked free archive bytes.
    if (!image_ || count_ == 0) return false;
    const auto* q = static_cast<const uint8_t*>(p);
    // The end is included because an empty entry may start exactly there, at offset imageSize_ -
    // 16. The 16 header bytes do not count as archive data.
    return q >= image_ + kPackedHeaderSize && q <= image_ + imageSize_;
}

bool SetPackedArchive(int slot, uint8_t* image, size_t imageSize, const uint8_t* directory,
                      size_t directorySize, int version, bool owned, const char* name)
{
    if (slot < 0 || slot >= kPackedArchiveSlotCount) return false;
    // This must come before the lock, which it takes itself. The old archive is gone even if the
    // new one is then refused, and image must not be the block this slot already owns.
    ClearPackedArchive(slot);
    std::lock_guard lock(g_packedLock);
    PackedSlot& s = g_packed[slot];
    // On failure owned stays false, so the caller still has to free the image.
    if (!s.archiver.Attach(image, imageSize, directory, directorySize, version)) return false;
    s.image = image;
    s.owned = owned;
    s.name = std::string(name ? name : "").substr(0, 255);
    return true;
}

const uint8_t* FindPackedFile(const char* path, uint32_t* size)
{
    std::string_view view(path ? path : "");
    if (view.starts_with("./")) view.remove_prefix(2);
    const std::string name(view);
    std::lock_guard lock(g_packedLock);
    // Slots are tried in order and the lowest one with the name wins. The returned pointer borrows
    // from the image, so it must not be used after an owning slot is cleared.
    for (const PackedSlot& s : g_packed) {
        if (!s.archiver.IsOpen()) continue;
        const int entry = s.archiver.FindEntry(name.c_str());
        if (entry < 0) continue;
        if (size) *size = s.archiver.GetEntrySize(entry);
        return s.archiver.GetEntryData(entry);
    }
    return nullptr;
}

bool IsPackedPointer(const void* p)
{
    std::lock_guard lock(g_packedLock);
    for (const PackedSlot& s : g_packed)
        if (s.archiver.ContainsPointer(p)) return true;
    return false;
}

void FreeUnlessPacked(void* p)
{
    // Entry data is part of a larger block and cannot be freed alone. Call this before the slot is
    // cleared: afterwards such a pointer is no longer recognised and would go to std::free.
    if (p && !IsPackedPointer(p)) std::free(p);
}

void ClearPackedArchive(int slot)
{
    if (slot < 0 || slot >= kPackedArchiveSlotCount) return;
    std::lock_guard lock(g_packedLock);
    PackedSlot& s = g_packed[slot];
    if (s.owned) std::free(s.image);
    s.archiver.Clear();
    s.image = nullptr;
    s.owned = false;
    s.name.clear();
}

void ClearPackedArchives()
{
    // The lock is taken anew for each slot, so other threads can see some slots cleared and others
    // still filled.
    for (int slot = 0; slot < kPackedArchiveSlotCount; ++slot) ClearPackedArchive(slot);
}
