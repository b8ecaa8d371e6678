// Ini texts: sections in square brackets, one "key = value" (or "key, value") per line, "//"
// comments, lines ended by CR or CR LF. CIniFile holds one text in memory, indexes its sections
// once and answers value lookups with defaults; it writes single values to a file the way the
// profile functions do (host/fileprofile.h), without touching the text it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/files/dxfile.h"

// Line helpers shared with other text readers. Positions point into a NUL-terminated text.
const char* SkipIniBlankLines(const char* p);
int FindIniSeparator(const char* line, const char* set);
int IniTokenLength(const char* p);
// Copies at most `length` characters and a NUL (the buffer holds length + 1).
int CopyIniKey(const char* line, char* buffer, int length);
const char* FindIniValueStart(const char* line);
// The "[" of the first line that begins with "[name]", or null.
const char* FindIniSectionInText(const char* text, const char* name);

// One value of a batch write: section/key to text.
struct IniValue {
    std::string section;
    std::string key;
    std::string text;
};

struct CIniSection {
    char name[32];
    const char* start;
};

class CIniFile {
public:
    static constexpr size_t kMaxKey = 512;
    static constexpr size_t kMaxValue = 4096;

    CIniFile() = default;
    ~CIniFile() { Clear(); }
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    bool Load(const char* path);
    // Uses the caller's NUL-terminated text, which must outlive the object's use of it.
    bool LoadFromMemory(const char* text);
    bool OpenForWrite(const char* path);
    void Clear();

    [[nodiscard]] bool IsWriteMode() const { return writeMode_; }
    [[nodiscard]] const std::string& GetFileName() const { return fileName_; }
    [[nodiscard]] const char* GetText() const { return text_; }

    const char* FindSection(const char* name);
    bool HasSection(const char* name) { return FindSection(name) != nullptr; }
    const char* FindIndexedSection(const char* name) const;
    const char* FindValue(const char* section, const char* key);

    int GetInt(const char* section, const char* key, int defaultValue);
    // Reads the key "LoopPos" of the section whatever `key` says.
    float GetFloat(const char* section, const char* key, float defaultValue);
    // Copies at most length - 1 characters and a NUL; returns the count, 0 (buffer untouched) when
    // the key is missing.
    int GetString(const char* section, const char* key, char* buffer, int length);
    std::string GetString(const char* section, const char* key, const std::string& defaultValue);
    // Walks the keys of the current section (after FindSection); the buffer holds kMaxKey + 1.
    int NextKey(char* buffer);
    // The buffer holds kMaxValue + 1.
    int GetCurrentValue(char* buffer);
    [[nodiscard]] int GetKeySteps() const { return keySteps_; }

    // Write-mode writes through the profile functions: each call reads the file once, changes its
    // keys, keeps every other line and replaces the file in one step. 1 when written; what keeps
    // a write from happening (a folder or a read-only file there, a failed write) is logged, and a
    // symbolic link in the file's place is replaced by a regular file with a log line.
    int WriteString(const char* section, const char* key, const char* text);
    int WriteInt(const char* section, const char* key, int value);
    int WriteValues(std::span<const IniValue> values);
    // The text WriteInt writes for a number (" %d").
    static std::string FormatInt(int value);

private:
    void IndexSections();
    void Remember(const char* name, const char* start);

    bool writeMode_ = false;
    const char* text_ = nullptr;
    FileBytes ownedText_; // the text read by Load; empty for a caller's text
    std::string fileName_;
    std::vector<CIniSection> sections_;
    char lastName_[32] = {};
    const char* lastStart_ = nullptr;
    int keySteps_ = 0;
    const char* cursor_ = nullptr;
};
