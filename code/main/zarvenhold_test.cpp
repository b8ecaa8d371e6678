// The built program itself, run headless in a generated data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "host/app_process.h"
#include "librariesandsdks/dxtools/dataarchive.h"
#include "tools/sampledata.h"

namespace fs = std::filesystem;

namespace {

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* binaryDir = std::getenv("ZV_BINARY_DIR");
        if (binaryDir == nullptr) {
            GTEST_SKIP() << "ZV_BINARY_DIR is not set (run through ctest)";
        }
        program_ = fs::path(binaryDir) / "zarvenhold";
        ASSERT_TRUE(fs::exists(program_)) << program_;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = fs::temp_directory_path() / ("zv-program-" + std::to_string(std::random_device{}()) + "-" + name);
        fs::remove_all(root_);
        data_ = root_ / "data";
        runtime_ = root_ / "run";
        fs::create_directories(data_);
        fs::create_directories(runtime_);
    }

    void TearDown() override
    {
        if (!root_.empty()) {
            fs::remove_all(root_);
        }
    }

    void MakeSampleData()
    {
        CSampleDataBuilder data(data_.string());
        AddCoreSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }

    host::ProcessOptions Options(int frames, std::vector<std::string> arguments = {})
    {
        host::ProcessOptions options;
        options.program = program_.string();
        options.arguments = std::move(arguments);
        options.workingDirectory = data_.string();
        options.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"XDG_RUNTIME_DIR", runtime_.string()},
                               {"ZV_EXIT_AFTER_FRAMES", std::to_string(frames)}};
        options.timeoutMs = 60000;
        return options;
    }

    fs::path program_;
    fs::path root_;
    fs::path data_;
    fs::path runtime_;
};

TEST_F(ProgramRun, RunsFramesAndShutsDownWritingTheConfiguration)
{
    MakeSampleData();
    const auto start = std::chrono::steady_clock::now();
    const host::ProcessResult result = host::RunProcess(Options(30));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << result.standardError;
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_TRUE(fs::exists(data_ / "Save" / "zvhst.ini"));
    // 30 frames at 60 Hz take half a second; start-up and shut-down add little.
    EXPECT_GE(took, std::chrono::milliseconds(450));
    EXPECT_LT(took, std::chrono::seconds(20));
}

TEST_F(ProgramRun, ToolModeAndLobbyArgumentsStart)
{
    MakeSampleData();
    const host::ProcessResult result = host::RunProcess(Options(5, {"/T", "+connect_lobby", "1234"}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
}

TEST_F(ProgramRun, MissingArchiveIndexEndsWithMinusOneNamingTheFile)
{
    const host::ProcessResult result = host::RunProcess(Options(5));
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 255);  // -1
    std::string lines = result.standardError;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.find('\n'), lines.size() - 1) << lines;  // exactly one line
    EXPECT_NE(lines.find(GetArchiveIndexFileName(0)), std::string::npos) << lines;
    EXPECT_FALSE(fs::exists(data_ / "Save" / "zvhst.ini"));
}

TEST_F(ProgramRun, SecondCopyReportsAlreadyRunningAndEnds)
{
    MakeSampleData();
    host::ChildProcess first;
    ASSERT_TRUE(first.Start(Options(240)));
    // Wait until the first copy holds the lock and listens.
    const fs::path socket = runtime_ / "ZARVENHOLD.sock";
    for (int i = 0; i < 500 && !fs::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(socket));

    const host::ProcessResult second = host::RunProcess(Options(5));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.standardError.find("Error! Already running."), std::string::npos) << second.standardError;

    const host::ProcessResult firstResult = first.Wait();
    EXPECT_EQ(firstResult.exitCode, 0) << firstResult.standardError;
}

}  // namespace
