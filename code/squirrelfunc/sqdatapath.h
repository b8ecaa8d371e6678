// File access that scripts get: paths relative to the data folder only, read through the file
// layer, never written.
#pragma once

#include <optional>
#include <string>

// True for a relative path that stays inside the data folder: no leading separator, no drive,
// no ".." part.
bool IsScriptDataPath(const char* path);
// The whole file as text up to its first NUL byte; nullopt when the path is refused or the file
// cannot be read.
std::optional<std::string> ReadScriptDataText(const char* path);
// Routes the io library's files through the file layer, read-only (process-wide, idempotent).
void InstallScriptFileHooks();
