/*
 * Gives scripts read-only files that live wholly in memory. A path is checked first, then the
 * whole file is read, and the io library's later reads, seeks and tells only move a position
 * inside that copy. The position stays between 0 and the file's size, which the read and
 * end-of-file hooks rely on.
 */
#include "code/squirrelfunc/sqdatapath.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/squirrel/sqstdio.h"

bool IsScriptDataPath(const char* path)
{
    if (path == nullptr || *path == '\0') return false;
    if (path[0] == '/' || path[0] == '\\' || std::strchr(path, ':') != nullptr) return false;
    const char* part = path;
    for (const char* p = path;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            // Only a part of exactly two dots is refused: "a/../b" fails at its second separator,
            // while "a..b" passes. The terminator closes a part too, so a trailing ".." is caught
            // before the loop ends.
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*p == '\0') break;
            part = p + 1;
        }
    }
    return true;
}

std::optional<std::string> ReadScriptDataText(const char* path)
{
    if (!IsScriptDataPath(path)) return std::nullopt;
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) return std::nullopt;
    const char* text = file->text();
    return std::string(text, std::find(text, text + file->size, '\0'));
}

namespace {

// An open script file: the whole file in memory and a read position.
struct ScriptFile {
    WholeFile file;
    SQInteger position = 0;
};

ScriptFile* AsFile(SQFILE f) { return static_cast<ScriptFile*>(f); }

SQFILE OpenHook(const SQChar* filename, const SQChar* mode)
{
    // Scripts read; any mode that writes, appends or updates is refused.
    if (mode == nullptr || std::strpbrk(mode, "wa+") != nullptr) return nullptr;
    if (!IsScriptDataPath(filename)) return nullptr;
    std::optional<WholeFile> file = ReadWholeFile(filename);
    if (!file) return nullptr;
    // The io library holds this as its opaque file handle; CloseHook deletes it.
    return new ScriptFile{std::move(*file), 0};
}

SQInteger ReadHook(void* buffer, SQInteger size, SQFILE f)
{
    ScriptFile* file = AsFile(f);
    const SQInteger left = static_cast<SQInteger>(file->file.size) - file->position;
    // A negative request counts as 0 and a long one is cut to what is left: with 10 bytes and
    // position 8, asking for 5 copies 2.
    const SQInteger n = std::clamp<SQInteger>(size, 0, std::max<SQInteger>(left, 0));
    if (n > 0) std::memcpy(buffer, file->file.data.get() + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

SQInteger WriteHook(const void*, SQInteger, SQFILE) { return 0; }

SQInteger SeekHook(SQFILE f, SQInteger offset, SQInteger origin)
{
    ScriptFile* file = AsFile(f);
    const int64_t size = file->file.size;
    int64_t base = 0;
    switch (origin) {
    case SQ_SEEK_CUR: base = file->position; break;
    case SQ_SEEK_END: base = size; break;
    case SQ_SEEK_SET: base = 0; break;
    default: return -1;
    }
    const int64_t target = base + offset;
    // Seeking exactly to the end is allowed. A refused seek leaves the position as it was.
    if (target < 0 || target > size) return -1;
    file->position = static_cast<SQInteger>(target);
    return 0;
}

SQInteger TellHook(SQFILE f) { return AsFile(f)->position; }
SQInteger FlushHook(SQFILE) { return 0; }

SQInteger CloseHook(SQFILE f)
{
    delete AsFile(f);
    return 0;
}

SQInteger EofHook(SQFILE f)
{
    const ScriptFile* file = AsFile(f);
    return file->position >= static_cast<SQInteger>(file->file.size) ? 1 : 0;
}

const SQFileHooks kScriptFileHooks = {OpenHook, ReadHook, WriteHook, SeekHook, TellHook, FlushHook, CloseHook, EofHook};

}  // namespace

void InstallScriptFileHooks()
{
    static std::once_flag once;
    // Every CSquirrel constructor comes through here; the flag lets only the first call set the
    // hooks.
    std::call_once(once, [] { sqstd_setfilehooks(&kScriptFileHooks); });
}
