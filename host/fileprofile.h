// Profile-style ini writes: values changed in an ini file on disk, the file created when missing.
// Sections and keys match without regard to ASCII case; lines are written with CR LF, every
// other line is kept as it was. Each write replaces the file in one step (host/file.h
// ReplaceFile), so the file holds either the old text or the new one.
#pragma once

#include <span>

#include "host/file.h"

namespace host {

// One change: section/key to value. A null value deletes the key, a null key the whole section.
struct ProfileValue {
    const char* section;
    const char* key;
    const char* value;
};

// Applies the changes in order to the file's text with one read and one replacement: a key's line
// is replaced, or added after the last line of its section, or the section is added at the end of
// the file. The path is a game path (under the data folder); its folder must exist. A symbolic
// link at the path is not read through: the file made in its place holds only the changes.
// Failed when the file cannot be read.
ReplaceResult WriteProfileStrings(const char* path, std::span<const ProfileValue> values);

// One change; true when the file was written (also when a link was replaced by it).
bool WriteProfileString(const char* section, const char* key, const char* value, const char* path);

} // namespace host
