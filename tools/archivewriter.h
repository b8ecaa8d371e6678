// Writer of data archives: one index file (header, folder records, file records) and its data
// file holding the files' bytes back to back. For tests and the sample data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CArchiveWriter {
public:
    // Adds a file by its path inside the archive ("/" or "\" separators, a leading "./" dropped).
    // Files of one folder are listed together, folders in the order they first appear.
    void Add(std::string_view path, std::vector<uint8_t> bytes);
    void AddText(std::string_view path, std::string_view text);
    [[nodiscard]] size_t GetFileCount() const { return files_.size(); }

    struct Output {
        std::vector<uint8_t> index;
        std::vector<uint8_t> data;
    };
    // The index naming `dataFileName` (at most 47 bytes) and the data file.
    [[nodiscard]] Output Build(std::string_view dataFileName, uint32_t headerWord = 0) const;
    // Writes "<folder>/d/<indexName>" and "<folder>/d/<dataFileName>" (host paths); "d" is
    // created when missing.
    bool Write(const std::string& folder, std::string_view indexName, std::string_view dataFileName) const;

private:
    struct Entry {
        std::string folder; // "\" separators, no trailing separator
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> files_;
};

// Writes bytes to a host path, creating its folders.
bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);
