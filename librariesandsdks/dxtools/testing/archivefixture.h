// Test helpers: archive indexes laid out byte by byte from the layout table (not through the
// archive writer, so that a reader and a writer cannot share one misreading).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/files/dataarchive.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

// Little helpers that lay out an index byte by byte, field by field, from the layout table.
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t value)
{
    v[at] = uint8_t(value);
    v[at + 1] = uint8_t(value >> 8);
    v[at + 2] = uint8_t(value >> 16);
    v[at + 3] = uint8_t(value >> 24);
}
inline void PutText(std::vector<uint8_t>& v, size_t at, const char* text) { std::memcpy(&v[at], text, std::strlen(text)); }

struct HandFolder {
    int32_t count, first;
    const char* path;
};
struct HandFile {
    uint32_t size, offset;
    const char* name;
};

inline std::vector<uint8_t> HandIndex(const char* dataFile, uint32_t word, const std::vector<HandFolder>& folders,
                               const std::vector<HandFile>& files)
{
    std::vector<uint8_t> v(64 + 128 * folders.size() + 80 * files.size(), 0);
    Put32(v, 0, uint32_t(folders.size()));
    Put32(v, 4, 0xDEADBEEF); // reserved words are not read
    PutText(v, 12, dataFile);
    Put32(v, 60, word);
    for (size_t i = 0; i < folders.size(); ++i) {
        const size_t at = 64 + 128 * i;
        Put32(v, at, uint32_t(folders[i].count));
        Put32(v, at + 4, uint32_t(folders[i].first));
        PutText(v, at + 12, folders[i].path);
    }
    const size_t table = 64 + 128 * folders.size();
    for (size_t i = 0; i < files.size(); ++i) {
        const size_t at = table + 80 * i;
        Put32(v, at + 4, files[i].size);
        Put32(v, at + 12, files[i].offset);
        PutText(v, at + 16, files[i].name);
    }
    return v;
}


// Writes "d/<indexName>" and "d/<dataFile>" holding `files` (archive path -> bytes as text); the
// files are grouped by folder in map order. Registers the index when asked.
inline void WriteHandArchive(const TempDataFolder& folder, const std::string& indexName, const char* dataFile,
                             const std::map<std::string, std::string>& files, bool registerIt = true)
{
    std::vector<std::string> folderPaths;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> byFolder;
    for (const auto& [path, text] : files) {
        std::string stored = path;
        for (char& c : stored)
            if (c == '/') c = '\\';
        const size_t cut = stored.rfind('\\');
        const std::string dir = cut == std::string::npos ? "" : stored.substr(0, cut);
        byFolder[dir].emplace_back(cut == std::string::npos ? stored : stored.substr(cut + 1), text);
    }
    std::vector<std::string> keep;
    std::vector<HandFolder> folders;
    std::vector<HandFile> records;
    std::string data;
    for (const auto& [dir, entries] : byFolder) {
        keep.push_back(dir);
        folders.push_back({int32_t(entries.size()), int32_t(records.size()), nullptr});
        for (const auto& [name, text] : entries) {
            keep.push_back(name);
            records.push_back({uint32_t(text.size()), uint32_t(data.size()), nullptr});
            data += text;
        }
    }
    size_t k = 0, r = 0;
    for (HandFolder& f : folders) {
        f.path = keep[k++].c_str();
        for (int32_t i = 0; i < f.count; ++i) records[r++].name = keep[k++].c_str();
    }
    std::vector<uint8_t> index = HandIndex(dataFile, 0, folders, records);
    folder.WriteBytes("d/" + indexName, index);
    folder.Write(std::string("d/") + dataFile, data);
    if (registerIt) RegisterArchiveIndex(index);
}
