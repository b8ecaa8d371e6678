/*
 * Loads a character's numbered texts from an ini file into a table indexed by number, and answers
 * "@C<n>" references from it. Load finds the short name in the character table, builds the path
 * and leaves the reading to LoadFile. Numbers without a text read as empty strings.
 */
#include "code/btlfunc/objects/btlpcstring.h"

#include <cctype>
#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/files/inifile.h"

std::string CharaStringFilePath(std::string_view shortName)
{
    // The name comes from the character table: one that could leave the data folder is refused.
    if (shortName.empty() || shortName.find_first_of("/\\:") != std::string_view::npos ||
        shortName.find("..") != std::string_view::npos) {
        return {};
    }
    std::string name(shortName);
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return "./data/" + name + "/_string.txt";
}

void CBtlPcString::Load(uint32_t charaNumber)
{
    Clear();
    const BTL_CHARA_ENTRY* entry = GetBtlCharaTable().GetLiving(charaNumber);
    if (!entry) return;
    const std::string path = CharaStringFilePath(entry->name_short);
    if (!path.empty()) LoadFile(path.c_str());
}

void CBtlPcString::LoadFile(const char* path)
{
    Clear();
    CIniFile ini;
    if (!ini.Load(path) || !ini.HasSection("data")) return;
    char key[8];
    char value[kMaxText + 1];
    int highest = -1;
    // The first pass only finds the highest number with a text, so the table is sized once. With
    // texts at 000 and 007 it gets 8 entries, and 001 to 006 stay without a value.
    for (int n = 0; n <= 999; ++n) {
        std::snprintf(key, sizeof key, "%03d", n);
        if (ini.GetString("data", key, value, int(sizeof value)) > 0 && value[0]) highest = n;
    }
    if (highest < 0) return;
    texts_.resize(size_t(highest) + 1);
    for (int n = 0; n <= highest; ++n) {
        std::snprintf(key, sizeof key, "%03d", n);
        if (ini.GetString("data", key, value, int(sizeof value)) > 0 && value[0]) texts_[size_t(n)] = std::string(value);
    }
}

std::string CBtlPcString::Get(int32_t number) const
{
    if (number < 0 || size_t(number) >= texts_.size() || !texts_[size_t(number)]) return {};
    return *texts_[size_t(number)];
}

std::optional<std::string> CBtlPcString::Resolve(std::string_view text) const
{
    if (text.size() < 3 || text.substr(0, 2) != "@C") return std::nullopt;
    int64_t n = 0;
    for (char c : text.substr(2)) {
        if (c < '0' || c > '9') return std::nullopt;
        // Capping at each digit keeps long numbers from overflowing. They end as INT32_MAX, which
        // Get answers with an empty text when the table is shorter.
        n = std::min<int64_t>(n * 10 + (c - '0'), INT32_MAX);
    }
    return Get(int32_t(n));
}

void CBtlPcString::Set(int32_t number, std::string_view text)
{
    // Negative numbers are ignored; a number past the end grows the table and leaves the entries
    // between without a text.
    if (number < 0) return;
    if (size_t(number) >= texts_.size()) texts_.resize(size_t(number) + 1);
    texts_[size_t(number)] = std::string(text);
}
