// The sample-data tool as a user runs it: options are answered with the usage, never taken for a
// folder name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "host/app_process.h"

namespace fs = std::filesystem;

namespace {

TEST(MakeSampleDataTool, OptionsGiveTheUsageAndCreateNothing)
{
    const char* binaryDir = std::getenv("ZV_BINARY_DIR");
    if (binaryDir == nullptr) GTEST_SKIP() << "ZV_BINARY_DIR is not set (run through ctest)";
    const fs::path tool = fs::path(binaryDir) / "tools" / "make_sample_data";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    const fs::path work = fs::temp_directory_path() / ("zv-tool-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool usageOnError;
    };
    const Case cases[] = {
        {"--help", {"--help"}, false},
        {"-h", {"-h"}, false},
        {"an unknown option", {"--frobnicate"}, true},
        {"no folder", {}, true},
        {"two folders", {"a", "b"}, true},
    };
    for (const Case& c : cases) {
        host::ProcessOptions options;
        options.program = tool.string();
        options.arguments = c.arguments;
        options.workingDirectory = work.string();
        const host::ProcessResult result = host::RunProcess(options);
        ASSERT_TRUE(result.started) << c.name;
        EXPECT_NE(result.exitCode, 0) << c.name;
        if (c.usageOnError) {
            EXPECT_NE(result.standardError.find("usage:"), std::string::npos) << c.name;
        }
        EXPECT_TRUE(fs::is_empty(work)) << c.name;
    }
    fs::remove_all(work);
}

}  // namespace
