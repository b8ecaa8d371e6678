/*
 * Copies a whole file's bytes into a vector and ends them with two NULs, which callers subtract
 * from its size.
 */
#include "code/toolfunc/textfileread.h"

#include "librariesandsdks/dxtools/files/dxfile.h"

std::optional<std::vector<char>> ReadWholeTextFile(const char* path)
{
    if (!path) return std::nullopt;
    const auto file = ReadWholeFile(path);
    if (!file) return std::nullopt;
    std::vector<char> data(file->text(), file->text() + file->size);
    data.push_back('\0');
    data.push_back('\0');
    return data;
}
