// The save blocks through the real program's start-up and shut-down, run headless three times in
// one data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host/app_process.h"
#include "tools/sampledata.h"
#include "tools/saveblockwriter.h"

namespace fs = std::filesystem;

namespace {

const SaveBlockKind kAllBlocks[] = {SaveBlockKind::PlayTime,    SaveBlockKind::GameSetting, SaveBlockKind::ScoreRank,
                                    SaveBlockKind::VsWinRank,   SaveBlockKind::CharaResult, SaveBlockKind::GameSettingEx,
                                    SaveBlockKind::SoundSetting};

class SaveProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* binaryDir = std::getenv("ZV_BINARY_DIR");
        if (binaryDir == nullptr) GTEST_SKIP() << "ZV_BINARY_DIR is not set (run through ctest)";
        program_ = fs::path(binaryDir) / "zarvenhold";
        ASSERT_TRUE(fs::exists(program_)) << program_;
        root_ = fs::temp_directory_path() / ("zv-saveprogram-" + std::to_string(std::random_device{}()));
        fs::remove_all(root_);
        data_ = root_ / "data";
        runtime_ = root_ / "run";
        fs::create_directories(data_);
        fs::create_directories(runtime_);
        CSampleDataBuilder data(data_.string());
        AddCoreSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    void TearDown() override
    {
        if (!root_.empty()) fs::remove_all(root_);
    }

    host::ProcessResult Run()
    {
        host::ProcessOptions options;
        options.program = program_.string();
        options.workingDirectory = data_.string();
        options.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"XDG_RUNTIME_DIR", runtime_.string()},
                               {"ZV_EXIT_AFTER_FRAMES", "20"}};
        options.timeoutMs = 60000;
        return host::RunProcess(options);
    }
    std::vector<uint8_t> FileOf(SaveBlockKind kind) const
    {
        std::ifstream in(data_ / "winsave" / GetSaveBlockLayout(kind).fileName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path program_;
    fs::path root_;
    fs::path data_;
    fs::path runtime_;
};

}  // namespace

TEST_F(SaveProgramRun, DefaultsAreWrittenAtExitChangesReadBackAndADamagedFileKept)
{
    // First start: no "./winsave"; the seven files appear at exit.
    host::ProcessResult result = Run();
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    for (const SaveBlockKind kind : kAllBlocks) {
        const std::vector<uint8_t> bytes = FileOf(kind);
        EXPECT_EQ(bytes.size(), GetSaveBlockLayout(kind).fileSize) << GetSaveBlockLayout(kind).fileName;
        // The sound block takes the system settings' volumes at every start.
        if (kind != SaveBlockKind::CharaResult && kind != SaveBlockKind::PlayTime && kind != SaveBlockKind::SoundSetting) {
            EXPECT_EQ(bytes, BuildDefaultSaveBlock(kind)) << GetSaveBlockLayout(kind).fileName;
        }
    }

    // Second start: a changed game-setting file is read back and written again as it was.
    std::vector<uint8_t> setting = FileOf(SaveBlockKind::GameSetting);
    // (The difficulty and the win and time words follow the system settings at every start.)
    SetSaveBlockWord(setting, 24, 4);  // "DamageLevel"
    SetSaveBlockWord(setting, 44, 1);  // "VS MODE TYPE": event mode
    ASSERT_TRUE(WriteSaveBlockFile(data_.string(), SaveBlockKind::GameSetting, setting));
    result = Run();
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(FileOf(SaveBlockKind::GameSetting), setting);
    EXPECT_FALSE(fs::exists(data_ / "winsave" / "_save_gamesetting.dat.damaged"));

    // Third start: a truncated game-setting file gives the defaults and is kept beside them, with
    // a log line; the other files come out as they went in.
    std::vector<std::vector<uint8_t>> before;
    for (const SaveBlockKind kind : kAllBlocks) before.push_back(FileOf(kind));
    std::vector<uint8_t> truncated = setting;
    truncated.resize(100);
    ASSERT_TRUE(WriteSaveBlockFile(data_.string(), SaveBlockKind::GameSetting, truncated));
    result = Run();
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("_save_gamesetting.dat"), std::string::npos) << result.standardError;
    std::ifstream kept(data_ / "winsave" / "_save_gamesetting.dat.damaged", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), truncated);
    EXPECT_EQ(FileOf(SaveBlockKind::GameSetting), BuildDefaultSaveBlock(SaveBlockKind::GameSetting));
    for (size_t i = 0; i < std::size(kAllBlocks); ++i) {
        if (kAllBlocks[i] == SaveBlockKind::GameSetting || kAllBlocks[i] == SaveBlockKind::PlayTime) continue;
        EXPECT_EQ(FileOf(kAllBlocks[i]), before[i]) << GetSaveBlockLayout(kAllBlocks[i]).fileName;
    }
}
