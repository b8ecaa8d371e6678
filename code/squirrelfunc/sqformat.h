// The script formatter: printf-style formatting into one shared buffer that only grows, guarded by
// its own lock so loader threads and the game thread can format at the same time.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Formats into the shared buffer (doubling it until the text fits), assigns the text to `out` and
// returns a copy of it.
std::string SqVFormat(std::string& out, const char* format, va_list args);
std::string SqFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The shared buffer's size in bytes (2048 when first made).
std::size_t SqFormatBufferSize();
