// Profile-style ini writes: one value changed in an ini file on disk, the file created when
// missing. Sections and keys match without regard to ASCII case; lines are written with CR LF.
#pragma once

namespace host {

// Sets section/key to value: the key's line is replaced, or added at the end of its section, or
// the section is added at the end of the file. A null value deletes the key, a null key the whole
// section. The path is a game path (under the data folder); its folder must exist. False when the
// file cannot be read or written.
bool WriteProfileString(const char* section, const char* key, const char* value, const char* path);

} // namespace host
