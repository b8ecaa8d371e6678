/*
 * Runs each check, read or write to its end on the calling thread and publishes its progress in
 * two file-wide atomics that other threads can poll. All three operations share the one status
 * word, so their results overwrite each other and callers must run one at a time. A read hands
 * back either the whole file or an empty vector. A write creates the folder first, then swaps the
 * new content in and logs a failure.
 */
#include "platform/cloud/saveio.h"

#include <span>
#include <string>

#include "host/atomicfile.h"
#include "host/file.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

std::atomic<int32_t> g_status{kSaveIoDone};
std::atomic<int32_t> g_existence{kSaveFileMissing};
std::atomic<bool> g_ignoreErrors{false};

// The folder part of a game path ("\" or "/" separated).
std::string FolderOf(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    // "a/b\c.sav" gives "a/b"; a bare file name gives an empty string, which makes the write skip
    // folder creation.
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

std::atomic<int32_t>& SaveIoStatusWord() { return g_status; }
std::atomic<int32_t>& SaveFileExistenceWord() { return g_existence; }

void CheckSaveFile(const char* path)
{
    g_status = kSaveIoBusy;
    g_existence = kSaveFileTesting;
    // Stored before the status goes to done, so a poller that waits for done reads the new answer.
    // A directory at the path counts as missing.
    g_existence = host::GetPathKind(path ? path : "") == host::PathKind::File ? kSaveFilePresent : kSaveFileMissing;
    g_status = kSaveIoDone;
}

void ReadSaveFile(const char* path, std::vector<uint8_t>& out, size_t capacity)
{
    g_status = kSaveIoBusy;
    out.clear();
    host::File file;
    if (path == nullptr || !file.OpenRead(path)) {
        g_status = kSaveIoNotOpenable;
        return;
    }
    g_status = kSaveIoReading;
    const int64_t size = file.Size();
    if (size < 0 || uint64_t(size) > capacity) {
        g_status = kSaveIoFailed;
        return;
    }
    out.resize(size_t(size));
    // An empty file skips the read and still ends as done, with `out` empty.
    const int64_t got = size ? file.ReadAt(0, out.data(), out.size()) : 0;
    if (got != size) {
        out.clear();
        g_status = kSaveIoFailed;
        return;
    }
    g_status = kSaveIoDone;
}

void WriteSaveFile(size_t size, const char* path, const uint8_t* buffer)
{
    g_status = kSaveIoBusy;
    const std::string target = path ? path : "";
    const std::string folder = FolderOf(target);
    if (!folder.empty() && host::GetPathKind(folder) != host::PathKind::Directory) CreateDirectoryPath(folder.c_str());
    g_status = kSaveIoWriting;
    std::string problem;
    const bool written = buffer != nullptr &&
                         host::ReplaceFileAtomically(target, std::span<const uint8_t>(buffer, size), &problem);
    // Cleared on success and failure alike, so the switch has to be set again before each write.
    g_ignoreErrors = false;
    if (!written) {
        LogDataError("WriteSaveFile", __LINE__, "save file not written: %s (%s)", target.c_str(), problem.c_str());
        g_status = kSaveIoFailed;
        return;
    }
    g_status = kSaveIoDone;
}

void SetSaveWriteErrorsIgnored(bool ignored) { g_ignoreErrors = ignored; }
bool AreSaveWriteErrorsIgnored() { return g_ignoreErrors; }
