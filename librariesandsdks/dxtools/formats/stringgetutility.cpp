/*
 * Splits byte texts in several double-byte encodings into CSV fields, lines, tokens and numbers,
 * and steps over blanks and comments. The CSV reader and skipper share one walk, which copies
 * through a BoundedOut or, when that pointer is null, just moves. Walks advance by whole
 * characters, so they must start on a character boundary: a trail byte can have the value of an
 * ASCII letter. CStringGetUtility keeps language, data, size and position, and passes the position
 * to the free functions by reference or stores the one they return. It needs Init or
 * InitFromString before it has anything to walk.
 */
#include "librariesandsdks/dxtools/formats/stringgetutility.h"

#include <cstdio>

namespace lib {
namespace {

// Plain char may be signed, in which case 0x81 would compare as -127 and miss the lead and trail
// ranges; the cast makes it 129.
std::uint8_t ByteAt(const char* data, std::uint32_t position)
{
    return static_cast<std::uint8_t>(data[position]);
}

bool InRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }

bool IsLineEndByte(std::uint8_t b) { return b == '\n' || b == '\r'; }
// These two byte values end the data even before the end index. Quoted CSV fields do not apply
// this test and copy them as content.
bool IsDataEndByte(std::uint8_t b) { return b == 0 || b == 26; }

// Appends to a fixed buffer, cutting what does not fit and keeping it NUL-terminated.
class BoundedOut {
public:
    explicit BoundedOut(std::span<char> buffer) : buffer_(buffer)
    {
        // The buffer is a valid empty string from the start, even if nothing is put later. An
        // empty span has no room for the NUL and is left alone.
        if (!buffer_.empty()) buffer_[0] = '\0';
    }
    void Put(char c) { Put(&c, 1); }
    // A character is written whole or not at all; once one did not fit, nothing more is written,
    // so a cut text is a prefix of the original and never ends inside a double-byte character.
    void Put(const char* bytes, std::size_t count)
    {
        if (full_ || buffer_.empty()) return;
        // The comparison is >= so that one byte stays free for the NUL. With a 4-byte buffer
        // holding 2 bytes, a two-byte character gives 2 + 2 >= 4 and is refused; full_ then also
        // keeps out a following single byte that would still fit.
        if (length_ + count >= buffer_.size()) {
            full_ = true;
            return;
        }
        for (std::size_t i = 0; i < count; ++i) buffer_[length_++] = bytes[i];
        buffer_[length_] = '\0';
    }
    std::uint32_t written() const { return static_cast<std::uint32_t>(length_); }

private:
    std::span<char> buffer_;
    std::size_t length_ = 0;
    bool full_ = false;
};

// One character (one or two bytes) at the position, copied when an output is given.
std::uint32_t CharLength(int language, const char* data, std::uint32_t position, std::uint32_t end)
{
    // A lead byte without a valid trail byte before the end counts as one byte, so a walk that
    // adds this length moves forward each time.
    return IsDoubleByteAt(language, data, position, end) ? 2 : 1;
}

void CopyChar(BoundedOut* out, const char* data, std::uint32_t position, std::uint32_t length)
{
    if (out) out->Put(data + position, length);
}

// Moves past a line end at the position (CR LF as one).
void ConsumeLineEnd(const char* data, std::uint32_t& position, std::uint32_t end)
{
    // The byte must be looked at before the position moves. The caller has checked that a CR or LF
    // is here; LF followed by CR counts as two line ends.
    const bool cr = ByteAt(data, position) == '\r';
    ++position;
    if (cr && position < end && ByteAt(data, position) == '\n') ++position;
}

// The quoted-field walk shared by the reader and the skipper. In skip mode a line end that ends the
// field is consumed and reported as 1.
int QuotedRest(int language, const char* data, std::uint32_t& position, std::uint32_t end,
               BoundedOut* out, bool skipMode)
{
    // The last byte of the data is never examined inside a quoted field.
    while (position + 1 < end) {
        const std::uint8_t b = ByteAt(data, position);
        // The pair goes out as one unit, so a nearly full buffer drops it whole instead of keeping
        // the lead byte alone.
        if (IsDoubleByteAt(language, data, position, end)) {
            CopyChar(out, data, position, 2);
            position += 2;
            continue;
        }
        if (b != '"') {
            CopyChar(out, data, position, 1);
            ++position;
            continue;
        }
        // The loop condition guarantees that this second byte lies before the end.
        const std::uint8_t next = ByteAt(data, position + 1);
        // A doubled quote stands for one quote character: one is copied, both are passed, and the
        // field goes on.
        if (next == '"') {
            CopyChar(out, data, position, 1);
            position += 2;
        } else if (next == ',') {
            position += 2;
            return kCsvField;
        } else if (IsLineEndByte(next)) {
            // The reader stops on the line end, so its next call reports kCsvLineEnd. For "ab" in
            // quotes followed by CR LF it stops at index 4, on the CR.
            ++position;
            if (!skipMode) return kCsvField;
            ConsumeLineEnd(data, position, end);
            return kCsvLineEnd;
        } else {
            // A closing quote followed by anything but a quote, comma or line end gives up the
            // remaining data: the position jumps to the end, and later calls find nothing more.
            position = end;
            return kCsvDataEnd;
        }
    }
    // A closing quote that is the last byte also ends here: for "ab" in quotes with end 4, the
    // loop stops at index 3 with both letters copied.
    position = end;
    return kCsvDataEnd;
}

int CsvField(int language, const char* data, std::uint32_t& position, std::uint32_t end,
             BoundedOut* out, bool skipMode)
{
    if (position >= end) return kCsvDataEnd;
    // The reader does not move here, so calling it again gives the same result until the caller
    // passes the line end, for example with SkipCsvLine. A comma right before the line end
    // therefore yields no extra empty field.
    if (IsLineEndByte(ByteAt(data, position))) {
        if (skipMode) ConsumeLineEnd(data, position, end);
        return kCsvLineEnd;
    }
    // A quote has a meaning only as the first byte of a field; later in an unquoted field it is
    // copied like any other byte.
    if (ByteAt(data, position) == '"') {
        ++position;
        return QuotedRest(language, data, position, end, out, skipMode);
    }
    while (position < end) {
        const std::uint8_t b = ByteAt(data, position);
        if (IsLineEndByte(b)) {
            if (!skipMode) return kCsvField;
            ConsumeLineEnd(data, position, end);
            return kCsvLineEnd;
        }
        // The position stays on the ending byte, so further calls report the end again.
        if (IsDataEndByte(b)) return kCsvDataEnd;
        if (b == ',') {
            ++position;
            return kCsvField;
        }
        const std::uint32_t length = CharLength(language, data, position, end);
        CopyChar(out, data, position, length);
        position += length;
    }
    // The last field arrives together with kCsvDataEnd, so the buffer matters for that result too:
    // the third read of ",,x" returns 2 with "x" in it.
    return kCsvDataEnd;
}

}  // namespace

bool IsLeadByteForLanguage(int language, std::uint8_t b)
{
    switch (language) {
    case 0: case 1: case 5: case 6: case 7: case 8:
        return InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC);
    case 2:
        return InRange(b, 0xA1, 0xC6) || InRange(b, 0xC9, 0xF9);
    case 3: case 4:
        return InRange(b, 0x81, 0xFE);
    default:
        return false;
    }
}

// The ranges overlap both ASCII and the lead bytes: for language 0, 0x5C and 0x81 both qualify. A
// byte's role therefore follows from the byte before it, never from its value alone.
bool IsTrailByteForLanguage(int language, std::uint8_t b)
{
    switch (language) {
    case 0: case 1:
        return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC);
    case 2:
        return InRange(b, 0x40, 0x7E) || InRange(b, 0xA1, 0xFE);
    case 3:
        return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE);
    case 4:
        return InRange(b, 0x41, 0x5A) || InRange(b, 0x61, 0x7A) || InRange(b, 0x81, 0xFE);
    // Languages 5 to 8 land here. They have lead bytes but no trail bytes, so IsDoubleByteAt is
    // false for them at any position.
    default:
        return false;
    }
}

bool IsDoubleByteAt(int language, const char* data, std::uint32_t position, std::uint32_t end)
{
    // The bound is tested first, so a lead byte as the last byte never causes a read beyond the
    // end.
    return position + 1 < end && IsLeadByteForLanguage(language, ByteAt(data, position)) &&
           IsTrailByteForLanguage(language, ByteAt(data, position + 1));
}

// Walks from the start of the text because a byte's kind depends on how the bytes before it pair
// up; the cost grows with the position.
int CharKindAt(int language, const char* text, std::uint32_t position, std::uint32_t length)
{
    std::uint32_t p = 0;
    while (p < length) {
        const std::uint32_t n = CharLength(language, text, p, length);
        if (p == position) return n == 2 ? 1 : 0;
        if (n == 2 && p + 1 == position) return 2;
        p += n;
    }
    // A position at or past the length gives the same 0 as a single-byte character, so callers
    // that need the difference check the range themselves.
    return 0;
}

int CharKindAtString(int language, const std::string& text, std::uint32_t position)
{
    return CharKindAt(language, text.data(), position, static_cast<std::uint32_t>(text.size()));
}

int LineEndLengthAt(const char* text, std::uint32_t position, std::uint32_t length)
{
    if (position >= length) return -1;
    const std::uint8_t b = ByteAt(text, position);
    if (b == '\n') return 1;
    // Only the following byte is considered: asked at the LF of a CR LF, the function answers 1,
    // not 2.
    if (b == '\r') return (position + 1 < length && ByteAt(text, position + 1) == '\n') ? 2 : 1;
    return 0;
}

bool IsFullWidthSpace(int language, const char* data, std::uint32_t position)
{
    const std::uint8_t a = ByteAt(data, position);
    const std::uint8_t b = ByteAt(data, position + 1);
    switch (language) {
    case 0: case 1: case 5: case 6: case 7: case 8:
        return a == 0x81 && b == 0x40;
    case 2:
        return a == 0xA1 && b == 0x40;
    case 3: case 4:
        return a == 0xA1 && b == 0xA1;
    default:
        return false;
    }
}

bool IsLineCommentStart(const char* text, std::uint32_t position)
{
    return text[position] == '/' && text[position + 1] == '/';
}
bool IsBlockCommentStart(const char* text, std::uint32_t position)
{
    return text[position] == '/' && text[position + 1] == '*';
}
bool IsBlockCommentEnd(const char* text, std::uint32_t position)
{
    return text[position] == '*' && text[position + 1] == '/';
}
bool IsDigitChar(std::uint8_t b) { return b >= '0' && b <= '9'; }

int ReadCsvField(int language, const char* data, std::uint32_t& position, std::uint32_t end,
                 std::span<char> buffer)
{
    // Constructing the output empties the buffer, so a call that finds only a line end leaves an
    // empty string rather than the previous field.
    BoundedOut out(buffer);
    return CsvField(language, data, position, end, &out, false);
}

int SkipCsvField(int language, const char* data, std::uint32_t& position, std::uint32_t end)
{
    return CsvField(language, data, position, end, nullptr, true);
}

int ReadQuotedCsvRest(int language, const char* data, std::uint32_t& position, std::uint32_t end,
                      std::span<char> buffer)
{
    BoundedOut out(buffer);
    return QuotedRest(language, data, position, end, &out, false);
}

int SkipQuotedCsvRest(int language, const char* data, std::uint32_t& position, std::uint32_t end)
{
    return QuotedRest(language, data, position, end, nullptr, true);
}

// Quotes have no meaning here: a line end inside a quoted field ends the line as well. Use
// SkipCsvField to pass such a field whole.
int SkipCsvLine(int language, const char* data, std::uint32_t& position, std::uint32_t end)
{
    while (position < end) {
        const std::uint8_t b = ByteAt(data, position);
        if (IsDataEndByte(b)) return 0;
        if (IsLineEndByte(b)) {
            ConsumeLineEnd(data, position, end);
            return 1;
        }
        position += CharLength(language, data, position, end);
    }
    return 0;
}

int SkipLineComment(int language, const char* data, std::uint32_t& position, std::uint32_t end)
{
    if (position + 1 >= end || !IsLineCommentStart(data, position)) return 0;
    position += 2;
    while (position < end) {
        const std::uint8_t b = ByteAt(data, position);
        // A 0 or 26 byte closes the comment normally and is not consumed, so SkipBlanksAndComments
        // then meets it and returns 1. Without one, a comment reaching the end gives -1.
        if (IsDataEndByte(b)) return 1;
        if (IsLineEndByte(b)) {
            ConsumeLineEnd(data, position, end);
            return 1;
        }
        position += CharLength(language, data, position, end);
    }
    return -1;
}

int SkipBlockComment(int language, const char* data, std::uint32_t& position, std::uint32_t end)
{
    if (position + 1 >= end || !IsBlockCommentStart(data, position)) return 0;
    position += 2;
    while (position < end) {
        // Unlike in a line comment, a 0 or 26 byte here means the comment was never closed.
        if (IsDataEndByte(ByteAt(data, position))) return -1;
        if (position + 1 < end && IsBlockCommentEnd(data, position)) {
            position += 2;
            return 1;
        }
        position += CharLength(language, data, position, end);
    }
    return -1;
}

int SkipBlanksAndComments(int language, const char* data, std::uint32_t& position,
                          std::uint32_t end)
{
    while (position < end) {
        if (position + 1 < end && IsFullWidthSpace(language, data, position)) {
            position += 2;
            continue;
        }
        if (position + 1 < end && IsLineCommentStart(data, position)) {
            if (SkipLineComment(language, data, position, end) < 0) return 2;
            continue;
        }
        if (position + 1 < end && IsBlockCommentStart(data, position)) {
            if (SkipBlockComment(language, data, position, end) < 0) return 2;
            continue;
        }
        const std::uint8_t b = ByteAt(data, position);
        if (b == ' ' || b == '\t' || IsLineEndByte(b)) {
            if (IsLineEndByte(b)) ConsumeLineEnd(data, position, end);
            else ++position;
            continue;
        }
        if (IsDataEndByte(b)) return 1;
        // The position is left on the first byte that is neither blank nor part of a comment. A
        // single slash counts as such a byte.
        return 0;
    }
    return 1;
}

std::uint32_t ReadToken(int language, const char* data, std::uint32_t position, std::uint32_t end,
                        std::span<char> buffer, bool keepBlanks)
{
    BoundedOut out(buffer);
    if (end == 0) return position;
    bool started = false;
    while (position < end) {
        const std::uint8_t b = ByteAt(data, position);
        // This test must precede the 0x40 branch, which would take the lead byte alone and then
        // treat the trail byte as a character of its own.
        if (IsDoubleByteAt(language, data, position, end)) {
            CopyChar(&out, data, position, 2);
            position += 2;
            started = true;
        } else if (b >= 0x40) {
            out.Put(static_cast<char>(b));
            ++position;
            started = true;
        } else if (b >= 0x20) {
            if (position + 1 < end &&
                (IsLineCommentStart(data, position) || IsBlockCommentStart(data, position))) {
                const int skipped = IsLineCommentStart(data, position)
                                        ? SkipLineComment(language, data, position, end)
                                        : SkipBlockComment(language, data, position, end);
                // The comment is passed before this decision, so a comment directly after a token
                // is consumed with it, including the line end of a line comment: "ab//c", CR LF,
                // "d" gives "ab" and position 7. Before a token, reading simply continues behind
                // the comment.
                if (started || skipped < 0) break;
            } else if (b == ' ' && !keepBlanks) {
                if (started) break;
                ++position;
            } else {
                out.Put(static_cast<char>(b));
                ++position;
                started = true;
            }
        } else if (IsDataEndByte(b)) {
            break;
        } else if (b == '\t' || IsLineEndByte(b)) {
            // A tab or line end stops a started token and stays unread, whatever keepBlanks says.
            // With keepBlanks a leading space already starts the token, so a tab after it ends a
            // token made of spaces.
            if (started) break;
            if (b == '\t') ++position;
            else ConsumeLineEnd(data, position, end);
        } else {
            // Other control bytes are dropped without ending the token: 'a', 0x01, 'b' reads as
            // "ab".
            ++position;
        }
    }
    return position;
}

std::uint32_t ReadTokenKeepBlanks(int language, const char* data, std::uint32_t position,
                                  std::uint32_t end, std::span<char> buffer)
{
    return ReadToken(language, data, position, end, buffer, true);
}

std::uint32_t ReadTokenStopAtBlank(int language, const char* data, std::uint32_t position,
                                   std::uint32_t end, std::span<char> buffer)
{
    return ReadToken(language, data, position, end, buffer, false);
}

std::uint32_t ReadLineText(int language, const char* data, std::uint32_t position,
                           std::uint32_t end, std::span<char> buffer)
{
    BoundedOut out(buffer);
    // Counts the bytes walked, not those stored. For a 6-byte line whose third character is
    // double-byte and a 4-byte buffer, this reaches 6 while only 2 are stored, and 2 is returned.
    std::uint32_t copied = 0;
    while (position < end) {
        const std::uint8_t b = ByteAt(data, position);
        if (IsLineEndByte(b) || IsDataEndByte(b)) break;
        const std::uint32_t length = CharLength(language, data, position, end);
        CopyChar(&out, data, position, length);
        position += length;
        copied += length;
    }
    // What the caller's buffer could hold: a cut line reports what it received.
    return copied < out.written() ? copied : out.written();
}

std::string IntToString(int value) { return std::to_string(value); }

// With size 0 the walks stop before touching the null data pointer, and language -1 has no
// double-byte characters.
void CStringGetUtility::Reset()
{
    language_ = -1;
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
}

void CStringGetUtility::Init(int language, const char* data, std::uint32_t size,
                             std::uint32_t position)
{
    language_ = language;
    data_ = data;
    // A null pointer forces the size to 0, which keeps the walks from reading through it. The
    // position is not clamped; one beyond the size just counts as the end.
    size_ = data ? size : 0;
    position_ = position;
}

void CStringGetUtility::InitFromString(int language, const std::string& text,
                                       std::uint32_t position)
{
    Init(language, text.data(), static_cast<std::uint32_t>(text.size()), position);
}

int CStringGetUtility::SkipBlanksAndComments()
{
    // The lib:: prefix is needed because the member of the same name hides the free function.
    // Results 1 and 2 both become 0, so an unclosed comment looks like the end of the data.
    return lib::SkipBlanksAndComments(language_, data_, position_, size_) == 0 ? 1 : 0;
}

int CStringGetUtility::SkipLine() { return SkipCsvLine(language_, data_, position_, size_); }

int CStringGetUtility::SkipField() { return SkipCsvField(language_, data_, position_, size_); }

int CStringGetUtility::ReadField(std::span<char> buffer)
{
    return ReadCsvField(language_, data_, position_, size_, buffer);
}

std::uint32_t CStringGetUtility::ReadLineText(std::span<char> buffer)
{
    // The free function takes the position by value and returns only a count, which is smaller
    // than the line when the buffer cut it. The loop below therefore walks the line again; it
    // leaves the line end for SkipLine.
    const std::uint32_t copied = lib::ReadLineText(language_, data_, position_, size_, buffer);
    // The position moves past the whole line text, also when the buffer cut it.
    while (position_ < size_) {
        const std::uint8_t b = ByteAt(data_, position_);
        if (IsLineEndByte(b) || IsDataEndByte(b)) break;
        position_ += CharLength(language_, data_, position_, size_);
    }
    return copied;
}

std::uint32_t CStringGetUtility::ReadTokenKeepBlanks(std::span<char> buffer)
{
    // The result is the new position, not the token's length.
    position_ = lib::ReadTokenKeepBlanks(language_, data_, position_, size_, buffer);
    return position_;
}

std::uint32_t CStringGetUtility::ReadToken(std::span<char> buffer)
{
    position_ = lib::ReadTokenStopAtBlank(language_, data_, position_, size_, buffer);
    return position_;
}

bool CStringGetUtility::MatchAt(const char* text, std::uint32_t n) const
{
    // The sum is made in 64 bits because it could wrap in 32: position 5 with n 4294967295 would
    // come out as 4 and pass the check.
    if (!data_ || static_cast<std::uint64_t>(position_) + n > size_) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (data_[position_ + i] != text[i]) return false;
    }
    return true;
}

int CStringGetUtility::ReadNumber(std::span<char> text, int* value)
{
    if (position_ >= size_) return 0;
    // Anything but a digit, a minus sign included, is stepped over as one character with result 0,
    // leaving text and value untouched. Repeated calls thus work their way to the next number: on
    // "x12" the second call reads 12.
    if (!IsDigitChar(ByteAt(data_, position_))) {
        position_ += CharLength(language_, data_, position_, size_);
        return 0;
    }
    // Ten digits can exceed an int: the value saturates as the C library's conversion does.
    std::int64_t number = 0;
    int digits = 0;
    // Leading zeros count toward the ten digits, and digits beyond them stay for the next call:
    // nine zeros followed by "12" read as 1, leaving "2". The limit also keeps the sum far below
    // the 64-bit range.
    while (position_ < size_ && digits < 10 && IsDigitChar(ByteAt(data_, position_))) {
        number = number * 10 + (ByteAt(data_, position_) - '0');
        ++position_;
        ++digits;
    }
    const int result = number > INT32_MAX ? INT32_MAX : static_cast<int>(number);
    if (!text.empty()) std::snprintf(text.data(), text.size(), "%0*d", 10, result);
    if (value) *value = result;
    return 1;
}

}  // namespace lib
