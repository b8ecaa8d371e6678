#include "code/talk/talkcharaname.h"

#include <cstdlib>
#include <cstring>
#include <span>

#include "librariesandsdks/dxtools/formats/stringgetutility.h"
#include "librariesandsdks/dxtools/system/memallocator.h"

namespace {

// Reads one row at the cursor: key, shown name and two integers (an empty field leaves 0). Fails
// on an empty key and on a row that the data ends in without a line end.
bool ReadCharaNameRow(int32_t codePage, const char* data, uint32_t& position, uint32_t end, TalkCharaNameRow& row)
{
    row = TalkCharaNameRow{};
    lib::ReadCsvField(codePage, data, position, end, std::span<char>(row.key));
    if (row.key[0] == '\0') return false;
    lib::ReadCsvField(codePage, data, position, end, std::span<char>(row.name));
    char number[128] = {};
    lib::ReadCsvField(codePage, data, position, end, std::span<char>(number));
    if (number[0] != '\0') row.value1 = int32_t(std::strtol(number, nullptr, 10));
    number[0] = '\0';
    lib::ReadCsvField(codePage, data, position, end, std::span<char>(number));
    if (number[0] != '\0') row.value2 = int32_t(std::strtol(number, nullptr, 10));
    return lib::SkipCsvLine(codePage, data, position, end) == 1;
}

}  // namespace

bool CTalkCharaNameTable::Load(int32_t codePage, const char* path)
{
    count_ = 0;
    rows_ = {};
    CFileAllocMemoyData file;
    if (!file.LoadFile(path)) return false;
    const char* data = reinterpret_cast<const char*>(file.GetData());
    const uint32_t end = file.GetSize();
    uint32_t position = 0;
    TalkCharaNameRow row;
    if (!ReadCharaNameRow(codePage, data, position, end, row)) return false;
    while (count_ < kMaxRows && ReadCharaNameRow(codePage, data, position, end, row)) rows_[size_t(count_++)] = row;
    return true;
}

int32_t CTalkCharaNameTable::Find(const char* key) const
{
    for (int32_t i = 0; key != nullptr && i < count_; ++i) {
        if (std::strcmp(rows_[size_t(i)].key, key) == 0) return i;
    }
    return -1;
}
