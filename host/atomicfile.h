// Save files on the host: whole-file replacement that never leaves a half-written file, and keeping
// a damaged file aside.
//
// A save file is replaced through ReplaceFile (host/file.h): a temporary file beside it (created
// exclusively), written whole, flushed, renamed over the target, the folder flushed. A crash or a
// full disk at any point leaves either the old file or the new one, never a mix. A file that its
// reader found damaged is renamed to the first free "<name>.damaged", "<name>.damaged.1", ... so
// that nothing the player had is lost when defaults are written in its place.
//
// Paths are game paths under the data folder (see host/file.h). The target's folder must be a real
// folder inside the data folder: a symbolic link in its place is refused, so a write never lands
// outside the data folder. A symbolic link at the target itself is replaced by the new regular file;
// the file it pointed at is left alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

// Replaces the file at `path` with `bytes`. False (with a reason in `error`) when the folder is
// missing or not a real folder, the temporary file cannot be made, a write comes up short, or the
// flush or the rename fails; the old file is then untouched and no temporary file is left.
[[nodiscard]] bool ReplaceFileAtomically(std::string_view path, std::span<const uint8_t> bytes,
                                         std::string* error = nullptr);

// Renames the file at `path` to the first free "<path>.damaged", "<path>.damaged.1", ...; returns
// the game path it now has, nullopt when there is no such file or the rename fails.
std::optional<std::string> KeepDamagedFile(std::string_view path);

// Writes `bytes` (the damaged file as it was read) to the first free "<path>.damaged",
// "<path>.damaged.1", ... and leaves the file at `path` where it is: for a file whose contents are
// still taken, so that it stays in place until the next save replaces it. A copy that already
// holds these bytes (the same damaged file met at an earlier start) is kept as the one copy and
// nothing is written. Returns the game path of the copy, nullopt when it cannot be written.
std::optional<std::string> KeepDamagedCopy(std::string_view path, std::span<const uint8_t> bytes);

// Removes a temporary file that an interrupted replacement left beside `path`; true when one was
// removed.
bool RemoveLeftoverTemporaryFile(std::string_view path);

} // namespace host
