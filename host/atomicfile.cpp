/*
 * Replaces files in the data folder and sets damaged ones aside under a free name. The public
 * functions first go through LocateTarget, which turns a game path into a real folder and a file
 * name and refuses paths outside the data folder or in a missing or linked folder. Existence
 * checks use the disk path built from that, while renames and writes take game paths, so both
 * forms are kept side by side. KeepDamagedFile moves the file away; KeepDamagedCopy leaves it and
 * writes a copy.
 */
#include "host/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    // lstat does not follow links, so a symbolic link to a folder is not accepted as one.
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
    // Joins all parts but the last: save, a and b.dat give the folder "save/a". A single part
    // leaves it empty, meaning the data folder.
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
    // Taking the name from disk makes the ".tmp" and ".damaged" names follow the existing file's
    // spelling. A file that does not exist yet keeps the requested one.
    if (auto existing = ResolveExistingPath(path)) {
        target.name = existing->substr(existing->find_last_of('/') + 1);
    }
    return target;
}

void SyncFolder(const std::string& folder)
{
    // Syncing the folder makes a rename in it durable, not just the file's contents. This is best
    // effort: failures are not reported.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

bool RemoveLeftoverTemporaryFile(std::string_view path)
{
    auto target = LocateTarget(path, nullptr);
    if (!target) return false;
    const std::string temporary = target->folder + "/" + target->name + ".tmp";
    struct stat st {};
    // A folder of that name is left alone. If the entry is a link, unlink removes the link and not
    // what it points to.
    if (lstat(temporary.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(temporary.c_str()) == 0;
}

bool ReplaceFileAtomically(std::string_view path, std::span<const uint8_t> bytes, std::string* error)
{
    // Run for its checks and its error text; the located target itself is not needed, because
    // ReplaceFile takes the game path.
    if (!LocateTarget(path, error)) return false;
    const ReplaceResult result =
        ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    switch (result) {
    case ReplaceResult::Replaced:
    case ReplaceResult::ReplacedLink: return true;
    case ReplaceResult::NotAFile:
        if (error) *error = "something other than a file is in its place";
        return false;
    case ReplaceResult::ReadOnly:
        if (error) *error = "the file is read-only";
        return false;
    case ReplaceResult::Failed: break;
    }
    if (error) *error = std::string("the new file could not be written whole or renamed: ") + std::strerror(errno);
    return false;
}

std::optional<std::string> KeepDamagedFile(std::string_view path)
{
    auto target = LocateTarget(path, nullptr);
    if (!target) return std::nullopt;
    struct stat st {};
    if (lstat((target->folder + "/" + target->name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    const std::string current = target->gameFolder.empty() ? target->name : target->gameFolder + "/" + target->name;
    // Tries "x.damaged", then "x.damaged.1", "x.damaged.2" and so on, and takes the first free
    // name, so files kept earlier are not overwritten. After 10000 taken names it gives up.
    for (int n = 0; n < 10000; ++n) {
        const std::string name = target->name + ".damaged" + (n ? "." + std::to_string(n) : "");
        if (EntryExists(target->folder + "/" + name)) continue;
        const std::string kept = target->gameFolder.empty() ? name : target->gameFolder + "/" + name;
        if (!RenameToNewPath(current, kept)) return std::nullopt;
        // Done after the rename so that the new name survives a power loss. The caller gets the
        // game path, not the disk path.
        SyncFolder(target->folder);
        return kept;
    }
    return std::nullopt;
}

std::optional<std::string> KeepDamagedCopy(std::string_view path, std::span<const uint8_t> bytes)
{
    auto target = LocateTarget(path, nullptr);
    if (!target) return std::nullopt;
    for (int n = 0; n < 10000; ++n) {
        const std::string name = target->name + ".damaged" + (n ? "." + std::to_string(n) : "");
        const std::string kept = target->gameFolder.empty() ? name : target->gameFolder + "/" + name;
        // The file stays in place and is read again at every start: a copy of these very bytes
        // kept before is the one copy, and no further one is written.
        if (HostFileHoldsBytes(target->folder + "/" + name,
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
            return kept;
        }
        // Reached when this name does not hold the same bytes: a taken name moves on to the next
        // number, a free one is written below.
        if (EntryExists(target->folder + "/" + name)) continue;
        // Writing through the atomic replace avoids leaving a half-written copy under the kept
        // name.
        if (!ReplaceFileAtomically(kept, bytes)) return std::nullopt;
        return kept;
    }
    return std::nullopt;
}

} // namespace host
