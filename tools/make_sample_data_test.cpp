// The sample-data tool as a user runs it: options are answered with the usage, never taken for a
// folder name.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "code/scene_sub/keyguidetext.h"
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

// Every button tag a text of the sample data names is one the key-guide drawer shows as an icon:
// a "%WORD%" it does not know would reach the screen as plain characters.
TEST(MakeSampleDataTool, TextsNameOnlyButtonTagsTheKeyGuideKnows)
{
    const char* binaryDir = std::getenv("ZV_BINARY_DIR");
    if (binaryDir == nullptr) GTEST_SKIP() << "ZV_BINARY_DIR is not set (run through ctest)";
    const fs::path work = fs::temp_directory_path() / ("zv-tool-tags-" + std::to_string(std::random_device{}()));
    host::ProcessOptions options;
    options.program = (fs::path(binaryDir) / "tools" / "make_sample_data").string();
    options.arguments = {work.string()};
    const host::ProcessResult result = host::RunProcess(options);
    ASSERT_TRUE(result.started);
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    int texts = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".csv" && extension != ".txt" && extension != ".ini") continue;
        ++texts;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
            size_t end = at + 1;
            while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) || std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            if (end == at + 1 || end >= text.size() || text[end] != '%') continue;
            // The chat message table's category rows start with "%CATEGORY%": a header of the
            // file's own format, never drawn.
            const bool categoryHeader = entry.path().filename() == "message.csv" && (at == 0 || text[at - 1] == '\n') &&
                                        text.compare(at, 10, "%CATEGORY%") == 0;
            // The battle activity rows' value formats fill in their number at "%NUM%".
            const bool numberPlaceholder = entry.path().filename() == "battle_activity.csv" &&
                                           text.compare(at, 5, "%NUM%") == 0;
            if (categoryHeader || numberPlaceholder) {
                at = end;
                continue;
            }
            int length = 0;
            EXPECT_GE(ParseKeyGuideTag(0, text.c_str() + at, &length), 0)
                << entry.path().lexically_relative(work) << ": " << text.substr(at, end + 1 - at);
            at = end;
        }
    }
    EXPECT_GT(texts, 0);
    fs::remove_all(work);
}

}  // namespace
