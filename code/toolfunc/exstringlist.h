// Small containers for text read from ini and CSV files: a numbered list, a hashed key/value
// table, a CSV table of string cells and a CSV text kept whole with one pointer per line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CIniFile;

// Entries 000, 001, ... of the section "data" of an ini file.
class CExStringList {
public:
    virtual ~CExStringList() = default;
    virtual bool Load(const char* path);
    virtual void Clear();
    virtual int Capacity() const { return 1000; }

    // "" when the index is out of range or the entry is missing.
    const char* GetAt(int index) const;
    // Grows the list to index + 1 with missing entries and sets one.
    void SetAt(int index, const char* text);
    std::size_t GetCount() const { return entries_.size(); }
    bool Has(int index) const;

    // The list from an ini file already read (what Load does after reading the file).
    bool LoadFromIni(CIniFile& ini);

private:
    std::vector<std::unique_ptr<std::string>> entries_;
};

// Key -> value table hashed into 256 buckets.
class CExStringKeyList {
public:
    virtual ~CExStringKeyList() = default;
    // Each named section of the ini file that exists is walked; a null ini gives false.
    virtual bool Load(CIniFile* ini, const char* const* sectionNames, int count, bool keepExisting);
    virtual void Clear();

    // 0: empty key, nothing done; 1: added; 2: value replaced.
    int Set(std::string_view key, std::string_view value);
    // The value, or "" for a missing key.
    const char* GetValue(std::string_view key) const;
    static std::uint32_t HashKey(std::string_view key);

    // One section's lines ("key = value", "key, value"), as Load walks them; `text` is the section
    // body after its header line.
    void LoadSectionText(std::string_view text);

private:
    struct Entry {
        std::uint32_t hash;
        std::string key;
        std::string value;
    };
    std::array<std::vector<std::unique_ptr<Entry>>, 256> buckets_;
};

// The program's one global key -> value list; emptied at shut-down.
CExStringKeyList& GetGlobalStringKeyList();

// A CSV file parsed into rows of string cells.
class CCsvStringTable {
public:
    bool Load(const char* path);
    void Parse(std::string_view text);
    // "" when out of range.
    const char* GetCell(std::size_t row, std::size_t column) const;
    std::size_t GetRowCount() const { return rows_.size(); }
    std::size_t GetColumnCount(std::size_t row) const
    {
        return row < rows_.size() ? rows_[row].size() : 0;
    }
    void Clear();

private:
    std::vector<std::string> working_;
    std::vector<std::vector<std::string>> rows_;
};

// A CSV file kept whole with one pointer per line.
class CCsvTextData {
public:
    virtual ~CCsvTextData() = default;
    // Reads "System/str_jp/Utf8.csv".
    bool Load();
    bool LoadFile(const char* path);
    std::size_t GetLineCount() const { return lines_.size(); }
    // The line's first cell (cells are NUL-separated inside the kept text), or null.
    const char* GetLine(std::size_t index) const;

private:
    std::vector<char> text_;
    std::vector<const char*> lines_;
};

class CUtf8TextData {
public:
    virtual ~CUtf8TextData() = default;
    CCsvTextData& data() { return data_; }

private:
    CCsvTextData data_;
};

// The one global instance, loaded at game-data initialisation and at a language reload.
CUtf8TextData& GetUtf8TextData();
