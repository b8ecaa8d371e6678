/*
 * Fills lookup containers from ini sections and CSV files. The numbered list asks the ini reader
 * for one key after another, while the key list walks the raw lines of a section with the line
 * helpers and stores them by hash. The string table copies its cells into strings of its own; the
 * line list instead keeps the file's buffer, has it split in place and stores pointers into it.
 * The loaders that take a path empty their container first, so a failed load leaves nothing
 * behind.
 */
#include "code/toolfunc/exstringlist.h"

#include "code/toolfunc/csvrowlist.h"
#include "code/toolfunc/textfileread.h"
#include "librariesandsdks/dxtools/files/inifile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Applied to section lines, not in Set: two keys in a file that agree in their first 511 bytes
// become one entry, and the later value wins.
constexpr std::size_t kMaxKeyLength = 511;
constexpr std::size_t kMaxListValueLength = 511;
constexpr std::size_t kMaxKeyValueLength = 4095;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view SkipLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

// The text of a value: up to the end of the line or a "//" comment, trailing blanks removed, cut
// to `limit` bytes.
std::string_view ValueText(std::string_view rest, std::size_t limit)
{
    // The comment is cut before the blanks are trimmed, so the blanks in front of it go too: "v2
    // // note" becomes "v2".
    const std::size_t comment = rest.find("//");
    if (comment != std::string_view::npos) rest = rest.substr(0, comment);
    rest = TrimRight(rest);
    return rest.substr(0, std::min(rest.size(), limit));
}

// Splits a text into lines (CR, LF or CR LF).
template <typename F>
void ForEachLine(std::string_view text, F&& f)
{
    while (!text.empty()) {
        const std::size_t stop = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, stop);
        // The callback ends the walk by returning false.
        if (!f(line)) return;
        if (stop == std::string_view::npos) return;
        text.remove_prefix(stop + 1);
        // Keeps CR LF from counting as two line ends. At least one byte was just removed, so
        // data()[-1] is that line end and still inside the text.
        if (text.size() && text.front() == '\n' && text.data()[-1] == '\r') text.remove_prefix(1);
    }
}

// Walks a section body: blank and "//" lines skipped, stops at a line beginning with '['.
template <typename F>
void ForEachSectionLine(std::string_view body, F&& f)
{
    ForEachLine(body, [&](std::string_view line) {
        // Tested on the untrimmed line, so a '[' behind leading blanks does not end the section.
        if (!line.empty() && line.front() == '[') return false;
        const std::string_view t = SkipLeft(line);
        if (t.empty() || t.starts_with("//")) return true;
        // The callback gets the line as it stands, with any leading blanks.
        f(line);
        return true;
    });
}

// Leaves out the two NUL bytes that a whole-file read puts after the contents. The optional must
// hold a value, so callers test it first.
std::string_view TextOf(const std::optional<std::vector<char>>& data)
{
    return std::string_view(data->data(), data->size() - 2);
}

}  // namespace

// ---- CExStringList ----

bool CExStringList::Load(const char* path)
{
    Clear();
    CIniFile ini;
    if (!ini.Load(path)) return false;
    return LoadFromIni(ini);
}

bool CExStringList::LoadFromIni(CIniFile& ini)
{
    Clear();
    // A file without the section is a valid empty list, not a failure.
    if (!ini.HasSection("data")) return true;
    std::vector<std::pair<int, std::string>> found;
    // Capacity is virtual, so a derived list can change how many numbers are tried.
    for (int i = 0; i < Capacity(); ++i) {
        char key[8];
        std::snprintf(key, sizeof(key), "%03d", i);
        char value[kMaxListValueLength + 1];
        // An entry with an empty value counts as missing.
        if (ini.GetString("data", key, value, sizeof(value)) > 0) found.emplace_back(i, value);
    }
    if (!found.empty()) {
        // The indices were collected in rising order, so the last one sets the size: 0, 2 and 5
        // give six slots, with null at 1, 3 and 4.
        entries_.resize(static_cast<std::size_t>(found.back().first) + 1);
        for (auto& [index, value] : found) entries_[index] = std::make_unique<std::string>(std::move(value));
    }
    return true;
}

void CExStringList::Clear() { entries_.clear(); }

bool CExStringList::Has(int index) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge one. A
    // null slot is a missing entry.
    return index >= 0 && static_cast<std::size_t>(index) < entries_.size() && entries_[index];
}

const char* CExStringList::GetAt(int index) const
{
    return Has(index) ? entries_[index]->c_str() : "";
}

void CExStringList::SetAt(int index, const char* text)
{
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= entries_.size()) entries_.resize(index + 1);
    // A null text is stored as an empty string, so Has is true for the index afterwards.
    entries_[index] = std::make_unique<std::string>(text ? text : "");
}

// ---- CExStringKeyList ----

CExStringKeyList& GetGlobalStringKeyList()
{
    static CExStringKeyList list;
    return list;
}

namespace {

// CRC-32 table: any fixed table with T[0] = 0 serves, keys are also compared by their bytes.
const std::array<std::uint32_t, 256>& HashTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

std::uint32_t CExStringKeyList::HashKey(std::string_view key)
{
    const auto& table = HashTable();
    // Starting from the length makes the hash of an empty key 0.
    std::uint32_t h = static_cast<std::uint32_t>(key.size());
    for (const char c : key) h = (h >> 8) ^ table[(h ^ static_cast<std::uint8_t>(c)) & 0xFF];
    return h;
}

int CExStringKeyList::Set(std::string_view key, std::string_view value)
{
    if (key.empty()) return 0;
    const std::uint32_t hash = HashKey(key);
    auto& bucket = buckets_[hash & 0xFF];
    for (auto& entry : bucket) {
        // Different keys can share a hash, so the key bytes decide; comparing the hash first
        // rejects most others cheaply.
        if (entry->hash == hash && entry->key == key) {
            // A pointer that GetValue gave out earlier for this key may no longer be valid after
            // this.
            entry->value = value;
            return 2;
        }
    }
    // Each entry has its own allocation, so a growing bucket does not move the strings that
    // GetValue's pointers lead into.
    bucket.push_back(std::make_unique<Entry>(Entry{hash, std::string(key), std::string(value)}));
    return 1;
}

const char* CExStringKeyList::GetValue(std::string_view key) const
{
    if (key.empty()) return "";
    const std::uint32_t hash = HashKey(key);
    for (const auto& entry : buckets_[hash & 0xFF]) {
        if (entry->hash == hash && entry->key == key) return entry->value.c_str();
    }
    return "";
}

void CExStringKeyList::Clear()
{
    for (auto& bucket : buckets_) bucket.clear();
}

void CExStringKeyList::LoadSectionText(std::string_view text)
{
    ForEachSectionLine(text, [&](std::string_view line) {
        // The key also ends at a tab, but the value starts only after the first '=' or ','. So
        // "name<tab>x = v" stores v under name, and "a,b=c" stores "b=c" under a.
        const std::size_t keyStop = line.find_first_of("\t=,");
        std::string_view key = TrimRight(line.substr(0, keyStop));
        key = key.substr(0, std::min(key.size(), kMaxKeyLength));
        const std::size_t sep = line.find_first_of("=,");
        if (sep == std::string_view::npos) return;
        const std::string_view value = ValueText(SkipLeft(line.substr(sep + 1)), kMaxKeyValueLength);
        // An empty value is not stored, so an earlier value of the key stays.
        if (!value.empty()) Set(key, value);
    });
}

bool CExStringKeyList::Load(CIniFile* ini, const char* const* sectionNames, int count, bool keepExisting)
{
    // Done before the null test: a null ini still empties the list unless existing entries are
    // kept.
    if (!keepExisting) Clear();
    if (!ini) return false;
    for (int i = 0; i < count; ++i) {
        if (!sectionNames || !sectionNames[i]) continue;
        const char* header = ini->FindSection(sectionNames[i]);
        if (!header) continue;
        // The section's lines start after its header line.
        std::string_view body(header);
        const std::size_t lineEnd = body.find_first_of("\r\n");
        // A header that ends the text without a line end has no lines to read.
        if (lineEnd == std::string_view::npos) continue;
        // The header's own line end stays in front and comes out as an empty line, which the walk
        // skips. The body runs to the end of the file; the next '[' line stops it.
        body.remove_prefix(lineEnd);
        LoadSectionText(body);
    }
    return true;
}

// ---- CCsvStringTable ----

void CCsvStringTable::Clear()
{
    working_.clear();
    rows_.clear();
}

void CCsvStringTable::Parse(std::string_view text)
{
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    // Only the unfinished row is reset. rows_ keeps its content, so parsing again adds rows after
    // the earlier ones; Load clears them first.
    working_.clear();
    std::size_t p = 0;
    const std::size_t n = text.size();
    // Each pass reads one cell. A comma continues the row; a CR or the end of the text closes it.
    // For "x,y" and CR LF, the line end is skipped, and one more pass at the end of the text
    // records a row with one empty cell.
    for (;;) {
        std::string cell;
        if (p < n && text[p] == '"') {
            ++p;
            while (p < n) {
                const char c = text[p];
                if (c == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        cell += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                // Line breaks inside quotes are dropped, whereas CCsvRowList keeps them.
                if (c != '\r' && c != '\n') cell += c;
                ++p;
            }
            while (p < n && text[p] != ',' && text[p] != '\r') ++p;
        } else {
            while (p < n && text[p] != ',' && text[p] != '\r') cell += text[p++];
        }
        working_.push_back(std::move(cell));
        if (p < n && text[p] == ',') {
            ++p;
            continue;
        }
        rows_.push_back(std::move(working_));
        working_.clear();
        if (p >= n) break;
        while (p < n && (text[p] == '\r' || text[p] == '\n')) ++p;
    }
}

bool CCsvStringTable::Load(const char* path)
{
    Clear();
    const auto data = ReadWholeTextFile(path);
    if (!data) return false;
    Parse(TextOf(data));
    return true;
}

const char* CCsvStringTable::GetCell(std::size_t row, std::size_t column) const
{
    if (row >= rows_.size() || column >= rows_[row].size()) return "";
    return rows_[row][column].c_str();
}

// ---- CCsvTextData ----

bool CCsvTextData::Load() { return LoadFile("System/str_jp/Utf8.csv"); }

bool CCsvTextData::LoadFile(const char* path)
{
    lines_.clear();
    text_.clear();
    auto data = ReadWholeTextFile(path);
    if (!data) return false;
    // The buffer must live in the member, because lines_ points into it.
    text_ = std::move(*data);
    CCsvRowList rows(text_.data(), text_.size() - 2);
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i) {
        const char* row = rows.GetRow(i);
        // The first empty line ends the list, and later rows are not taken. Such a line still
        // shows its CR LF, while the empty row after a final CR LF shows a NUL.
        if (!row || *row == '\0' || (row[0] == '\r' && row[1] == '\n')) break;
        lines_.push_back(row);
    }
    return true;
}

const char* CCsvTextData::GetLine(std::size_t index) const
{
    return index < lines_.size() ? lines_[index] : nullptr;
}

CUtf8TextData& GetUtf8TextData()
{
    static CUtf8TextData instance;
    return instance;
}
