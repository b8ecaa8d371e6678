// printf-style formatting into new strings, case-converted copies, byte-string searches that
// respect double-byte characters, and byte-order helpers. The formatters and converters share one
// growing buffer each, guarded by a lock of its own, so they can be called from any thread.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

std::string VFormatToString(const char* format, va_list args);
std::wstring VFormatToWString(const wchar_t* format, va_list args);

std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the string's content; returns its length.
size_t StrFormatAssign(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Replaces the string's content; returns its characters.
const char* StrFormatAssignCStr(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
size_t StrFormatAssignW(std::wstring& out, const wchar_t* format, ...);

// Copies up to the first NUL, each byte through tolower / toupper of the C library.
std::string StrToLower(const std::string& text);
std::string StrToUpper(const std::string& text);

// Copies the text and upper-cases its first byte; returns that byte.
char CapitalizeCopy(const char* source, char* destination);
// A new array holding a copy (delete[]); null for null.
char* StrDuplicate(const char* text);

// Offset of the first occurrence of the byte; 0 when there is none.
size_t FindCharOffset(const char* text, char character);
// Offset of the first occurrence; -1 when there is none.
ptrdiff_t FindCharOffsetOrMinus1(const char* text, char character);

// Code-page type of the text searches (the language numbers: 0-4 have double-byte characters).
void SetTextSearchCodePage(int type);
// True when the byte starts a double-byte character in that code-page type.
bool IsLeadByteOfCodePage(uint8_t byte, int type);
// First position of the pattern in the text that starts on a character boundary; null when none
// or when either is null. An empty pattern matches only an empty rest.
const char* FindTextDbcs(const char* text, const char* pattern);
const char* FindTextDbcs(const char* text, const char* pattern, int codePageType);

uint64_t ByteSwap64(uint32_t high, uint32_t low);
uint32_t ByteSwap32(uint32_t value);
uint16_t ByteSwap16(uint16_t value);

// Clears the terminal of standard output (grey on black, cursor home) with its control sequence.
void ClearDebugConsole();

// Sizes of the shared buffers (tests).
size_t GetNarrowFormatBufferSize();
size_t GetUpperCaseBufferSize();
