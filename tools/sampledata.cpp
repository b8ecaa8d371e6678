/*
 * Gathers a data folder's content in memory and writes it in one go. The Add functions only fill
 * the archive writers, the map of loose files and the set of folders; Finish then creates the
 * folders, writes the loose files and last the archives. It stops at the first failure, leaving on
 * disk what was already written.
 */
#include "tools/sampledata.h"

#include <filesystem>

#include "librariesandsdks/dxtools/files/dataarchive.h"

void CSampleDataBuilder::AddArchived(int archive, std::string_view path, std::vector<uint8_t> bytes)
{
    // A bad index is redirected rather than refused: -1 ends up in archive 0. The bound must match
    // the 30 writers the class creates, or the access below could leave the vector.
    if (archive < 0 || archive >= kArchiveIndexFileCount) archive = 0;
    archives_[size_t(archive)].Add(path, std::move(bytes));
}

void CSampleDataBuilder::AddArchivedText(int archive, std::string_view path, std::string_view text)
{
    AddArchived(archive, path, std::vector<uint8_t>(text.begin(), text.end()));
}

void CSampleDataBuilder::AddLoose(std::string_view path, std::vector<uint8_t> bytes)
{
    // Adding a path again replaces the earlier bytes. Paths are compared as plain strings, so two
    // spellings of one path count as two entries.
    loose_[std::string(path)] = std::move(bytes);
}

void CSampleDataBuilder::AddLooseText(std::string_view path, std::string_view text)
{
    AddLoose(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void CSampleDataBuilder::AddFolder(std::string_view path) { folders_.insert(std::string(path)); }

std::string CSampleDataBuilder::DataFileName(int archive)
{
    return std::string(GetArchiveIndexFileName(archive)) + ".dat";
}

bool CSampleDataBuilder::Finish(std::string* problem)
{
    // Returns false so that callers can report and leave in one statement. The problem pointer may
    // be null, and on success its string is left untouched.
    const auto fail = [problem](const std::string& what) {
        if (problem) *problem = "cannot write " + what;
        return false;
    };
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    for (const std::string& folder : folders_) {
        std::filesystem::create_directories(folder_ + "/" + folder, error);
        // The directory itself is tested because create_directories also returns false when the
        // folder already exists.
        if (!std::filesystem::is_directory(folder_ + "/" + folder)) return fail(folder);
    }
    for (const auto& [path, bytes] : loose_)
        if (!WriteHostFile(folder_ + "/" + path, bytes)) return fail(path);
    for (int i = 0; i < kArchiveIndexFileCount; ++i)
        if (!archives_[size_t(i)].Write(folder_, GetArchiveIndexFileName(i), DataFileName(i)))
            return fail(std::string("d/") + GetArchiveIndexFileName(i));
    return true;
}

void AddCoreSampleData(CSampleDataBuilder& data)
{
    data.AddFolder("Save");
    data.AddFolder("winsave");
    data.AddFolder("System");
    data.AddFolder("ScreenShot");
}
