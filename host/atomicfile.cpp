#include "host/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/file.h"

namespace host {
namespace {

// Where a game path lies on disk: its folder (a real folder) and its file name (the existing
// entry's letter case when one exists).
struct HostTarget {
    std::string folder;
    std::string name;
    std::string gameFolder;  // the folder as a game path ("" for the data folder itself)
};

bool IsRealFolder(const std::string& hostPath)
{
    struct stat st {};
    return lstat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EntryExists(const std::string& hostPath)
{
    struct stat st {};
    return lstat(hostPath.c_str(), &st) == 0;
}

std::optional<HostTarget> LocateTarget(std::string_view path, std::string* error)
{
    auto parts = SplitDataPath(path);
    if (!parts || parts->empty()) {
        if (error) *error = "the path is outside the data folder";
        return std::nullopt;
    }
    HostTarget target;
    for (size_t i = 0; i + 1 < parts->size(); ++i) {
        if (i) target.gameFolder += "/";
        target.gameFolder += (*parts)[i];
    }
    if (target.gameFolder.empty()) {
        target.folder = GetDataFolder();
    } else {
        auto folder = ResolveExistingPath(target.gameFolder);
        if (!folder) {
            if (error) *error = "the folder does not exist";
            return std::nullopt;
        }
        target.folder = *folder;
    }
    if (!IsRealFolder(target.folder)) {
        if (error) *error = "the folder is not a real folder";
        return std::nullopt;
    }
    target.name = parts->back();
    if (auto existing = ResolveExistingPath(path)) {
        target.name = existing->substr(existing->find_last_of('/') + 1);
    }
    return target;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        done += size_t(put);
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool Fail(std::string* error, const char* what)
{
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

} // namespace

std::string TemporaryPathFor(std::string_view path)
{
    return std::string(path) + ".tmp";
}

bool RemoveLeftoverTemporaryFile(std::string_view path)
{
    auto target = LocateTarget(path, nullptr);
    if (!target) return false;
    const std::string temporary = target->folder + "/" + target->name + ".tmp";
    struct stat st {};
    if (lstat(temporary.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(temporary.c_str()) == 0;
}

bool ReplaceFileAtomically(std::string_view path, std::span<const uint8_t> bytes, std::string* error)
{
    auto target = LocateTarget(path, error);
    if (!target) return false;
    const std::string finalPath = target->folder + "/" + target->name;
    const std::string temporary = finalPath + ".tmp";
    RemoveLeftoverTemporaryFile(path);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "cannot create the temporary file");
    const bool written = WriteAll(fd, bytes);
    const int writeErrno = errno;
    const bool synced = written && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !synced || !closed) {
        if (!written) errno = writeErrno;
        Fail(error, written ? "cannot flush the temporary file" : "cannot write the temporary file");
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), finalPath.c_str()) != 0) {
        Fail(error, "cannot rename the temporary file");
        unlink(temporary.c_str());
        return false;
    }
    SyncFolder(target->folder);
    return true;
}

std::optional<std::string> KeepDamagedFile(std::string_view path)
{
    auto target = LocateTarget(path, nullptr);
    if (!target) return std::nullopt;
    const std::string current = target->folder + "/" + target->name;
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    for (int n = 0; n < 10000; ++n) {
        const std::string name = target->name + ".damaged" + (n ? "." + std::to_string(n) : "");
        const std::string candidate = target->folder + "/" + name;
        if (EntryExists(candidate)) continue;
        if (rename(current.c_str(), candidate.c_str()) != 0) return std::nullopt;
        SyncFolder(target->folder);
        return target->gameFolder.empty() ? name : target->gameFolder + "/" + name;
    }
    return std::nullopt;
}

} // namespace host
