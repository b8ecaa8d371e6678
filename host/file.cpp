#include "host/file.h"

#include "host/asciicase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace host {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

namespace {

std::mutex g_folderLock;
std::string g_dataFolder = ".";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

PathKind KindOfHostPath(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISDIR(st.st_mode)) return PathKind::Directory;
    return PathKind::File;
}

// Listings of folders, for finding a name under another letter case without reading the folder
// every time. A listing maps each case-folded name to the lowest-sorting entry of that name (so
// the choice does not depend on directory order). A listing is trusted until it misses a name, until
// the file layer writes to its folder, or until a path resolved through it turns out not to exist
// (see ResolveExisting): a lookup of a listed name costs no disk access. On a miss the folder is
// read again, so a file made a moment ago by anyone is found, unless the listing is settled: its
// folder's change time (which no one can set back, unlike the modification time) was at least
// kSettledMargin older than the moment the listing was read, and it is still the same. Any
// change to the folder since the listing was read then gets a later change time, however coarse
// the folder's time stamps, and one stat of the folder tells that nothing changed.
struct FolderListing {
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> byFoldedName;
    bool settled = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
};

// Longer than a tick of the clock that stamps files (10 ms at the coarsest kernel tick); a file
// system whose stamps carry no fraction of a second keeps them to a second or two.
constexpr int64_t kSettledMarginNs = 100'000'000;
constexpr int64_t kWholeSecondMarginNs = 3'000'000'000;

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool SameChangeStamp(const FolderListing& listing, const struct stat& st)
{
    return st.st_dev == listing.device && st.st_ino == listing.inode && st.st_ctim.tv_sec == listing.changed.tv_sec &&
           st.st_ctim.tv_nsec == listing.changed.tv_nsec;
}

std::mutex g_listingLock;
std::unordered_map<std::string, FolderListing> g_listings;

std::string FoldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) c = FoldAscii(c);
    return folded;
}

bool ReadListing(const std::string& folder, FolderListing& listing)
{
    // The clock is read before the folder's stamp, and the stamp before the entries: a change
    // made after either is never older than the stamp the listing keeps.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    const bool stamped = stat(folder.c_str(), &st) == 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    listing.names.clear();
    listing.byFoldedName.clear();
    while (dirent* entry = readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        listing.names.emplace(candidate);
        auto [it, added] = listing.byFoldedName.try_emplace(FoldName(candidate), candidate);
        if (!added && candidate < it->second) it->second = std::string(candidate);
    }
    closedir(dir);
    const int64_t margin = st.st_ctim.tv_nsec == 0 ? kWholeSecondMarginNs : kSettledMarginNs;
    listing.settled = stamped && Nanoseconds(st.st_ctim) <= Nanoseconds(now) - margin;
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.changed = st.st_ctim;
    return true;
}

// True when a settled listing still describes its folder: the folder is the same one and has not
// changed since the listing was read.
bool IsSettledAndUnchanged(const std::string& folder, const FolderListing& listing)
{
    if (!listing.settled) return false;
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && SameChangeStamp(listing, st);
}

// Drops the listing of the folder holding `hostPath`; called after the file layer changed it.
void ForgetListingOf(const std::string& hostPath)
{
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return;
    std::lock_guard lock(g_listingLock);
    g_listings.erase(hostPath.substr(0, slash));
}

// The entry of `folder` named `name` case-insensitively: the exact name when it exists, else the
// lowest-sorting case-insensitive match, both from the folder's listing. With `reread` the
// listing is read again first. A name it misses has been looked for in a listing just read;
// `unreadable` is set when the folder itself could not be read (a stale listing above named it).
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name, bool reread,
                                     bool* unreadable = nullptr)
{
    std::lock_guard lock(g_listingLock);
    const auto inserted = g_listings.try_emplace(folder);
    const auto it = inserted.first;
    const bool added = inserted.second;
    FolderListing& listing = it->second;
    const auto readFolder = [&] {
        if (ReadListing(folder, listing)) return true;
        g_listings.erase(it);
        if (unreadable) *unreadable = true;
        return false;
    };
    const bool fresh = added || reread;
    if (fresh && !readFolder()) return std::nullopt;
    if (listing.names.count(name) != 0) return name;
    const std::string folded = FoldName(name);
    auto found = listing.byFoldedName.find(folded);
    if (found == listing.byFoldedName.end() && !fresh && !IsSettledAndUnchanged(folder, listing)) {
        // Not listed: the file may have been made since the listing was read.
        if (!readFolder()) return std::nullopt;
        if (listing.names.count(name) != 0) return name;
        found = listing.byFoldedName.find(folded);
    }
    if (found == listing.byFoldedName.end()) return std::nullopt;
    return found->second;
}

// Resolves every part but the last `leave` parts case-insensitively; the rest are appended as
// given. Nullopt when the path is refused or a resolved part is missing; `unreadable` as FindEntry.
std::optional<std::string> ResolveParts(std::string_view path, size_t leave, bool reread = false,
                                        bool* unreadable = nullptr)
{
    auto parts = SplitDataPath(path);
    if (!parts) return std::nullopt;
    std::string result = GetDataFolder();
    for (size_t i = 0; i < parts->size(); ++i) {
        const std::string& part = (*parts)[i];
        if (i + leave >= parts->size()) {
            result += "/" + part;
            continue;
        }
        auto found = FindEntry(result, part, reread, unreadable);
        if (!found) return std::nullopt;
        result += "/" + *found;
    }
    return result;
}

// The host path for creating the last part of a game path: the folders above it resolved, and
// the last part itself when it exists under another letter case.
std::optional<std::string> ResolveForCreate(std::string_view path)
{
    auto parts = SplitDataPath(path);
    if (!parts || parts->empty()) return std::nullopt;
    auto parent = ResolveParts(path, 1);
    if (!parent) return std::nullopt;
    const std::string folder = parent->substr(0, parent->size() - parts->back().size() - 1);
    auto existing = FindEntry(folder, parts->back(), false);
    return folder + "/" + (existing ? *existing : parts->back());
}

// The host path of an existing game path and its kind. The listings may be stale when a file or
// folder was removed or renamed behind the file layer's back: a path resolved through them that
// is not there, or a folder they name that cannot be read, is resolved once more from listings
// read again. A name missing from a listing just read is missing: no second pass.
std::optional<std::string> ResolveExisting(std::string_view path, PathKind& kind)
{
    kind = PathKind::Missing;
    bool stale = false;
    auto resolved = ResolveParts(path, 0, false, &stale);
    if (resolved) {
        kind = KindOfHostPath(*resolved);
        if (kind != PathKind::Missing) return resolved;
    } else if (!stale) {
        return std::nullopt;
    }
    resolved = ResolveParts(path, 0, true);
    if (resolved) kind = KindOfHostPath(*resolved);
    return kind != PathKind::Missing ? resolved : std::nullopt;
}

} // namespace

void SetDataFolder(std::string folder)
{
    std::lock_guard lock(g_folderLock);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    g_dataFolder = folder.empty() ? "." : std::move(folder);
}

std::string GetDataFolder()
{
    std::lock_guard lock(g_folderLock);
    return g_dataFolder;
}

std::optional<std::vector<std::string>> SplitDataPath(std::string_view path)
{
    if (!path.empty() && IsSeparator(path.front())) return std::nullopt;
    if (path.size() >= 2 && path[1] == ':') return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

PathKind GetPathKind(std::string_view path)
{
    PathKind kind = PathKind::Missing;
    ResolveExisting(path, kind);
    return kind;
}

std::optional<std::string> ResolveExistingPath(std::string_view path)
{
    PathKind kind = PathKind::Missing;
    return ResolveExisting(path, kind);
}

bool CreateOneDirectory(std::string_view path)
{
    auto target = ResolveForCreate(path);
    if (!target || KindOfHostPath(*target) != PathKind::Missing) return false;
    const bool made = mkdir(target->c_str(), 0755) == 0;
    ForgetListingOf(*target);
    return made;
}

std::optional<std::string> ResolvePathForCreate(std::string_view path)
{
    return ResolveForCreate(path);
}

bool IsSymbolicLink(std::string_view path)
{
    const auto target = ResolveForCreate(path);
    struct stat st {};
    return target && lstat(target->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool HostFileHoldsBytes(const std::string& hostPath, std::string_view bytes)
{
    struct stat st {};
    if (lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != bytes.size()) return false;
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    std::vector<char> held(bytes.size());
    size_t done = 0;
    while (done < held.size()) {
        const ssize_t n = read(fd, held.data() + done, held.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    close(fd);
    return done == held.size() && std::equal(held.begin(), held.end(), bytes.begin());
}

ReplaceResult ReplaceFile(std::string_view path, std::string_view bytes)
{
    const auto target = ResolveForCreate(path);
    if (!target) return ReplaceResult::Failed;
    ReplaceResult replaced = ReplaceResult::Replaced;
    mode_t mode = 0644;
    struct stat st {};
    if (lstat(target->c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            replaced = ReplaceResult::ReplacedLink;
        } else if (!S_ISREG(st.st_mode)) {
            return ReplaceResult::NotAFile;
        } else if ((st.st_mode & 0222) == 0 || access(target->c_str(), W_OK) != 0) {
            return ReplaceResult::ReadOnly;
        } else {
            mode = st.st_mode & 07777;
        }
    }
    // The new text goes to a file of its own beside the old one ("<name>.tmp", made exclusively
    // after a leftover of an interrupted write is removed); only a complete, flushed file is
    // renamed over it, so a failure at any step leaves the old file as it was.
    const std::string temporary = *target + ".tmp";
    struct stat leftover {};
    if (lstat(temporary.c_str(), &leftover) == 0 && !S_ISDIR(leftover.st_mode)) unlink(temporary.c_str());
    if (replaced == ReplaceResult::Replaced && HostFileHoldsBytes(*target, bytes)) return replaced;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return ReplaceResult::Failed;
    bool ok = fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) ok = false;
        else done += size_t(wrote);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // rename replaces a link itself, never the file it points to.
    ok = ok && rename(temporary.c_str(), target->c_str()) == 0;
    ForgetListingOf(*target);
    if (!ok) {
        unlink(temporary.c_str());
        return ReplaceResult::Failed;
    }
    // The rename itself reaches the disk with the folder's flush.
    const std::string folder = target->substr(0, target->find_last_of('/'));
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return replaced;
}

bool RenameToNewPath(std::string_view from, std::string_view to)
{
    const auto source = ResolveForCreate(from);
    const auto target = ResolveForCreate(to);
    struct stat st {};
    if (!source || !target || lstat(source->c_str(), &st) != 0) return false;
    if (lstat(target->c_str(), &st) == 0 || errno != ENOENT) return false;
    const bool renamed = rename(source->c_str(), target->c_str()) == 0;
    ForgetListingOf(*source);
    ForgetListingOf(*target);
    return renamed;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::OpenRead(std::string_view path)
{
    Close();
    auto resolved = ResolveExistingPath(path);
    if (!resolved || KindOfHostPath(*resolved) != PathKind::File) return false;
    fd_ = open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

bool File::Create(std::string_view path)
{
    Close();
    auto target = ResolveForCreate(path);
    if (!target || KindOfHostPath(*target) == PathKind::Directory) return false;
    fd_ = open(target->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ForgetListingOf(*target);
    return fd_ >= 0;
}

void File::Close()
{
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

int64_t File::Size() const
{
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

int64_t File::ReadAt(uint64_t offset, void* buffer, size_t n) const
{
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t got = pread(fd_, buffer, n, off_t(offset));
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

int64_t File::Write(const void* buffer, size_t n)
{
    if (fd_ < 0) return -1;
    size_t done = 0;
    while (done < n) {
        const ssize_t put = write(fd_, static_cast<const char*>(buffer) + done, n - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += size_t(put);
    }
    return int64_t(done);
}

int64_t File::Seek(int64_t distance, int origin)
{
    if (fd_ < 0) return -1;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    return lseek(fd_, off_t(distance), whence);
}

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        Unmap();
        std::swap(view_, other.view_);
        std::swap(view_size_, other.view_size_);
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }
    return *this;
}

bool MappedFile::Map(std::string_view path, uint64_t offset, uint64_t length)
{
    Unmap();
    const auto resolved = ResolveExistingPath(path);
    if (!resolved || KindOfHostPath(*resolved) != PathKind::File) return false;
    const int fd = open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const uint64_t fileSize = fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    if (length == 0 && offset < fileSize) length = fileSize - offset;
    if (offset >= fileSize || length == 0 || length > fileSize - offset) {
        close(fd);
        return false;
    }
    const uint64_t start = offset - offset % MappingGranularity();
    const size_t viewSize = size_t(length + (offset - start));
    void* view = mmap(nullptr, viewSize, PROT_READ, MAP_PRIVATE, fd, off_t(start));
    close(fd);
    if (view == MAP_FAILED) return false;
    view_ = view;
    view_size_ = viewSize;
    data_ = static_cast<const uint8_t*>(view) + (offset - start);
    size_ = size_t(length);
    return true;
}

void MappedFile::Unmap()
{
    if (view_) munmap(view_, view_size_);
    view_ = nullptr;
    view_size_ = 0;
    data_ = nullptr;
    size_ = 0;
}

size_t MappingGranularity()
{
    static const size_t granularity = size_t(sysconf(_SC_PAGESIZE));
    return granularity;
}

LocalTime GetLocalTime()
{
    timeval now {};
    gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    tm parts {};
    localtime_r(&seconds, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min,         parts.tm_sec,     int(now.tv_usec / 1000)};
}

} // namespace host
