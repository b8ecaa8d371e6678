// The numbered texts of each fighter's character (message texts refer to them as "@C<n>").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The numbered texts of one character, from "./data/<Name>/_string.txt" (section "data", keys
// "000" to "999").
class CBtlPcString {
public:
    static constexpr size_t kMaxText = 511;

    virtual ~CBtlPcString() { Clear(); }
    // Reads the file of a character of the character table; a missing file, section or short
    // name leaves the table empty.
    void Load(uint32_t charaNumber);
    // The same from a file path (the loader after the name is resolved).
    void LoadFile(const char* path);
    void Clear() { texts_.clear(); }
    std::string Get(int32_t number) const;
    // "@C<n>" with n >= 0: the text n (empty when missing); any other text: none.
    std::optional<std::string> Resolve(std::string_view text) const;
    void Set(int32_t number, std::string_view text);
    size_t Size() const { return texts_.size(); }

private:
    std::vector<std::optional<std::string>> texts_;
};

// The file path of a character's texts: the short name with its first letter upper case. Empty
// for a name that could leave the data folder.
std::string CharaStringFilePath(std::string_view shortName);
