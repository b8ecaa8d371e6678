// The system strings: the short texts every screen shares (choice and key-guide captions, return
// labels, result and mode words), read once from "./System/str_jp/sysstring.ini", section
// "STRINGTABLE", into a table indexed by fixed ids. Each language folder holds its own copy of the
// file; the table is released and loaded again when the language changes.
#pragma once

#include <cstdint>

enum SysStringId : int32_t {
    SYSSTR_YES = 0, SYSSTR_NO = 1, SYSSTR_ACCEPT = 2, SYSSTR_CANCEL = 3, SYSSTR_YES_E = 4,
    SYSSTR_NO_E = 5, SYSSTR_ACCEPT_E = 6, SYSSTR_CANCEL_E = 7, SYSSTR_OK_E = 8, SYSSTR_SELECT = 9,
    SYSSTR_RETURN = 24, SYSSTR_PADSETTING = 25, SYSSTR_KEYGUIDE = 26, SYSSTR_KEYINPUT = 27,
    SYSSTR_JOINPADWAIT = 46, SYSSTR_JOINPADWAIT_ALL = 47, SYSSTR_CONTROLPADWAIT = 48,
    SYSSTR_DEFAULTITEM = 49, SYSSTR_DEFAULTALLITEM = 50, SYSSTR_EXITMENU = 52,
};

// The number of keys of the built-in key table and the table's size after a load.
constexpr int kSysStringKeyCount = 176;
constexpr int kSysStringTableSize = 178;

// Reads the file and fills the table: a key that is missing or has an empty value gives "*";
// values are trimmed and cut to 255 bytes. A missing file leaves an empty table. Returns 1.
int LoadSystemStrings();
// "" while no table exists; null for an id outside the table; else the entry (null for the ids
// without a key, 78 and 122).
const char* GetSysString(int32_t id);
// Null for an id outside the table (or without a table), else the entry.
const char* GetSysStringOrNull(int32_t id);
// Replaces an entry with a copy of the text (a null or empty text leaves it null); other ids are
// ignored.
void SetSysString(int32_t id, const char* text);
void ResizeSysStrings(int32_t count);
// Frees every entry and the table; lookups give "" until the next load.
void FreeSysStrings();
// The key of an id ("YES", ...), null for an id without a key.
const char* GetSysStringKey(int32_t id);
