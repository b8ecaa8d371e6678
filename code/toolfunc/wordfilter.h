// The word filter for player-entered text: normalises look-alike spellings (hiragana to katakana,
// upper case, conversion table), finds banned words, masks them with asterisks, and rejects texts
// that carry more than 8 entries of the banned phone-number list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CWordFilter {
public:
    // -1 until game-data initialisation sets it (0: Shift-JIS); the loaders do nothing while -1.
    void SetCodePageType(int type) { codePageType_ = type; }
    int GetCodePageType() const { return codePageType_; }

    bool LoadBannedWords();        // "./System/str_jp/bannedword.txt"
    bool LoadInputConvertTable();  // "./System/str_jp/InputCharacterConvertTable.csv"
    bool LoadBannedPhoneNumbers(); // "./System/str_jp/bannedPhoneNumber.txt"
    void NormalizeBannedWords();

    // The same loads from texts already read (what the loaders do after reading their files).
    bool LoadBannedWordsFromText(std::string_view text);
    bool LoadInputConvertTableFromText(std::string_view text);
    bool LoadBannedPhoneNumbersFromText(std::string_view text);

    // The normalised text; with a map, one entry per output byte giving its origin in the input:
    // p for a byte from the two-byte character at p, L + p for one from the one-byte character
    // at p (L = input length). The map stays right through replacements that change the length.
    std::string NormalizeFilterText(std::string_view text, std::vector<int>* positionMap) const;
    // The first banned word (list order) found at a character boundary, or null.
    const char* FindBannedWord(const std::string& text) const;
    bool IsTextClean(std::string_view text) const;
    bool IsTextFreeOfPhoneNumbers(std::string_view text) const;
    // True when clean; otherwise masks the banned parts of `text` in place, fills wordIds (one per
    // byte of text, 0 for unmasked bytes, n for the n-th masked occurrence) and returns false.
    bool CensorText(std::string& text, std::vector<int>& wordIds) const;
    // Joins the lines into `out` and masks only the banned words that run across a line boundary.
    bool CensorJoinedLines(std::string& out, const std::vector<std::string>& lines) const;
    // Masks every banned word in a normalised text (at most 101 occurrences); true when none.
    bool MaskBannedWords(std::string& normalised, std::vector<int>& ids) const;

    std::size_t GetBannedWordCount() const { return bannedWords_.size(); }
    std::size_t GetConvertRowCount() const { return convertFrom_.size(); }

private:
    bool IsLeadByte(std::uint8_t b) const;
    // Byte offset of the first occurrence of the pattern at a character boundary, or npos.
    std::size_t FindAtCharBoundary(const std::string& text, const std::string& pattern) const;
    // One normalisation pass; `sources` receives, per output byte, the input offset of the
    // character it came from.
    std::string NormalizePass(std::string_view text, std::vector<int>* sources,
                              std::vector<bool>* fromDoubleByte) const;
    // Masks `text` (the original) from the masked normalised text through the map.
    void ApplyMask(std::string& text, std::vector<int>& wordIds, const std::string& masked,
                   const std::vector<int>& ids, const std::vector<int>& map) const;

    int codePageType_ = -1;
    std::vector<std::string> bannedWords_;
    std::vector<std::string> convertFrom_;
    std::vector<std::string> convertTo_;
    std::vector<std::string> phoneNumbers_;
};

// The one filter of the game.
CWordFilter& GetWordFilter();

// Shortcuts on the global filter, called by game-data initialisation in this order: the type
// (0) is set right before the lists load; it is also the code page of the text search helper.
void SetWordFilterCodePageType(int type);
bool LoadBannedWords();
bool LoadInputConvertTable();
bool LoadBannedPhoneNumbers();
void NormalizeBannedWords();
bool IsTextClean(std::string_view text);
bool IsTextFreeOfPhoneNumbers(std::string_view text);
