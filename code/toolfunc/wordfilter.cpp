/*
 * Folds player text and banned words to one spelling, searches the folded text, and carries hits
 * back to the original bytes through a position map. The conversion table has to be loaded before
 * the banned words are normalised, since that step uses it. CensorText runs the full path:
 * normalise with a map, mask the normalised copy, then apply that mask to the input.
 * CensorJoinedLines builds on it and keeps only hits that span a line break. Phone numbers are
 * matched against the raw text instead.
 */
#include "code/toolfunc/wordfilter.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"

#include "code/toolfunc/csvrowlist.h"
#include "code/toolfunc/textfileread.h"
#include "librariesandsdks/dxtools/formats/strformat.h"
#include "librariesandsdks/dxtools/formats/stringgetutility.h"

#include <algorithm>

namespace {

constexpr int kMaxMaskedOccurrences = 100;  // masking stops once more than this were found
constexpr std::size_t kMaxWordLength = 254;
constexpr int kMaxPhoneNumbers = 8;

// Drops the two NULs that ReadWholeTextFile appends. The view borrows from the vector, which has
// to outlive it.
std::string_view FileText(const std::vector<char>& data)
{
    return std::string_view(data.data(), data.size() - 2);
}

// Splits a text into CSV rows (in a private copy) and hands each row to `f` until it returns false.
template <typename F>
void ForEachCsvRow(std::string_view text, F&& f)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    CCsvRowList rows(buffer.data(), text.size());
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i) {
        if (!f(rows, i)) return;
    }
}

}  // namespace

bool CWordFilter::IsLeadByte(std::uint8_t b) const
{
    return ::IsLeadByte(b, codePageType_) != 0;
}

std::size_t CWordFilter::FindAtCharBoundary(const std::string& text, const std::string& pattern) const
{
    // An empty pattern counts as not found, so an empty list entry can neither flag a text nor
    // keep the masking loop going.
    if (pattern.empty()) return std::string::npos;
    const char* found = FindTextDbcs(text.c_str(), pattern.c_str(), codePageType_);
    return found ? static_cast<std::size_t>(found - text.c_str()) : std::string::npos;
}

// ---- loading ----

bool CWordFilter::LoadBannedWords()
{
    if (codePageType_ == -1) return false;
    const auto data = ReadWholeTextFile("./System/str_jp/bannedword.txt");
    return data && LoadBannedWordsFromText(FileText(*data));
}

bool CWordFilter::LoadBannedWordsFromText(std::string_view text)
{
    if (codePageType_ == -1) return false;
    bannedWords_.clear();
    bannedWords_.reserve(1024);
    // Lines end at a CR (a LF right after it is skipped) or at the end of the text; a lone LF
    // stays part of the line.
    std::size_t p = 0;
    while (p < text.size()) {
        // Without a further CR, min turns npos into the end of the text, so the last line needs no
        // terminator. For "ab\r\ncd" the cut is at 2, and p moves to 3, then past the LF to 4.
        const std::size_t cr = std::min(text.find('\r', p), text.size());
        const std::string_view line = text.substr(p, cr - p);
        if (!line.empty() && line.size() <= kMaxWordLength) bannedWords_.emplace_back(line);
        p = cr + 1;
        if (p < text.size() && text[p] == '\n') ++p;
    }
    // Longest first, so a long word is tried before a shorter one inside it and is masked whole.
    // The stable sort keeps file order among equal lengths; lengths are those before
    // normalisation.
    std::stable_sort(bannedWords_.begin(), bannedWords_.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return true;
}

bool CWordFilter::LoadInputConvertTable()
{
    if (codePageType_ == -1) return false;
    const auto data = ReadWholeTextFile("./System/str_jp/InputCharacterConvertTable.csv");
    return data && LoadInputConvertTableFromText(FileText(*data));
}

bool CWordFilter::LoadInputConvertTableFromText(std::string_view text)
{
    if (codePageType_ == -1) return false;
    // A reload reads on from the row after the ones already held.
    const std::size_t first = convertFrom_.size();
    ForEachCsvRow(text, [&](const CCsvRowList& rows, std::size_t i) {
        if (i < first) return true;
        const char* from = rows.GetCell(0, i);
        const char* to = rows.GetCell(1, i);
        // A missing cell ends the load but keeps the earlier rows. Checking both cells before
        // storing either keeps the two vectors equally long, as lookups use one index for both.
        if (!from || !to) return false;
        convertFrom_.emplace_back(from);
        convertTo_.emplace_back(to);
        return true;
    });
    return true;
}

bool CWordFilter::LoadBannedPhoneNumbers()
{
    if (codePageType_ == -1) return false;
    const auto data = ReadWholeTextFile("./System/str_jp/bannedPhoneNumber.txt");
    return data && LoadBannedPhoneNumbersFromText(FileText(*data));
}

bool CWordFilter::LoadBannedPhoneNumbersFromText(std::string_view text)
{
    if (codePageType_ == -1) return false;
    phoneNumbers_.clear();
    ForEachCsvRow(text, [&](const CCsvRowList& rows, std::size_t i) {
        const char* cell = rows.GetCell(0, i);
        if (!cell) return false;
        phoneNumbers_.emplace_back(cell);
        return true;
    });
    return true;
}

void CWordFilter::NormalizeBannedWords()
{
    // Gives the words the spelling that queries search in, so "bad" becomes "BAD". Words loaded
    // later need this step again.
    for (std::string& word : bannedWords_) word = NormalizeFilterText(word, nullptr);
}

// ---- normalisation ----

std::string CWordFilter::NormalizePass(std::string_view text, std::vector<int>* sources,
                                       std::vector<bool>* fromDoubleByte) const
{
    std::string out;
    out.reserve(text.size());
    // Repeats the source offset and width flag for each byte written, so both vectors stay
    // parallel to the output when a replacement changes the length.
    auto emit = [&](std::string_view bytes, std::size_t source, bool doubleByte) {
        out.append(bytes);
        if (sources) sources->insert(sources->end(), bytes.size(), static_cast<int>(source));
        if (fromDoubleByte) fromDoubleByte->insert(fromDoubleByte->end(), bytes.size(), doubleByte);
    };
    std::size_t p = 0;
    while (p < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[p]);
        // A lead byte at the very end has no partner and is handled as a single byte. Trail bytes
        // are consumed with their lead byte, so one that looks like a lower-case letter is not
        // upper-cased.
        if (!IsLeadByte(lead) || p + 1 >= text.size()) {
            char c = text[p];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            emit(std::string_view(&c, 1), p, false);
            ++p;
            continue;
        }
        unsigned code = lead * 256u + static_cast<std::uint8_t>(text[p + 1]);
        // Hiragana to the matching katakana, which skips 0x837F.
        if ((codePageType_ == 0 || codePageType_ == 1) && code >= 0x829F && code <= 0x82F1)
            code += code < 0x82DE ? 0xA1 : 0xA2;
        // Full-width lower-case letters to upper case.
        if (codePageType_ == 0 && code >= 0x8281 && code <= 0x829A) code -= 0x21;
        // Under type 0, 0x82A0 has become 0x8341 and 0x8281 has become 0x8260 by now. The table is
        // searched with this folded code, so a row keyed on hiragana or full-width lower case
        // would not match.
        const char ch[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const std::string_view character(ch, 2);
        std::string_view replacement = character;
        for (std::size_t r = 0; r < convertFrom_.size(); ++r) {
            if (convertFrom_[r].size() >= 2 && std::string_view(convertFrom_[r]).substr(0, 2) == character) {
                replacement = convertTo_[r];
                break;
            }
        }
        // The scan always moves past both source bytes, also for a one-byte replacement.
        emit(replacement, p, true);
        p += 2;
    }
    return out;
}

std::string CWordFilter::NormalizeFilterText(std::string_view text,
                                             std::vector<int>* positionMap) const
{
    // The second pass folds and converts what the table inserted in the first. Longer chains of
    // replacements are not followed.
    if (!positionMap) return NormalizePass(NormalizePass(text, nullptr, nullptr), nullptr, nullptr);
    // Both passes record where each byte came from, and the maps are composed, so the map stays
    // right when a replacement changes the length.
    std::vector<int> sources1, sources2;
    std::vector<bool> double1;
    const std::string first = NormalizePass(text, &sources1, &double1);
    std::string second = NormalizePass(first, &sources2, nullptr);
    const int length = static_cast<int>(text.size());
    positionMap->assign(second.size(), 0);
    // Follows each final byte back through the first pass to the input. If a full-width X becomes
    // QQQ and "ab" follows, length is 4. The A at index 3 comes from byte 2 of the first pass,
    // which is the single input byte 2, so its entry is 6.
    for (std::size_t i = 0; i < second.size(); ++i) {
        const std::size_t j = static_cast<std::size_t>(sources2[i]);
        (*positionMap)[i] = double1[j] ? sources1[j] : length + sources1[j];
    }
    return second;
}

// ---- queries ----

const char* CWordFilter::FindBannedWord(const std::string& text) const
{
    // The text must already be normalised. The returned pointer belongs to the list entry and is
    // no longer valid once the list is reloaded or normalised again.
    if (text.empty()) return nullptr;
    for (const std::string& word : bannedWords_) {
        if (FindAtCharBoundary(text, word) != std::string::npos) return word.c_str();
    }
    return nullptr;
}

bool CWordFilter::IsTextClean(std::string_view text) const
{
    return FindBannedWord(NormalizeFilterText(text, nullptr)) == nullptr;
}

bool CWordFilter::IsTextFreeOfPhoneNumbers(std::string_view text) const
{
    // Counts matches without overlap, repeats included: the first list entry that fits at a
    // position wins and is jumped over. Eight matches pass, nine fail.
    int count = 0;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t matched = 0;
        for (const std::string& entry : phoneNumbers_) {
            if (!entry.empty() && text.compare(p, entry.size(), entry) == 0 &&
                p + entry.size() <= text.size()) {
                matched = entry.size();
                break;
            }
        }
        if (matched) {
            ++count;
            p += matched;
        } else {
            ++p;
        }
    }
    return count <= kMaxPhoneNumbers;
}

bool CWordFilter::MaskBannedWords(std::string& t, std::vector<int>& ids) const
{
    if (t.empty()) return true;
    ids.assign(t.size(), 0);
    int id = 1;
    int found = 0;
    for (;;) {
        // Each round overwrites its match with asterisks, so the next search moves on to another
        // occurrence. Ids therefore follow list order first and position second.
        const char* word = FindBannedWord(t);
        if (!word) break;
        const std::string w(word);
        const std::size_t at = FindAtCharBoundary(t, w);
        for (std::size_t k = 0; k < w.size(); ++k) {
            t[at + k] = '*';
            ids[at + k] = id;
        }
        ++id;
        if (++found > kMaxMaskedOccurrences) break;
    }
    return found == 0;
}

void CWordFilter::ApplyMask(std::string& text, std::vector<int>& wordIds, const std::string& masked,
                            const std::vector<int>& ids, const std::vector<int>& map) const
{
    const int length = static_cast<int>(text.size());
    wordIds.assign(text.size(), 0);
    for (std::size_t i = 0; i < masked.size(); ++i) {
        if (masked[i] != '*') continue;
        // An entry below length marks a two-byte character, which is masked whole even if just one
        // byte of its replacement was hit. With length 4, entry 1 masks bytes 1 and 2, while entry
        // 6 masks byte 2 alone.
        const int a = map[i];
        if (a < length) {
            text[a] = '*';
            wordIds[a] = ids[i];
            if (a + 1 < length) {
                text[a + 1] = '*';
                wordIds[a + 1] = ids[i];
            }
        } else {
            text[a - length] = '*';
            wordIds[a - length] = ids[i];
        }
    }
}

bool CWordFilter::CensorText(std::string& text, std::vector<int>& wordIds) const
{
    if (text.empty()) return true;
    if (!FindBannedWord(NormalizeFilterText(text, nullptr))) return true;
    std::vector<int> map;
    std::string t = NormalizeFilterText(text, &map);
    std::vector<int> ids;
    if (MaskBannedWords(t, ids)) return true;
    ApplyMask(text, wordIds, t, ids, map);
    return false;
}

bool CWordFilter::CensorJoinedLines(std::string& out, const std::vector<std::string>& lines) const
{
    std::string joined;
    std::vector<int> lineOf;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        joined += lines[n];
        lineOf.insert(lineOf.end(), lines[n].size(), static_cast<int>(n));
    }
    out = joined;
    std::vector<int> ids;
    if (CensorText(out, ids)) return true;

    // Only the masked runs that cross a line break stay masked; the others are restored.
    const std::size_t size = out.size();
    auto restore = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) out[k] = joined[k];
    };
    int current = 0;
    std::size_t start = 0;
    std::size_t p = 0;
    while (p < size) {
        // This run continues over a line break, so it is stepped over and keeps its asterisks. For
        // "AB" and "CD" with BC and D banned, the ids are 0, 1, 1, 2: bytes 1 and 2 stay masked, D
        // is restored, and the result is "A**D".
        if (p > 0 && lineOf[p] != lineOf[p - 1] && current != 0 && ids[p] == current) {
            while (p < size && ids[p] == current) ++p;
            current = p < size ? ids[p] : 0;
            start = p;
            continue;
        }
        if (ids[p] != current) {
            if (current != 0) restore(start, p);
            current = ids[p];
            start = p;
        }
        ++p;
    }
    // A run that reaches the end of the text has no later id change to trigger its restore.
    if (current != 0) restore(start, size);
    return false;
}

// ---- the global filter ----

CWordFilter& GetWordFilter()
{
    static CWordFilter filter;
    return filter;
}

void SetWordFilterCodePageType(int type)
{
    GetWordFilter().SetCodePageType(type);
    SetTextSearchCodePage(type);
}

bool LoadBannedWords() { return GetWordFilter().LoadBannedWords(); }
bool LoadInputConvertTable() { return GetWordFilter().LoadInputConvertTable(); }
bool LoadBannedPhoneNumbers() { return GetWordFilter().LoadBannedPhoneNumbers(); }
void NormalizeBannedWords() { GetWordFilter().NormalizeBannedWords(); }
bool IsTextClean(std::string_view text) { return GetWordFilter().IsTextClean(text); }
bool IsTextFreeOfPhoneNumbers(std::string_view text)
{
    return GetWordFilter().IsTextFreeOfPhoneNumbers(text);
}
