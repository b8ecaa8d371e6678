/*
 * Formats text in one process-wide buffer under a lock, then hands out copies. The buffer keeps
 * its grown size, so later long texts need no new growth.
 */
#include "code/squirrelfunc/sqformat.h"

#include <cstdio>
#include <vector>

#include "host/sync.h"

namespace {

struct FormatBuffer {
    host::CriticalSection lock;
    std::vector<char> bytes = std::vector<char>(2048, '\0');
};

// Made on first use (thread-safe), destroyed at exit.
FormatBuffer& Buffer()
{
    static FormatBuffer buffer;
    return buffer;
}

}  // namespace

std::string SqVFormat(std::string& out, const char* format, va_list args)
{
    FormatBuffer& buffer = Buffer();
    buffer.lock.Enter();
    for (;;) {
        va_list copy;
        // vsnprintf uses up the list it is given, so each retry needs a fresh copy of the
        // arguments.
        va_copy(copy, args);
        const int n = std::vsnprintf(buffer.bytes.data(), buffer.bytes.size(), format ? format : "", copy);
        va_end(copy);
        // A text that does not fit, terminator included, counts as not fitting: grow and repeat.
        if (n >= 0 && static_cast<std::size_t>(n) < buffer.bytes.size()) break;
        if (n < 0) {
            // A formatting error gives empty text; growing would not cure it and the loop would
            // not end.
            buffer.bytes[0] = '\0';
            break;
        }
        buffer.bytes.resize(buffer.bytes.size() * 2, '\0');
    }
    buffer.bytes.back() = '\0';
    // Copied out before the lock is released, because the next call overwrites the buffer.
    out.assign(buffer.bytes.data());
    std::string copy = out;
    buffer.lock.Leave();
    return copy;
}

std::string SqFormat(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = SqVFormat(out, format, args);
    va_end(args);
    return text;
}

std::size_t SqFormatBufferSize()
{
    FormatBuffer& buffer = Buffer();
    buffer.lock.Enter();
    const std::size_t size = buffer.bytes.size();
    buffer.lock.Leave();
    return size;
}
