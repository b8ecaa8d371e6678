/*
 * Formats text printf-style, converts case, searches byte strings and swaps byte order. Formatters
 * and case converters work in process-wide buffers that are made on first use, start at a fixed
 * size and only grow, so a long text costs the doubling once. Each buffer is locked while it is
 * written and until the result has been copied into a new string, so callers never hold a pointer
 * into it. The variadic wrappers just collect their arguments and pass them to the two va_list
 * functions. The remaining functions take no lock.
 */
#include "librariesandsdks/dxtools/formats/strformat.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

namespace {

// The vector's size, not its capacity, is the usable room. It must start above zero, because the
// users grow it by doubling.
template <typename Char>
struct SharedBuffer {
    std::mutex lock;
    std::vector<Char> data;
    explicit SharedBuffer(size_t size) : data(size) {}
};

SharedBuffer<char>& NarrowBuffer()
{
    static SharedBuffer<char> buffer(2048);
    return buffer;
}

SharedBuffer<wchar_t>& WideBuffer()
{
    static SharedBuffer<wchar_t> buffer(2048);
    return buffer;
}

SharedBuffer<char>& LowerBuffer()
{
    static SharedBuffer<char> buffer(512);
    return buffer;
}

SharedBuffer<char>& UpperBuffer()
{
    static SharedBuffer<char> buffer(512);
    return buffer;
}

std::string ConvertCase(SharedBuffer<char>& buffer, const std::string& text, int (*convert)(int))
{
    const size_t length = std::strlen(text.c_str());  // up to the first NUL
    std::lock_guard<std::mutex> guard(buffer.lock);
    // Growing on equality keeps the size above the length: a 512-character text in the 512-byte
    // buffer doubles it to 1024.
    while (buffer.data.size() <= length) {
        buffer.data.resize(buffer.data.size() * 2);
    }
    for (size_t i = 0; i < length; ++i) {
        // The cast matters: the C library's case functions accept only unsigned char values and
        // EOF, and a byte such as 0xE4 may be negative as a plain char.
        buffer.data[i] = static_cast<char>(convert(static_cast<unsigned char>(text[i])));
    }
    return std::string(buffer.data.data(), length);
}

// Default for the two-argument FindTextDbcs; the three-argument form ignores it.
int g_searchCodePage = 0;

}  // namespace

std::string VFormatToString(const char* format, va_list args)
{
    SharedBuffer<char>& buffer = NarrowBuffer();
    std::lock_guard<std::mutex> guard(buffer.lock);
    for (;;) {
        va_list copy;
        // Each attempt consumes its va_list, so a retry needs a fresh copy of the arguments.
        va_copy(copy, args);
        const int written = std::vsnprintf(buffer.data.data(), buffer.data.size(), format, copy);
        va_end(copy);
        if (written < 0) {
            return std::string();
        }
        // The count excludes the closing NUL, so a text of exactly 2048 characters does not fit
        // 2048 bytes. A 5000-character text takes three attempts: 2048, 4096, 8192.
        if (static_cast<size_t>(written) < buffer.data.size()) {
            return std::string(buffer.data.data(), static_cast<size_t>(written));
        }
        buffer.data.resize(buffer.data.size() * 2);
    }
}

std::wstring VFormatToWString(const wchar_t* format, va_list args)
{
    SharedBuffer<wchar_t>& buffer = WideBuffer();
    std::lock_guard<std::mutex> guard(buffer.lock);
    // vswprintf answers -1 both for a text that does not fit and for a bad format; the buffer stops
    // growing at 64 Mi characters so a bad format cannot grow it without end.
    constexpr size_t kLimit = size_t{1} << 26;
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int written = std::vswprintf(buffer.data.data(), buffer.data.size(), format, copy);
        va_end(copy);
        if (written >= 0) {
            return std::wstring(buffer.data.data(), static_cast<size_t>(written));
        }
        // From 2048, fifteen doublings reach the limit; a failure at that size gives an empty
        // string.
        if (buffer.data.size() >= kLimit) {
            return std::wstring();
        }
        buffer.data.resize(buffer.data.size() * 2);
    }
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormatToString(format, args);
    va_end(args);
    return text;
}

size_t StrFormatAssign(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The new text is complete before the old content is replaced, so an argument may point into
    // the string being assigned.
    out = VFormatToString(format, args);
    va_end(args);
    return out.size();
}

const char* StrFormatAssignCStr(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    out = VFormatToString(format, args);
    va_end(args);
    return out.c_str();
}

size_t StrFormatAssignW(std::wstring& out, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    out = VFormatToWString(format, args);
    va_end(args);
    return out.size();
}

std::string StrToLower(const std::string& text)
{
    return ConvertCase(LowerBuffer(), text, std::tolower);
}

std::string StrToUpper(const std::string& text)
{
    return ConvertCase(UpperBuffer(), text, std::toupper);
}

// The destination needs room for the whole text and its NUL, and must not overlap the source.
char CapitalizeCopy(const char* source, char* destination)
{
    std::strcpy(destination, source);
    destination[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(destination[0])));
    return destination[0];
}

char* StrDuplicate(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

size_t FindCharOffset(const char* text, char character)
{
    const char* found = std::strchr(text, character);
    // A result of 0 also means a match on the first byte; FindCharOffsetOrMinus1 tells the two
    // apart.
    return found != nullptr ? static_cast<size_t>(found - text) : 0;
}

ptrdiff_t FindCharOffsetOrMinus1(const char* text, char character)
{
    if (text[0] == character) {
        return 0;
    }
    const char* found = std::strchr(text, character);
    return found != nullptr ? found - text : -1;
}

void SetTextSearchCodePage(int type)
{
    g_searchCodePage = type;
}

bool IsLeadByteOfCodePage(uint8_t byte, int type)
{
    switch (type) {
    case 0:
    case 1:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFE);
    case 2:
        return (byte >= 0xA1 && byte <= 0xC6) || (byte >= 0xC9 && byte <= 0xF9);
    case 3:
    case 4:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

const char* FindTextDbcs(const char* text, const char* pattern)
{
    return FindTextDbcs(text, pattern, g_searchCodePage);
}

// Steps by whole characters so that a trail byte is never taken for a match. With type 0, text
// 0x83 0x5C and pattern 0x5C, the first comparison fails, the step is 2, and the result is null.
const char* FindTextDbcs(const char* text, const char* pattern, int codePageType)
{
    if (text == nullptr || pattern == nullptr) {
        return nullptr;
    }
    const size_t patternLength = std::strlen(pattern);
    size_t remaining = std::strlen(text);
    const char* p = text;
    while (remaining >= patternLength) {
        const bool match = patternLength == 0 ? std::strcmp(p, pattern) == 0 : std::strncmp(p, pattern, patternLength) == 0;
        if (match) {
            return p;
        }
        if (remaining == 0) {
            break;
        }
        // A lead byte followed by the end of the text counts as one byte, never past the NUL.
        const size_t step = IsLeadByteOfCodePage(static_cast<uint8_t>(*p), codePageType) && remaining >= 2 ? 2 : 1;
        p += step;
        remaining -= step;
    }
    return nullptr;
}

uint16_t ByteSwap16(uint16_t value)
{
    // The shift works on a promoted int, and the cast drops the excess: 0x1234 gives 0x123412,
    // then 0x3412.
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

uint32_t ByteSwap32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Swaps each half and exchanges them: high 0x01020304 and low 0x05060708 give 0x0807060504030201.
uint64_t ByteSwap64(uint32_t high, uint32_t low)
{
    return (static_cast<uint64_t>(ByteSwap32(low)) << 32) | ByteSwap32(high);
}

void ClearDebugConsole()
{
    // The terminal is the console here: clear it, grey on black, cursor home.
    std::fputs("\x1b[0m\x1b[2J\x1b[H", stdout);
    // The sequence has no newline, so without the flush it could wait in the stream's buffer.
    std::fflush(stdout);
}

size_t GetNarrowFormatBufferSize()
{
    SharedBuffer<char>& buffer = NarrowBuffer();
    std::lock_guard<std::mutex> guard(buffer.lock);
    return buffer.data.size();
}

size_t GetUpperCaseBufferSize()
{
    SharedBuffer<char>& buffer = UpperBuffer();
    std::lock_guard<std::mutex> guard(buffer.lock);
    return buffer.data.size();
}
