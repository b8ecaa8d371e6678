// Double-byte-aware walking of byte texts in the code page of a language: lead- and trail-byte
// tests, the CSV field reader and skipper, the token, line and number readers, and the text cursor
// that carries language, data, size and position for them.
//
// Every routine works on a byte buffer with an explicit end: a position is an unsigned index and no
// routine reads a byte at or past the end. Output buffers are spans: a field, token or line longer
// than its buffer is cut (always NUL-terminated), and the walk still moves past the whole of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lib {

// Results of the CSV routines.
inline constexpr int kCsvField = 0;
inline constexpr int kCsvLineEnd = 1;
inline constexpr int kCsvDataEnd = 2;

// Language numbers 0 Japanese, 1 English, 2 Traditional Chinese, 3 Simplified Chinese, 4 Korean,
// 5-8 European languages; other numbers have no double-byte characters.
bool IsLeadByteForLanguage(int language, std::uint8_t byte);
bool IsTrailByteForLanguage(int language, std::uint8_t byte);
// A lead byte at the position and a trail byte after it, both before the end.
bool IsDoubleByteAt(int language, const char* data, std::uint32_t position, std::uint32_t end);
// 1: a double-byte character starts at the position; 0: a single-byte character; 2: the position
// falls on the trail byte of a double-byte character.
int CharKindAt(int language, const char* text, std::uint32_t position, std::uint32_t length);
int CharKindAtString(int language, const std::string& text, std::uint32_t position);
// -1 at or past the length; 1 for LF or a lone CR; 2 for CR LF; 0 otherwise.
int LineEndLengthAt(const char* text, std::uint32_t position, std::uint32_t length);
// The caller makes sure two bytes are left at the position.
bool IsFullWidthSpace(int language, const char* data, std::uint32_t position);
bool IsLineCommentStart(const char* text, std::uint32_t position);
bool IsBlockCommentStart(const char* text, std::uint32_t position);
bool IsBlockCommentEnd(const char* text, std::uint32_t position);
bool IsDigitChar(std::uint8_t byte);

// CSV: 0 a field was read (or skipped), 1 a line end, 2 the end of the data.
int ReadCsvField(int language, const char* data, std::uint32_t& position, std::uint32_t end,
                 std::span<char> buffer);
int SkipCsvField(int language, const char* data, std::uint32_t& position, std::uint32_t end);
// 1 when a line end was passed, 0 when the data ended (or a 0 or 26 byte was met) first.
int SkipCsvLine(int language, const char* data, std::uint32_t& position, std::uint32_t end);
// The quoted-field part of ReadCsvField / SkipCsvField, starting after the opening quote.
int ReadQuotedCsvRest(int language, const char* data, std::uint32_t& position, std::uint32_t end,
                      std::span<char> buffer);
int SkipQuotedCsvRest(int language, const char* data, std::uint32_t& position, std::uint32_t end);

// 0 at a token, 1 at the end of the data (or a 0 or 26 byte), 2 when a comment runs to the end.
int SkipBlanksAndComments(int language, const char* data, std::uint32_t& position,
                          std::uint32_t end);
// 1 skipped, 0 no comment start at the position, -1 the data ended first.
int SkipLineComment(int language, const char* data, std::uint32_t& position, std::uint32_t end);
int SkipBlockComment(int language, const char* data, std::uint32_t& position, std::uint32_t end);

// Reads one token into the buffer and returns the new position.
std::uint32_t ReadToken(int language, const char* data, std::uint32_t position, std::uint32_t end,
                        std::span<char> buffer, bool keepBlanks);
std::uint32_t ReadTokenKeepBlanks(int language, const char* data, std::uint32_t position,
                                  std::uint32_t end, std::span<char> buffer);
std::uint32_t ReadTokenStopAtBlank(int language, const char* data, std::uint32_t position,
                                   std::uint32_t end, std::span<char> buffer);
// Copies up to the next LF, CR, 0 or 26 byte (not consumed); returns the bytes copied.
std::uint32_t ReadLineText(int language, const char* data, std::uint32_t position,
                           std::uint32_t end, std::span<char> buffer);
std::string IntToString(int value);

// Text cursor over a caller's data (not owned).
class CStringGetUtility {
public:
    CStringGetUtility() = default;
    virtual ~CStringGetUtility() = default;

    virtual void Reset();
    virtual void Init(int language, const char* data, std::uint32_t size, std::uint32_t position);
    // The string must outlive the cursor's use of it.
    virtual void InitFromString(int language, const std::string& text, std::uint32_t position);

    // 1 at a token; 0 at the end of the data, at a 0 or 26 byte, or at a comment that runs to the end.
    int SkipBlanksAndComments();
    int SkipLine();
    int SkipField();
    int ReadField(std::span<char> buffer);
    std::uint32_t ReadLineText(std::span<char> buffer);
    std::uint32_t ReadTokenKeepBlanks(std::span<char> buffer);
    std::uint32_t ReadToken(std::span<char> buffer);
    // True when the next n bytes equal the text; the position does not move.
    bool MatchAt(const char* text, std::uint32_t n) const;
    // Reads up to 10 digits; see the implementation for the exact rules. The text buffer (11 bytes
    // or more to hold it whole) receives the value as ten digits with leading zeros.
    int ReadNumber(std::span<char> text, int* value);

    int language() const { return language_; }
    const char* data() const { return data_; }
    std::uint32_t size() const { return size_; }
    std::uint32_t position() const { return position_; }
    void set_position(std::uint32_t position) { position_ = position; }

private:
    std::int32_t language_ = -1;
    const char* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t position_ = 0;
};

}  // namespace lib
