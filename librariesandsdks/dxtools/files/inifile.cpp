/*
 * Reads ini texts by moving pointers through one NUL-terminated buffer, and passes writes to the
 * host's profile functions. A load indexes the section headers; a lookup then finds its section,
 * walks the lines below it up to the next "[" and hands back a pointer to the value, which the
 * typed getters convert or copy. Section lookups also set the cursor that the key walk starts
 * from. Write mode holds no text, so reads then answer with their defaults.
 */
#include "librariesandsdks/dxtools/files/inifile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/fileprofile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

// Leaves room for the NUL in CIniSection::name, which has 32 bytes.
constexpr size_t kMaxSectionName = 31;
constexpr size_t kMaxComparedKey = 64;
constexpr size_t kMaxScannedSectionName = 61;

// p[1] is read only after p[0] proved to be a slash, so a pointer to the closing NUL is fine.
bool IsCommentStart(const char* p) { return p[0] == '/' && p[1] == '/'; }

// The start of the next line (past the CR and a LF after it), or null at the end of the text.
const char* NextLine(const char* p)
{
    // Only a CR ends a line, so a text with bare LFs counts as a single line. After a final CR LF
    // the result points to the closing NUL and is not null, so callers test both.
    const char* cr = std::strchr(p, '\r');
    if (!cr) return nullptr;
    p = cr + 1;
    if (*p == '\n') ++p;
    return p;
}

} // namespace

const char* SkipIniBlankLines(const char* p)
{
    if (!p) return p;
    for (;;) {
        // Each pass takes at most one CR, LF, tab and space, then a comment up to its line end.
        // Passes repeat until one moves nothing, which also strips the indentation of the line
        // reached.
        const char* before = p;
        if (*p == '\r') ++p;
        if (*p == '\n') ++p;
        if (*p == '\t') ++p;
        if (*p == ' ') ++p;
        if (IsCommentStart(p)) {
            while (*p && *p != '\r') ++p;
            if (*p == '\r') ++p;
            if (*p == '\n') ++p;
        }
        if (p == before || !*p) return p;
    }
}

// Returns 0 both when the line has no separator and when it starts with one, so callers treat 0 as
// "no key here". The start of a "//" comment stops the search as well, whatever the set holds.
int FindIniSeparator(const char* line, const char* set)
{
    for (int i = 0; line[i]; ++i) {
        if (line[i] == '\r') return 0;
        if (std::strchr(set, line[i]) || IsCommentStart(line + i)) return i;
    }
    return 0;
}

// Measures up to the line end or a comment, then drops trailing blanks: "640 // px" gives 3.
int IniTokenLength(const char* p)
{
    int n = 0;
    while (p[n] && p[n] != '\r' && !IsCommentStart(p + n)) ++n;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
    return n;
}

int CopyIniKey(const char* line, char* buffer, int length)
{
    int n = FindIniSeparator(line, "\t=,");
    // Only spaces need trimming, as a tab before the separator already ended the search.
    if (n == 0) return 0;
    while (n > 0 && line[n - 1] == ' ') --n;
    n = std::min(n, std::max(length, 0));
    std::memcpy(buffer, line, size_t(n));
    buffer[n] = 0;
    return 1;
}

const char* FindIniValueStart(const char* line)
{
    // The tab is left out of this set: in "k<tab>= 5" the search must pass it and stop at "=", so
    // that the value is 5.
    const int i = FindIniSeparator(line, "=,");
    if (i == 0) return nullptr;
    const char* p = line + i + 1;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

const char* FindIniSectionInText(const char* text, const char* name)
{
    if (!text || !name || std::strlen(name) > kMaxScannedSectionName) return nullptr;
    const std::string pattern = "[" + std::string(name) + "]";
    for (const char* p = SkipIniBlankLines(text); p && *p;) {
        if (std::strncmp(p, pattern.c_str(), pattern.size()) == 0) return p;
        p = NextLine(p);
        if (p) p = SkipIniBlankLines(p);
    }
    return nullptr;
}

bool CIniFile::Load(const char* path)
{
    // Clearing first means a failed load leaves no text behind, and later lookups give their
    // defaults.
    Clear();
    auto whole = ReadWholeFile(path);
    if (!whole) return false;
    ownedText_ = std::move(whole->data);
    // The line helpers stop only at a NUL, so the loaded bytes must end with one.
    text_ = reinterpret_cast<const char*>(ownedText_.get());
    fileName_ = path;
    writeMode_ = false;
    IndexSections();
    return true;
}

bool CIniFile::LoadFromMemory(const char* text)
{
    Clear();
    text_ = text ? text : "";
    writeMode_ = false;
    IndexSections();
    return true;
}

bool CIniFile::OpenForWrite(const char* path)
{
    Clear();
    fileName_ = path ? path : "";
    writeMode_ = true;
    return true;
}

// The index, the remembered section and the cursor all point into the text, so they must be
// dropped together with it. The file name and the mode stay; the functions that open a text or
// file set what they need.
void CIniFile::Clear()
{
    ownedText_.reset();
    text_ = nullptr;
    lastName_[0] = 0;
    lastStart_ = nullptr;
    cursor_ = nullptr;
    keySteps_ = 0;
    sections_.clear();
}

void CIniFile::IndexSections()
{
    for (const char* p = SkipIniBlankLines(text_); p && *p;) {
        if (*p == '[') {
            // The name runs to the first "]" after the "[", even past the end of the line.
            const char* close = std::strchr(p + 1, ']');
            const size_t length = close ? size_t(close - (p + 1)) : 0;
            // Empty names and names over 31 characters stay out of the index; FindSection still
            // reaches the longer ones by scanning the text. The zeroed struct supplies the NUL
            // after the copied name.
            if (length >= 1 && length <= kMaxSectionName) {
                CIniSection section{};
                std::memcpy(section.name, p + 1, length);
                section.start = p;
                sections_.push_back(section);
            }
        }
        p = NextLine(p);
        if (p) p = SkipIniBlankLines(p);
    }
}

const char* CIniFile::FindIndexedSection(const char* name) const
{
    if (!name) return nullptr;
    // Entries are in text order, so the first of two sections with the same name wins.
    for (const CIniSection& section : sections_)
        if (std::strcmp(section.name, name) == 0) return section.start;
    return nullptr;
}

void CIniFile::Remember(const char* name, const char* start)
{
    // A name that does not fit leaves the previous entry in place, which still pairs its own name
    // with its own start.
    if (std::strlen(name) >= sizeof lastName_) return;
    std::strcpy(lastName_, name);
    lastStart_ = start;
}

const char* CIniFile::FindSection(const char* name)
{
    if (!name || !text_) return nullptr;
    const char* start = nullptr;
    // A remembered miss has a null start and is searched for again.
    if (lastStart_ && std::strcmp(lastName_, name) == 0) {
        start = lastStart_;
    } else {
        start = FindIndexedSection(name);
        Remember(name, start);
        if (!start) {
            start = FindIniSectionInText(text_, name);
            Remember(name, start);
        }
    }
    // A lookup that finds its section moves the cursor to the header, so reading a value in the
    // middle of a NextKey walk restarts that walk.
    if (start) cursor_ = start;
    return start;
}

const char* CIniFile::FindValue(const char* section, const char* key)
{
    const char* p = FindSection(section);
    if (!p || !key) return p;
    const std::string_view wanted(key);
    for (;;) {
        // Stepping first skips the header line, and later the line that did not match.
        p = NextLine(p);
        if (!p) return nullptr;
        p = SkipIniBlankLines(p);
        if (!*p || *p == '[') return nullptr;
        if (*p != key[0]) continue;
        size_t n = size_t(FindIniSeparator(p, "\t=,"));
        if (n == 0) continue;
        while (n > 0 && p[n - 1] == ' ') --n;
        // Only the first 64 characters of the file's key count: a 70-character key matches a
        // wanted key made of its first 64, and a wanted key longer than 64 matches nothing.
        if (std::string_view(p, std::min(n, kMaxComparedKey)) == wanted) return FindIniValueStart(p);
    }
}

int CIniFile::GetInt(const char* section, const char* key, int defaultValue)
{
    if (writeMode_) return defaultValue;
    const char* value = FindValue(section, key);
    // atoi stops at the first character that is no digit, so a trailing comment needs no trimming.
    // An empty value reads as 0, not as the default.
    return value ? std::atoi(value) : defaultValue;
}

float CIniFile::GetFloat(const char* section, const char* key, float defaultValue)
{
    if (writeMode_) return defaultValue;
    const char* value = FindValue(section, "LoopPos");
    return value ? float(std::atof(value)) : defaultValue;
}

int CIniFile::GetString(const char* section, const char* key, char* buffer, int length)
{
    if (writeMode_ || !buffer || length < 1) return 0;
    const char* value = FindValue(section, key);
    if (!value) return 0;
    // One byte is kept for the NUL. An empty value also returns 0, but it sets the buffer to an
    // empty string, unlike a missing key.
    const int n = std::min(IniTokenLength(value), length - 1);
    std::memcpy(buffer, value, size_t(n));
    buffer[n] = 0;
    return n;
}

std::string CIniFile::GetString(const char* section, const char* key, const std::string& defaultValue)
{
    if (writeMode_) return defaultValue;
    const char* value = FindValue(section, key);
    return value ? std::string(value, size_t(IniTokenLength(value))) : defaultValue;
}

int CIniFile::NextKey(char* buffer)
{
    // Counts every call, including the one that finds no further key.
    ++keySteps_;
    if (!cursor_ || !buffer) return 0;
    const char* p = NextLine(cursor_);
    if (!p || !*p) return 0;
    p = SkipIniBlankLines(p);
    if (!*p || *p == '[') return 0;
    cursor_ = p;
    // A line without a separator gives an empty key but still returns 1, so it does not end the
    // walk.
    if (!CopyIniKey(p, buffer, int(kMaxKey))) buffer[0] = 0;
    return 1;
}

int CIniFile::GetCurrentValue(char* buffer)
{
    if (writeMode_ || !cursor_ || !buffer) return 0;
    const char* value = FindIniValueStart(cursor_);
    if (!value) return 0;
    const int n = std::min(IniTokenLength(value), int(kMaxValue));
    std::memcpy(buffer, value, size_t(n));
    buffer[n] = 0;
    return n;
}

namespace {

// 1 when the file holds the values; a log line for everything but a plain replacement.
int ReportProfileWrite(host::ReplaceResult result, const std::string& path)
{
    switch (result) {
    case host::ReplaceResult::Replaced:
        return 1;
    case host::ReplaceResult::ReplacedLink:
        LogDataError("CIniFile::WriteValues", __LINE__,
                     "%s was a symbolic link: replaced by a regular file, the file it pointed to is untouched",
                     path.c_str());
        return 1;
    case host::ReplaceResult::NotAFile:
        LogDataError("CIniFile::WriteValues", __LINE__, "%s is not a file: nothing written", path.c_str());
        return 0;
    case host::ReplaceResult::ReadOnly:
        LogDataError("CIniFile::WriteValues", __LINE__, "%s is read-only: nothing written", path.c_str());
        return 0;
    case host::ReplaceResult::Failed:
        // Leaves the switch for the failure message below, which a result outside the listed ones
        // would reach too.
        break;
    }
    LogDataError("CIniFile::WriteValues", __LINE__, "%s could not be written: left as it was", path.c_str());
    return 0;
}

}  // namespace

int CIniFile::WriteValues(std::span<const IniValue> values)
{
    if (!writeMode_) return 0;
    std::vector<host::ProfileValue> changes;
    changes.reserve(values.size());
    // The changes only borrow the strings' characters, so the values must stay unchanged until the
    // write returns.
    for (const IniValue& v : values) changes.push_back({v.section.c_str(), v.key.c_str(), v.text.c_str()});
    return ReportProfileWrite(host::WriteProfileStrings(fileName_.c_str(), changes), fileName_);
}

int CIniFile::WriteString(const char* section, const char* key, const char* text)
{
    // Only the section is checked here; a null key or text is passed on as it is.
    if (!writeMode_ || !section) return 0;
    const host::ProfileValue change{section, key, text};
    return ReportProfileWrite(host::WriteProfileStrings(fileName_.c_str(), std::span(&change, 1)), fileName_);
}

std::string CIniFile::FormatInt(int value)
{
    // The longest result, a blank and "-2147483648", takes 13 bytes with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, " %d", value);
    return text;
}

int CIniFile::WriteInt(const char* section, const char* key, int value)
{
    return WriteString(section, key, FormatInt(value).c_str());
}
