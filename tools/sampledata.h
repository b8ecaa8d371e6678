// Builder of a sample data folder the program can start in: the 30 archive indexes with their
// data files in "d", loose files and folders. Each content group adds its files through one
// function (AddCoreSampleData here, one per format elsewhere), called from make_sample_data.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/archivewriter.h"

class CSampleDataBuilder {
public:
    explicit CSampleDataBuilder(std::string folder) : folder_(std::move(folder)) {}

    [[nodiscard]] const std::string& GetFolder() const { return folder_; }
    // A file inside archive 0..29 (the order of GetArchiveIndexFileName).
    void AddArchived(int archive, std::string_view path, std::vector<uint8_t> bytes);
    void AddArchivedText(int archive, std::string_view path, std::string_view text);
    // A loose file under the folder (path relative to it, "/" separators).
    void AddLoose(std::string_view path, std::vector<uint8_t> bytes);
    void AddLooseText(std::string_view path, std::string_view text);
    void AddFolder(std::string_view path);

    // Writes everything: the loose files, the folders and all 30 archives (empty ones included).
    bool Finish(std::string* problem);

    // The data file name of archive i.
    static std::string DataFileName(int archive);

private:
    std::string folder_;
    std::vector<CArchiveWriter> archives_ = std::vector<CArchiveWriter>(30);
    std::map<std::string, std::vector<uint8_t>> loose_;
    std::set<std::string> folders_;
};

// The core group: the folders start-up reads and writes ("Save", "winsave", "System").
void AddCoreSampleData(CSampleDataBuilder& data);
