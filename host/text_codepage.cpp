/*
 * Converts Unicode text to legacy code pages through iconv, one character at a time.
 * Utf8ToCodePage decodes each sequence and hands what is not ASCII to UnicodeUnitToCodePage, which
 * feeds it as UTF-32LE to a converter kept open per code page. The cache lock is held for the
 * whole conversion, because an iconv descriptor carries state and cannot serve two threads at
 * once. An empty result stands for no mapping.
 */
#include "host/text_codepage.h"

#include <iconv.h>

#include <map>
#include <mutex>

namespace host {
namespace {

const char* IconvName(int codePage)
{
    switch (codePage) {
    case 932: return "CP932";
    case 950: return "CP950";
    case 936: return "CP936";
    case 949: return "CP949";
    case 28591: return "ISO-8859-1";
    case 28605: return "ISO-8859-15";
    default: return nullptr;
    }
}

// The open converters, one per code page, closed at exit.
class ConverterCache {
public:
    ConverterCache() = default;
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;
    ~ConverterCache()
    {
        for (const auto& [codePage, converter] : converters_) {
            iconv_close(converter);
        }
    }
    // The converter from UTF-32LE to the code page; null when iconv has none. Call under lock.
    iconv_t Get(int codePage, const char* name)
    {
        auto it = converters_.find(codePage);
        if (it == converters_.end()) {
            iconv_t cd = iconv_open(name, "UTF-32LE");
            // iconv_open reports failure as -1, not null. Nothing is cached then, so the next call
            // tries again.
            if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
            it = converters_.emplace(codePage, cd).first;
        }
        return it->second;
    }

    std::mutex lock;

private:
    std::map<int, iconv_t> converters_;
};

}  // namespace

std::string UnicodeUnitToCodePage(std::uint32_t unit, int codePage)
{
    const char* name = IconvName(codePage);
    // One UTF-16 unit: surrogate halves alone have no mapping.
    if (!name || unit > 0xFFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return {};
    static ConverterCache cache;
    std::lock_guard<std::mutex> guard(cache.lock);
    iconv_t converter = cache.Get(codePage, name);
    if (!converter) return {};
    // With null buffers this puts the converter back in its initial state, so that nothing of an
    // earlier call, even a failed one, carries over.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // The unit in little-endian order; the upper two bytes are zero because values above 0xFFFF
    // were turned away. U+3042 becomes 42 30 00 00.
    char in[4] = {static_cast<char>(unit), static_cast<char>(unit >> 8), 0, 0};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = sizeof(in);
    std::size_t outLeft = sizeof(out);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
    // iconv lowers outLeft by what it wrote: 6 left of 8 means a two-byte character.
    const std::size_t n = sizeof(out) - outLeft;
    if (n == 0 || n > 2) return {};
    return std::string(out, n);
}

}  // namespace host

namespace host {

std::string Utf8ToCodePage(std::string_view utf8, int codePage)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = b;
        std::size_t n = 1;
        // The lead byte gives the length and the top bits. For E3 81 82, cp starts as 3, becomes
        // 0xC1 with the second byte and 0x3042 with the third.
        if (b >= 0xF0) { cp = b & 0x07; n = 4; }
        else if (b >= 0xE0) { cp = b & 0x0F; n = 3; }
        else if (b >= 0xC0) { cp = b & 0x1F; n = 2; }
        // A sequence cut short by the end of the text ends the loop and adds nothing to the
        // result.
        if (i + n > utf8.size()) break;
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        // ASCII is copied as it is, without the lock or a converter.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // Characters beyond U+FFFF, such as U+1F600, come back empty and give a single question
        // mark.
        const std::string bytes = UnicodeUnitToCodePage(cp, codePage);
        out += bytes.empty() ? std::string("?") : bytes;
    }
    return out;
}

}  // namespace host
