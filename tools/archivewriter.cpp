/*
 * Collects files in memory and lays them out as an index image and a data image. Add splits each
 * path into folder and name, Build groups the entries by folder, and Write stores both images on
 * disk. Build leaves the collected entries alone, so it can be repeated.
 */
#include "tools/archivewriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/dataarchive.h"

void CArchiveWriter::Add(std::string_view path, std::vector<uint8_t> bytes)
{
    if (path.starts_with("./")) path.remove_prefix(2);
    std::string stored(path);
    for (char& c : stored)
        if (c == '/') c = '\\';
    // "System/Sub/b.bin" gives folder "System\Sub" and name "b.bin"; "top.txt" has no separator
    // and gives an empty folder.
    const size_t cut = stored.rfind('\\');
    Entry entry;
    entry.folder = cut == std::string::npos ? std::string() : stored.substr(0, cut);
    entry.name = cut == std::string::npos ? stored : stored.substr(cut + 1);
    entry.bytes = std::move(bytes);
    files_.push_back(std::move(entry));
}

void CArchiveWriter::AddText(std::string_view path, std::string_view text)
{
    Add(path, std::vector<uint8_t>(text.begin(), text.end()));
}

CArchiveWriter::Output CArchiveWriter::Build(std::string_view dataFileName, uint32_t headerWord) const
{
    // The comparison is exact, so "System" and "system" would become two folder records.
    std::vector<std::string> folders;
    for (const Entry& e : files_)
        if (std::find(folders.begin(), folders.end(), e.folder) == folders.end()) folders.push_back(e.folder);

    Output out;
    bytes::ByteWriter index, files;
    index.i32le(int32_t(folders.size()));
    index.u32le(0);
    index.u32le(0);
    index.fixed_string(dataFileName, kArchiveDataFileNameSize);
    index.u32le(headerWord);
    // Position of the folder's first file record in the whole table: folders of 2, 1 and 1 files
    // start at 0, 2 and 3.
    int32_t first = 0;
    for (const std::string& folder : folders) {
        int32_t count = 0;
        for (const Entry& e : files_) {
            if (e.folder != folder) continue;
            ++count;
            files.u32le(0);
            files.u32le(uint32_t(e.bytes.size()));
            files.u32le(0);
            // The offset must be taken before the bytes are appended: after five bytes of one
            // file, the next starts at 5.
            files.u32le(uint32_t(out.data.size()));
            files.fixed_string(e.name, kArchiveFileNameSize);
            out.data.insert(out.data.end(), e.bytes.begin(), e.bytes.end());
        }
        index.i32le(count);
        index.i32le(first);
        index.u32le(0);
        index.fixed_string(folder, kArchiveFolderPathSize);
        first += count;
    }
    // File records were gathered apart because they follow the last folder record.
    index.bytes(files.data());
    out.index = index.take();
    return out;
}

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    const std::filesystem::path target(path);
    // The error code is not examined: if the folder is missing, opening the file fails and the
    // result is false.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

bool CArchiveWriter::Write(const std::string& folder, std::string_view indexName,
                           std::string_view dataFileName) const
{
    const Output out = Build(dataFileName);
    const std::string d = folder + "/d/";
    // The data file is attempted only after the index succeeds; if it then fails, the index stays
    // on disk.
    return WriteHostFile(d + std::string(indexName), out.index) &&
           WriteHostFile(d + std::string(dataFileName), out.data);
}
