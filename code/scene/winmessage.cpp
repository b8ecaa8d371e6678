/*
 * Turns one picture tag in a quote's text into one of ten records and moves the caller's cursor
 * past it. ParseLineCgTag reads through its own pointer and writes the cursor back at the end, so
 * text that is no tag leaves it alone.
 */
#include "code/scene/winmessage.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTag = "@LINE_CG@";

// One integer at p (optional sign, digits); false when none is there.
bool ReadInt(const char*& p, int32_t& out)
{
    const char* q = p;
    if (*q == '-' || *q == '+') ++q;
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    out = int32_t(v);
    p = end;
    return true;
}

}  // namespace

int ParseLineCgTag(LineCgRecords& records, const char*& cursor)
{
    if (!cursor || std::strncmp(cursor, kTag, std::strlen(kTag)) != 0) return 0;
    const char* p = cursor + std::strlen(kTag);
    // A short tag falls back on these: "<3,0,4>" stops at the fourth read and keeps the zeros
    // behind, while "<>" still names record 0.
    int32_t values[10] = {0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    if (*p == '<') {
        ++p;
        for (int i = 0; i < 10; ++i) {
            while (*p == ' ') ++p;
            if (!ReadInt(p, values[i])) break;
            while (*p == ' ') ++p;
            if (*p == ',') ++p;
        }
    }
    const int32_t index = values[0];
    // Indexes outside the ten records (negative ones too) store nothing.
    if (index >= 0 && index <= 9) {
        LINE_CG_RECORD& r = records[size_t(index)];
        r = LINE_CG_RECORD{values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8], values[9]};
    }
    const char* close = std::strchr(p, '>');
    cursor = close ? close + 1 : p + std::strlen(p);
    return 1;
}
