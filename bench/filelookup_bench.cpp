// File lookup among a few thousand archived files: the archive index answers from memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "librariesandsdks/dxtools/files/dataarchive.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "tools/archivewriter.h"

namespace {

// Times lookups in the mounted archive index, hits and misses, then path-kind queries on loose
// files on disk. The archive benchmarks share one process-wide index, mounted by whichever of them
// runs first. Each loose-file benchmark instead owns a folder object that writes the files, points
// the host's data folder at them and undoes both when it goes out of scope.
constexpr int kArchives = 30;
constexpr int kFoldersPerArchive = 10;
constexpr int kFilesPerFolder = 12; // 3,600 files

std::string FilePath(int archive, int folder, int file)
{
    return "Data" + std::to_string(archive) + "/Folder" + std::to_string(folder) + "/File" +
           std::to_string(file) + ".bin";
}

void MountBenchArchives()
{
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, so the flag keeps repeats from building the index again.
    static bool mounted = false;
    if (mounted) return;
    mounted = true;
    UnmountDataArchives();
    for (int a = 0; a < kArchives; ++a) {
        CArchiveWriter writer;
        for (int f = 0; f < kFoldersPerArchive; ++f)
            for (int n = 0; n < kFilesPerFolder; ++n) writer.AddText(FilePath(a, f, n), "x");
        RegisterArchiveIndex(writer.Build("bench.dat").index);
    }
}

void BM_LookupArchivedFile(benchmark::State& state)
{
    MountBenchArchives();
    std::vector<std::string> paths;
    for (int i = 0; i < 97; ++i) {
        // The three indices wrap separately: i = 37 gives ./Data7/Folder7/File1.bin, whose letters
        // are then upper-cased because 37 is odd. The combination repeats after 60 steps.
        std::string p = "./" + FilePath(i % kArchives, i % kFoldersPerArchive, i % kFilesPerFolder);
        for (char& c : p)
            if (c >= 'a' && c <= 'z' && (i & 1)) c = char(c - 'a' + 'A'); // any letter case
        paths.push_back(p);
    }
    size_t i = 0;
    ArchivedFileEntry entry;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookupArchivedFile(paths[i++ % paths.size()].c_str(), &entry));
    }
}
BENCHMARK(BM_LookupArchivedFile);

void BM_LookupMissingFile(benchmark::State& state)
{
    MountBenchArchives();
    // Data7/Folder3 is in the index, so only the file name makes this a miss.
    for (auto _ : state) benchmark::DoNotOptimize(LookupArchivedFile("Data7/Folder3/Nothing.bin", nullptr));
}
BENCHMARK(BM_LookupMissingFile);

} // namespace

// Loose files found case-insensitively in a folder of 1,000 files: through the folder listings
// both an exact name and another letter case cost one stat, of the file itself.
#include <filesystem>
#include <fstream>

#include "host/file.h"

namespace {

class LooseFolder {
public:
    LooseFolder()
    {
        root_ = std::filesystem::temp_directory_path() / "zv-bench-loose";
        std::filesystem::create_directories(root_ / "Data" / "Chara");
        for (int i = 0; i < 1000; ++i) std::ofstream(root_ / "Data" / "Chara" / ("File" + std::to_string(i) + ".bin")) << "x";
        // Read before the switch, since the destructor has to put it back.
        previous_ = host::GetDataFolder();
        host::SetDataFolder(root_.string());
    }
    ~LooseFolder()
    {
        host::SetDataFolder(previous_);
        // With an error code, remove_all reports a file system failure without throwing, which
        // would end the program if it left a destructor.
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }

private:
    std::filesystem::path root_;
    std::string previous_;
};

void BM_LooseFileExactCase(benchmark::State& state)
{
    LooseFolder folder;
    for (auto _ : state) benchmark::DoNotOptimize(host::GetPathKind("Data/Chara/File500.bin"));
}
BENCHMARK(BM_LooseFileExactCase);

void BM_LooseFileOtherCase(benchmark::State& state)
{
    LooseFolder folder;
    for (auto _ : state) benchmark::DoNotOptimize(host::GetPathKind("data/chara/FILE500.BIN"));
}
BENCHMARK(BM_LooseFileOtherCase);

} // namespace
