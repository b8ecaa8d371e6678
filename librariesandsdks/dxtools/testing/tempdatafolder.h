// Test fixture: a fresh data folder under the system's temporary folder, made the data folder of
// the file layer for the fixture's life, with search roots, archives and packed archives reset.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/file.h"
#include "librariesandsdks/dxtools/files/dataarchive.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

// Swaps the host's data folder and remembers the one before, so nested fixtures must end in
// reverse order. Reset also drops whatever an outer fixture had registered.
class TempDataFolder {
public:
    TempDataFolder()
    {
        std::random_device random;
        // Two random numbers in the name keep test runs at the same time apart.
        root_ = std::filesystem::temp_directory_path() /
                ("zvtest-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_);
        previous_ = host::GetDataFolder();
        host::SetDataFolder(root_.string());
        Reset();
    }
    ~TempDataFolder()
    {
        // The archives are unmounted while their files still exist.
        Reset();
        host::SetDataFolder(previous_);
        std::error_code error;
        // With an error_code a file system failure is reported, not thrown, as an exception
        // leaving a destructor would end the program.
        std::filesystem::remove_all(root_, error);
    }
    // A copy would remove the same folder and restore the old data folder a second time.
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return root_; }
    [[nodiscard]] std::string host_path(std::string_view relative) const { return (root_ / relative).string(); }

    void Write(std::string_view relative, std::string_view text) const
    {
        WriteBytes(relative, std::vector<uint8_t>(text.begin(), text.end()));
    }
    void WriteBytes(std::string_view relative, const std::vector<uint8_t>& bytes) const
    {
        // Missing parent folders are made on the way, and an existing file is replaced.
        const std::filesystem::path target = root_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    [[nodiscard]] std::string Read(std::string_view relative) const
    {
        // A file that cannot be opened reads as an empty string; Exists tells it from an empty
        // file.
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    [[nodiscard]] bool Exists(std::string_view relative) const { return std::filesystem::exists(root_ / relative); }

private:
    static void Reset()
    {
        for (int i = 0; i < kSearchRootCount; ++i) SetSearchRoot(i, "");
        EnableSearchRoots();
        UnmountDataArchives();
        ClearPackedArchives();
        // Hook and flags are globals, which one test could otherwise leave set for the next.
        FileErrorHook = nullptr;
        FileErrorFlags = 0;
    }

    std::filesystem::path root_;
    std::string previous_;
};
