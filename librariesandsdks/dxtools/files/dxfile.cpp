/*
 * Finds files by path and moves their bytes, whether they sit in a packed archive in memory, in a
 * data file named by an archive index, or loose on disk. Up to kSearchRootCount prefixes are tried
 * ahead of the bare path. CDxFile::OpenRead picks the source and sets mode_; PrepareRead or
 * PrepareWrite then fixes the buffer and byte count, and a transfer runs in chunks on the caller's
 * thread or on one worker. Each new transfer joins the previous worker first, because buffer_,
 * position_ and done_ are shared with it. Path helpers, an error hook and a pausable stopwatch
 * complete the set.
 */
#include "librariesandsdks/dxtools/files/dxfile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

#include "librariesandsdks/dxtools/files/eventlog.h"

// ReportFileError calls this when it is set and FileErrorFlags enables the kind of error.
std::atomic<FileErrorHookFn> FileErrorHook{nullptr};
// Bit 1 lets "file not found" (kind 1) through, bit 2 "file open error" (kind 0). Zero silences
// everything.
std::atomic<uint32_t> FileErrorFlags{0};

namespace {

// Guards g_roots. It is not recursive, so it must not be held while calling GetSearchRoot or
// MakeRootPath.
std::mutex g_rootLock;
// The slot number is the search priority, and an empty string means the slot is unset.
std::string g_roots[kSearchRootCount];
std::atomic<bool> g_rootsEnabled{true};

// Returns a view into the caller's string, so it must not outlive it. One leading "./" is removed,
// ".\" is kept, and null counts as empty.
std::string_view WithoutDotSlash(const char* path)
{
    std::string_view view(path ? path : "");
    if (view.starts_with("./")) view.remove_prefix(2);
    return view;
}

bool IsDiskFile(const std::string& path) { return host::GetPathKind(path) == host::PathKind::File; }
bool IsDiskFolder(const std::string& path) { return host::GetPathKind(path) == host::PathKind::Directory; }

// The roots that take part in a search, in order, as (index) list.
std::vector<int> SetRoots()
{
    std::vector<int> roots;
    // The lock covers just the collecting of numbers. Callers fetch each prefix again through
    // MakeRootPath, so a root cleared in between yields the path without a prefix.
    std::lock_guard lock(g_rootLock);
    for (int i = 0; i < kSearchRootCount; ++i)
        if (!g_roots[i].empty()) roots.push_back(i);
    return roots;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Win32-style split of a path: drive ("X:"), folder (with its trailing separator), name, extension.
struct PathParts {
    std::string drive, dir, name, ext;
};

// Cuts at the last separator and then at the last dot after it: "C:\data/a.tar.gz" gives "C:",
// "\data/", "a.tar" and ".gz". A dot in a folder name is not taken for an extension, and ".cfg"
// has an empty name.
PathParts SplitPathParts(std::string_view path)
{
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    size_t cut = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i])) cut = i + 1;
    parts.dir = std::string(path.substr(0, cut));
    const std::string_view file = path.substr(cut);
    const size_t dot = file.rfind('.');
    parts.name = std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
    parts.ext = dot == std::string_view::npos ? std::string() : std::string(file.substr(dot));
    return parts;
}

} // namespace

// ---- Search roots -------------------------------------------------------------------------------

void SetSearchRoot(int i, const char* folder)
{
    if (i < 0 || i >= kSearchRootCount) return;
    std::lock_guard lock(g_rootLock);
    // Null, an empty string or "./" clears the slot.
    g_roots[i] = std::string(WithoutDotSlash(folder));
}

bool HasSearchRoot(int i)
{
    if (i < 0 || i >= kSearchRootCount) return false;
    std::lock_guard lock(g_rootLock);
    return !g_roots[i].empty();
}

std::string GetSearchRoot(int i)
{
    if (i < 0 || i >= kSearchRootCount) return {};
    std::lock_guard lock(g_rootLock);
    return g_roots[i];
}

std::string MakeRootPath(int i, const char* path)
{
    // With no such slot the path comes back as it was, including any leading "./".
    if (i < 0 || i >= kSearchRootCount) return path ? path : "";
    // Plain joining, with no separator added: root "mods/" and "./a.txt" give "mods/a.txt", so a
    // folder root must be set with its trailing separator.
    return GetSearchRoot(i) + std::string(WithoutDotSlash(path));
}

void EnableSearchRoots() { g_rootsEnabled = true; }
void DisableSearchRoots() { g_rootsEnabled = false; }
bool AreSearchRootsEnabled() { return g_rootsEnabled; }

std::string ResolveExistingPath(const char* path)
{
    if (AreSearchRootsEnabled()) {
        for (int i : SetRoots()) {
            std::string candidate = MakeRootPath(i, path);
            if (IsDiskFile(candidate)) return candidate;
        }
    }
    // This fallback is not checked, so the result may name a file that does not exist. Files held
    // in archives do not count here, since callers get a disk path.
    return path ? path : "";
}

// ---- Existence and folders ----------------------------------------------------------------------

bool FileExists(const char* path)
{
    if (!path || !*path) return false;
    // Packed archives are asked for the bare path only; the rooted candidates below go to the
    // archive index and the disk.
    if (FindPackedFile(path, nullptr)) return true;
    if (AreSearchRootsEnabled()) {
        for (int i : SetRoots()) {
            const std::string candidate = MakeRootPath(i, path);
            if (LookupArchivedFile(candidate.c_str(), nullptr) || IsDiskFile(candidate)) return true;
        }
    }
    if (LookupArchivedFile(path, nullptr) || IsDiskFile(path)) return true;
    // Reported once, after every place has failed, not for each root that lacks the file.
    ReportFileError(1, path);
    return false;
}

bool DirectoryExists(const char* path)
{
    if (!path) return false;
    if (AreSearchRootsEnabled()) {
        for (int i : SetRoots()) {
            const std::string candidate = MakeRootPath(i, path);
            // The index also accepts the beginning of a listed folder path, so "grpdat/Font"
            // answers true when "grpdat\FontEx" is listed.
            if (IsFolderInArchiveIndex(candidate.c_str()) || IsDiskFolder(candidate)) return true;
        }
    }
    return IsFolderInArchiveIndex(path) || IsDiskFolder(path);
}

bool CreateDirectoryPath(const char* path)
{
    // Both separators split here: on this host "/" is a folder separator too, so every level of
    // a path like "Save/sub\dir" is made.
    const std::string_view view(path ? path : "");
    std::string prefix;
    size_t start = 0;
    while (start < view.size()) {
        size_t end = start;
        while (end < view.size() && !IsSeparator(view[end])) ++end;
        prefix += std::string(view.substr(start, end - start));
        // For "Save/sub\dir" this makes "Save", "Save/sub" and "Save/sub/dir" in turn. The result
        // is ignored, since a level that is already there is no reason to stop. Empty parts from
        // leading or doubled separators are skipped.
        if (end > start) host::CreateOneDirectory(prefix);
        prefix += "/";
        start = end + 1;
    }
    // True says that the walk finished, not that the folders exist; use DirectoryExists to find
    // out.
    return true;
}

bool CreateDirectoryPathUnderRoot(const char* path)
{
    if (AreSearchRootsEnabled()) {
        const std::vector<int> roots = SetRoots();
        if (!roots.empty()) {
            // Only the first set root is used; a failure there does not move on to the next one.
            const std::string rooted = MakeRootPath(roots.front(), path);
            return CreateDirectoryPath(rooted.c_str());
        }
    }
    return CreateDirectoryPath(path);
}

// ---- Path helpers -------------------------------------------------------------------------------

void NormalizePath(std::string& out, const char* path)
{
    // A null path leaves out as it was.
    if (!path) return;
    const std::string_view view(path);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= view.size(); ++i) {
        if (i == view.size() || IsSeparator(view[i])) {
            const std::string_view part = view.substr(start, i - start);
            // The text after the last separator is a part only when it is not empty.
            if (i < view.size() || !part.empty()) parts.emplace_back(part);
            start = i + 1;
        }
    }
    std::vector<std::string> kept;
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            // A ".." with nothing left to remove is dropped, so "../a" becomes "a" and "a/../../b"
            // becomes "b".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    // The parts are copies, so path may point into out's own text.
    out.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) out += "/";
        out += kept[i];
    }
}

void ReplaceExtension(std::string& path, const char* ext)
{
    const PathParts parts = SplitPathParts(path);
    // The extension must bring its own dot: "a/b.txt" with ".bin" gives "a/b.bin". Null or an
    // empty string strips the extension.
    path = parts.drive + parts.dir + parts.name + (ext ? ext : "");
}

void ReplaceExtension2(std::string& path, const char* ext) { ReplaceExtension(path, ext); }

void GetFileNameAndExt(std::string& out, const char* path)
{
    const PathParts parts = SplitPathParts(path ? path : "");
    out = parts.name + parts.ext;
}

void GetDriveAndDir(std::string& out, const char* path)
{
    const PathParts parts = SplitPathParts(path ? path : "");
    out = parts.drive + parts.dir;
}

// Treats exactly n bytes and does not stop at a NUL. The return value is the number of bytes
// examined, not the number replaced.
int BackslashToSlash(char* buffer, int n)
{
    if (!buffer || n <= 0) return 0;
    for (int i = 0; i < n; ++i)
        if (buffer[i] == '\\') buffer[i] = '/';
    return n;
}

// ---- Errors -------------------------------------------------------------------------------------

void ReportFileError(int kind, const char* path)
{
    // Read once into a local, so that another thread clearing the hook after the test cannot turn
    // the call below into a null call.
    const FileErrorHookFn hook = FileErrorHook.load();
    const uint32_t flags = FileErrorFlags.load();
    if (!hook || flags == 0) return;
    if (kind == 0 && !(flags & 2)) return;
    if (kind == 1 && !(flags & 1)) return;
    const std::string message =
        std::string(kind == 1 ? "file not found.  -> " : "file open error.  -> ") + (path ? path : "");
    hook(message.c_str());
}

// ---- CDxFile ------------------------------------------------------------------------------------

bool CDxFile::OpenDisk(const std::string& path)
{
    // A failed open changes no field, so the object stays closed and OpenRead can go on to the
    // next candidate.
    if (!handle_.OpenRead(path)) return false;
    mode_ = kRead;
    position_ = 0;
    archived_ = false;
    return true;
}

bool CDxFile::OpenArchived(const ArchivedFileEntry& entry)
{
    const std::string dataFile = std::string("d\\") + entry.dataFileName;
    if (!handle_.OpenRead(dataFile)) return false;
    mode_ = kRead;
    // Positions are relative to the entry, not to the data file; ReadStep adds the entry's offset.
    position_ = 0;
    archived_ = true;
    entry_ = entry;
    return true;
}

bool CDxFile::OpenPacked(const uint8_t* data, uint32_t size)
{
    mode_ = kPacked;
    // The bytes are borrowed from the archive, not copied, so the archive must stay registered
    // while the file is open.
    memory_ = data;
    size_ = size;
    position_ = 0;
    return true;
}

bool CDxFile::OpenRead(const char* path)
{
    Close();
    if (!path) return false;
    const std::vector<int> roots = SetRoots();
    uint32_t packedSize = 0;
    if (AreSearchRootsEnabled()) {
        // All roots are tried in the packed archives before any is tried elsewhere, so a packed
        // file under a later root wins over a loose file under an earlier one.
        for (int i : roots) {
            const std::string candidate = MakeRootPath(i, path);
            if (const uint8_t* data = FindPackedFile(candidate.c_str(), &packedSize))
                return OpenPacked(data, packedSize);
        }
    }
    // Whatever the switch says, as the search has always done for the archive index and disk.
    for (int i : roots) {
        const std::string candidate = MakeRootPath(i, path);
        ArchivedFileEntry entry;
        // An index entry decides for its root: when its data file cannot be opened, a loose file
        // of the same name there is not tried and the search goes on to the next root.
        if (LookupArchivedFile(candidate.c_str(), &entry)) {
            if (OpenArchived(entry)) return true;
        } else if (IsDiskFile(candidate) && OpenDisk(candidate)) {
            return true;
        }
    }
    if (const uint8_t* data = FindPackedFile(path, &packedSize)) return OpenPacked(data, packedSize);
    ArchivedFileEntry entry;
    // The same rule holds for the bare path: once it is listed in an index, the disk is not a
    // fallback.
    if (LookupArchivedFile(path, &entry) ? OpenArchived(entry) : OpenDisk(path)) return true;
    ReportFileError(0, path);
    return false;
}

bool CDxFile::OpenWrite(const char* path)
{
    Close();
    if (!path) return false;
    std::vector<std::string> candidates;
    if (AreSearchRootsEnabled())
        for (int i : SetRoots()) candidates.push_back(MakeRootPath(i, path));
    candidates.emplace_back(path);
    // The first candidate that can be created wins, so the bare path is reached only when no root
    // accepts the file.
    for (const std::string& candidate : candidates) {
        if (handle_.Create(candidate)) {
            mode_ = kWrite;
            position_ = 0;
            return true;
        }
    }
    return false;
}

bool CDxFile::OpenMemory(const void* data, uint32_t size)
{
    Close();
    mode_ = kMemory;
    // Borrowed, so the caller must keep the data alive until the file is closed or opened anew. A
    // null pointer is accepted here but makes the later read fail.
    memory_ = static_cast<const uint8_t*>(data);
    size_ = size;
    position_ = 0;
    return true;
}

void CDxFile::Close()
{
    // The worker uses the handle and the buffer, so it must have ended before either goes away.
    // Cancelling takes effect between chunks; a chunk already in progress is finished first.
    if (worker_.joinable()) {
        if (workerRunning_) cancel_ = true;
        worker_.join();
    }
    handle_.Close();
    // A buffer passed in by the caller, or given away by TakeBuffer, is not ours to free.
    if (!callerOwned_) FreeUnlessPacked(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    position_ = 0;
    size_ = 0;
    done_ = 0;
    requested_ = 0;
    cancel_ = false;
    transferError_ = false;
    callerOwned_ = false;
    memory_ = nullptr;
    archived_ = false;
    entry_ = ArchivedFileEntry{};
    mode_ = kClosed;
}

uint32_t CDxFile::GetSize()
{
    if (mode_ == kMemory || mode_ == kPacked) return size_;
    // This is the size the index claims; GetReadableSize tells how much of it the data file really
    // holds.
    if (archived_) return entry_.size;
    if (!handle_.IsOpen()) return 0;
    // Zero doubles as "not asked yet", so an empty file is asked again each time, and any other
    // size stays cached until Close. Sizes above 32 bits are capped, and a failed query counts as
    // 0.
    if (size_ == 0) {
        const int64_t size = handle_.Size();
        size_ = size > 0 ? uint32_t(std::min<int64_t>(size, UINT32_MAX)) : 0;
    }
    return size_;
}

uint32_t CDxFile::GetReadableSize()
{
    const uint32_t size = GetSize();
    if (!archived_ || !handle_.IsOpen()) return size;
    const int64_t dataFileSize = handle_.Size();
    if (dataFileSize <= 0 || uint64_t(dataFileSize) <= entry_.offset) return 0;
    // An entry of 50 bytes at offset 100 in a 120-byte data file has 20 readable bytes.
    return uint32_t(std::min<uint64_t>(size, uint64_t(dataFileSize) - entry_.offset));
}

uint32_t CDxFile::Seek(int32_t distance, int origin)
{
    if (origin == FILE_BEGIN) position_ = 0;
    else if (origin == FILE_END) position_ = GetSize();
    if (distance == 0) return position_;
    if ((mode_ == kRead || mode_ == kWrite) && handle_.IsOpen()) handle_.Seek(distance, origin);
    // Summed in 64 bits so that negative distances work: -20 from FILE_END in a 100-byte file
    // gives 80. The result is not limited to the size; PrepareRead turns a position at or past the
    // end into a request for 0 bytes.
    position_ = uint32_t(int64_t(position_) + distance);
    return position_;
}

bool CDxFile::PrepareRead(void* buffer, uint32_t capacity, uint32_t count)
{
    const bool memoryMode = IsMemoryMode();
    if (memoryMode ? memory_ == nullptr : (mode_ != kRead || !handle_.IsOpen())) return false;
    // An earlier transfer may still be filling the buffer that is about to be replaced.
    JoinWorker();
    const uint32_t size = GetSize();
    // A count of 0 means the whole file.
    uint32_t requested = count == 0 ? size : std::min(count, size);
    if (!buffer) {
        // Sized by what the file really holds: an archive entry longer than its data file reads
        // what is there and then ends with a transfer error, without a buffer of the claimed size.
        const uint32_t readable = GetReadableSize();
        // Rounds up to whole 4096-byte blocks and adds 8: 5000 bytes need 8200, 4096 need 4104 and
        // an empty file gets 8. The extra 8 leave room for the two zero bytes below even when the
        // size is an exact multiple.
        const size_t bytes = ((size_t(readable) + 4095) / 4096) * 4096 + 8;
        auto* block = static_cast<uint8_t*>(std::malloc(bytes));
        if (!block) return false;
        // Two zero bytes end the data, so it can be read as text with either 8-bit or 16-bit
        // characters.
        block[readable] = 0;
        block[readable + 1] = 0;
        // The old buffer goes only after the new one was obtained, so a failed allocation leaves
        // it in place.
        if (!callerOwned_) FreeUnlessPacked(buffer_);
        buffer_ = block;
        capacity_ = readable;
        callerOwned_ = false;
    } else {
        if (capacity == 0) return false;
        if (!callerOwned_) FreeUnlessPacked(buffer_);
        buffer_ = static_cast<uint8_t*>(buffer);
        capacity_ = capacity;
        callerOwned_ = true;
        requested = std::min(requested, capacity);
    }
    // Limits the request to what follows the position: at 90 in a 100-byte file, a whole-file read
    // asks for 10 bytes.
    requested = std::min(requested, position_ < size ? size - position_ : 0u);
    requested_ = requested;
    done_ = 0;
    transferError_ = false;
    cancel_ = false;
    return true;
}

bool CDxFile::ReadAsync(void* buffer, uint32_t capacity, uint32_t count)
{
    if (!PrepareRead(buffer, capacity, count)) return false;
    // Memory sources are copied at once without a worker, so Poll reports the end straight away.
    if (IsMemoryMode()) return ReadChunk(requested_);
    StartWorker(false);
    return true;
}

bool CDxFile::ReadStep(uint32_t n)
{
    const uint32_t done = done_;
    // done_ does not pass requested_, so the subtraction cannot wrap. A finished transfer counts
    // as success.
    n = std::min(n, requested_ - done);
    if (n == 0) return true;
    if (mode_ == kMemory || mode_ == kPacked) {
        const uint32_t left = position_ < size_ ? size_ - position_ : 0;
        n = std::min(n, left);
        if (n) std::memcpy(buffer_ + done, memory_ + position_, n);
        position_ += n;
        done_ = done + n;
        return true;
    }
    // Never past the buffer, even when the file grew since the buffer was sized.
    n = std::min(n, capacity_ - std::min(capacity_, done));
    // Bytes are still wanted but the buffer is full. This is how an archive entry longer than its
    // data file ends in an error.
    if (n == 0) return false;
    // Added in 64 bits, because entry offset plus position may exceed 32 bits. The offset is
    // passed explicitly, so reading does not depend on where the handle stands.
    const uint64_t at = uint64_t(position_) + (archived_ ? entry_.offset : 0);
    const int64_t got = handle_.ReadAt(at, buffer_ + done, n);
    // Nothing more arrives at the end of the file: a file or archive entry shorter than its size
    // ends the transfer with an error instead of asking again forever.
    if (got <= 0) return false;
    // A short read is fine: the next step continues from the new position.
    position_ += uint32_t(got);
    done_ = done + uint32_t(got);
    return true;
}

bool CDxFile::ReadChunk(uint32_t n)
{
    if (!buffer_) return false;
    // Zero asks for the next chunk, cut to what is left.
    if (n == 0) n = std::min(chunkSize_, requested_ - done_);
    return ReadStep(n);
}

bool CDxFile::WriteStep(uint32_t n)
{
    const uint32_t done = done_;
    n = std::min(n, requested_ - done);
    if (n == 0) return true;
    // Unlike ReadStep, this writes wherever the handle stands, so writes must reach the handle in
    // order.
    const int64_t put = handle_.Write(buffer_ + done, n);
    if (put <= 0) return false;
    position_ += uint32_t(put);
    done_ = done + uint32_t(put);
    return true;
}

void CDxFile::RunTransfer(bool writing)
{
    // A cancelled transfer ends with done_ below requested_ but without transferError_, which sets
    // it apart from a failed one.
    while (done_ < requested_ && !cancel_) {
        const uint32_t n = std::min(chunkSize_, requested_ - done_);
        if (!(writing ? WriteStep(n) : ReadStep(n))) {
            transferError_ = true;
            break;
        }
        // The pause gives way to other work between chunks and is left out after the last one.
        if (pause_ && done_ < requested_) std::this_thread::sleep_for(std::chrono::milliseconds(pause_));
    }
}

void CDxFile::RunWorker(bool writing)
{
    RunTransfer(writing);
    {
        // Changed under the lock so that Poll cannot test the flag, miss the notification and then
        // sleep through its whole timeout.
        std::lock_guard lock(workerLock_);
        workerRunning_ = false;
    }
    workerEnded_.notify_all();
}

void CDxFile::StartWorker(bool writing)
{
    JoinWorker();
    cancel_ = false;
    // Set before the thread starts. Set afterwards, it could overwrite the false of a worker that
    // had already finished, and Poll would report a running transfer forever.
    workerRunning_ = true;
    worker_ = std::thread([this, writing] { RunWorker(writing); });
}

void CDxFile::JoinWorker()
{
    if (worker_.joinable()) worker_.join();
}

bool CDxFile::Read(void* buffer, uint32_t capacity, uint32_t count)
{
    if (!PrepareRead(buffer, capacity, count)) return false;
    // The caller waits for the whole transfer, so it runs on the caller's thread: a worker made
    // only to be joined at once costs a thread start for every file read.
    if (IsMemoryMode()) {
        if (!ReadChunk(requested_)) return false;
    } else {
        RunTransfer(false);
    }
    // Catches short transfers of every source. The bytes that did arrive stay in the buffer, and
    // done_ tells how many.
    if (done_ != requested_) {
        transferError_ = true;
        LogDataError(__func__, __LINE__, "file read ended early: %u of %u bytes%s%s", unsigned(done_),
                     unsigned(requested_), archived_ ? " from archive data file " : "",
                     archived_ ? entry_.dataFileName : "");
        return false;
    }
    return true;
}

int CDxFile::Poll(uint32_t milliseconds)
{
    // 2 means that nothing is running, also when no worker was started or it was already joined; 1
    // means still busy. Neither tells whether the transfer succeeded.
    if (!worker_.joinable()) return 2;
    std::unique_lock lock(workerLock_);
    // The condition is tested before waiting and after each wakeup, so Poll(0) is a plain query
    // and a spurious wakeup does not count as the end.
    const bool ended = workerEnded_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                             [this] { return !workerRunning_; });
    return ended ? 2 : 1;
}

void CDxFile::RequestCancel()
{
    // Without a running worker the request is dropped.
    if (workerRunning_) cancel_ = true;
}

void CDxFile::WaitDone(bool cancel)
{
    if (cancel) RequestCancel();
    JoinWorker();
}

bool CDxFile::PrepareWrite(const void* buffer, uint32_t count)
{
    if (!handle_.IsOpen() || mode_ != kWrite || count == 0 || !buffer) return false;
    JoinWorker();
    if (!callerOwned_) FreeUnlessPacked(buffer_);
    requested_ = count;
    // The data is borrowed and must stay valid until the worker has ended. The const is cast away
    // just to share buffer_ with reading; WriteStep does not change the bytes.
    buffer_ = const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer));
    callerOwned_ = true;
    done_ = 0;
    transferError_ = false;
    cancel_ = false;
    return true;
}

bool CDxFile::WriteAsync(const void* buffer, uint32_t count)
{
    if (!PrepareWrite(buffer, count)) return false;
    StartWorker(true);
    return true;
}

bool CDxFile::Write(const void* buffer, uint32_t count)
{
    // Writes are few (settings and save data); they keep the worker that an async write uses.
    if (!WriteAsync(buffer, count)) return false;
    JoinWorker();
    // done_ is final once the worker is joined; a write that failed part way leaves it below
    // requested_.
    return done_ == requested_;
}

bool CDxFile::WriteChunk()
{
    if (!handle_.IsOpen() || mode_ != kWrite || !buffer_) return false;
    // When the whole request has been written, this writes nothing and returns true.
    return WriteStep(std::min(chunkSize_, requested_ - done_));
}

// Bypasses the transfer state: position_, done_ and buffer_ stay as they are. It does not wait for
// a worker either, so call WaitDone after a WriteAsync before using it.
uint32_t CDxFile::WriteDirect(const void* buffer, uint32_t count)
{
    if (!handle_.IsOpen() || mode_ != kWrite || !buffer) return 0;
    const int64_t put = handle_.Write(buffer, count);
    return put > 0 ? uint32_t(put) : 0;
}

FileBytes CDxFile::TakeBuffer()
{
    if (!buffer_ || callerOwned_) return nullptr;
    // Marks the block as no longer ours, so Close and the next read leave it alone. It also makes
    // a second call return null.
    callerOwned_ = true;
    return FileBytes(buffer_);
}

std::optional<WholeFile> ReadWholeFile(const char* path)
{
    CDxFile file;
    // The null buffer makes Read allocate one, and the count of 0 asks for everything. An empty
    // file still gets a small block, so it yields a result of size 0, while a missing or short
    // file yields nullopt. Packed files are copied, so the result outlives the archive.
    if (!file.OpenRead(path) || !file.Read(nullptr, 0, 0)) return std::nullopt;
    WholeFile whole;
    whole.size = file.GetBytesDone();
    whole.data = file.TakeBuffer();
    if (!whole.data) return std::nullopt;
    return whole;
}

// ---- CStopwatch ---------------------------------------------------------------------------------

int64_t GetTimeTicks()
{
    // The steady clock does not jump when the system time is set, so differences cannot turn
    // negative.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ticks are nanoseconds, hence 1000000000 per second.
CStopwatch::CStopwatch() : frequency_(1000000000) { Reset(); }

void CStopwatch::Reset()
{
    // Zero means running; any other value is the moment the watch was paused.
    pauseStart_ = 0;
    start_ = last_ = GetTimeTicks();
}

float CStopwatch::Control(int command)
{
    // While paused, time stands still at pauseStart_. Command 1 resumes and needs the real time to
    // measure how long the pause lasted.
    const int64_t now = (pauseStart_ == 0 || command == 1) ? GetTimeTicks() : pauseStart_;
    // The tick difference is taken in integers before this conversion, so short intervals keep
    // their precision even when the clock value is large.
    const auto seconds = [this](int64_t ticks) { return float(double(ticks) / double(frequency_)); };
    switch (command) {
    case 0:
        start_ = last_ = now;
        return 0;
    case 1:
        last_ = now;
        // Moving the start forward removes the pause from the elapsed time: started at 0 s, paused
        // at 5 s and resumed at 8 s, the start becomes 3 s, and at 9 s command 5 returns 6.
        if (pauseStart_ != 0) start_ += now - pauseStart_;
        pauseStart_ = 0;
        return 0;
    case 2:
        // Pausing again keeps the first pause moment, because now is already frozen there.
        pauseStart_ = now;
        last_ = now;
        return 0;
    case 3:
        // Advances a paused watch by a tenth of a second, for single steps. Command 1 then
        // subtracts that much less, so the step stays in the elapsed time.
        pauseStart_ += frequency_ / 10;
        return 0;
    case 4: return seconds(now);
    case 5: return seconds(now - start_);
    case 6: {
        const float result = seconds(now - last_);
        // Each call measures from the one before it. Commands 0, 1 and 2 move last_ too, so the
        // first interval after a resume leaves out the pause.
        last_ = now;
        return result;
    }
    default: return -1;
    }
}
