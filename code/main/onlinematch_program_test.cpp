// Copies of the built game meet over the local storefront service: the first starts with the
// player-match test setting and creates the room's game session; the others join it from the
// command line with "+connect_lobby <id>", as a player does who follows an invitation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "code/savedata/systemsavedata.h"
#include "code/savedata/systemsaveimage.h"
#include "host/app_process.h"
#include "host/storefront_service.h"

namespace fs = std::filesystem;

namespace {

// The room takes three copies.
constexpr int kCopies = 3;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OnlineMatchProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* binaryDir = std::getenv("ZV_BINARY_DIR");
        if (binaryDir == nullptr) GTEST_SKIP() << "ZV_BINARY_DIR is not set (run through ctest)";
        binary_ = binaryDir;
        ASSERT_TRUE(fs::exists(binary_ / "zarvenhold"));
        root_ = fs::temp_directory_path() / ("zv-onlinematch-" + std::to_string(std::random_device{}()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "store");
        // One sample data folder per copy: each keeps its own save data and configuration.
        host::ProcessOptions make;
        make.program = (binary_ / "tools" / "make_sample_data").string();
        make.arguments = {(root_ / "data0").string()};
        make.timeoutMs = 120000;
        const host::ProcessResult made = host::RunProcess(make);
        ASSERT_EQ(made.exitCode, 0) << made.standardError;
        for (int copy = 1; copy < kCopies; ++copy) fs::copy(root_ / "data0", Data(copy), fs::copy_options::recursive);
        // Save data as a player leaves it after the first start, so no question waits at start-up.
        std::vector<uint8_t> image(kSystemSaveImageSize);
        ResetSystemSaveData();
        StampSystemSaveHeader();
        PackSystemSaveImage(std::span<uint8_t, kSystemSaveImageSize>(image.data(), image.size()));
        for (int side = 0; side < kCopies; ++side) {
            const fs::path folder = Data(side) / "Save" / "{0}";
            fs::create_directories(folder);
            std::ofstream(folder / "SYS-DATA", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
            fs::create_directories(Out(side));
            fs::create_directories(root_ / ("run" + std::to_string(side)));
        }
    }
    void TearDown() override
    {
        if (!root_.empty()) fs::remove_all(root_);
    }

    fs::path Data(int copy) const { return root_ / ("data" + std::to_string(copy)); }
    fs::path Out(int copy) const { return root_ / ("out" + std::to_string(copy)); }

    host::ProcessOptions Options(int copy, std::vector<std::string> arguments) const
    {
        static const char* const kUsers[kCopies] = {"first player", "second player", "third player"};
        host::ProcessOptions options;
        options.program = (binary_ / "zarvenhold").string();
        options.arguments = std::move(arguments);
        options.workingDirectory = Data(copy).string();
        options.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"XDG_RUNTIME_DIR", (root_ / ("run" + std::to_string(copy))).string()},
                               {"ZV_STORE_DIR", (root_ / "store").string()},
                               {"ZV_STORE_USER", kUsers[copy]},
                               {"ZV_TEST_PLAYER_MATCH", Out(copy).string()},
                               // A bound on a run that goes wrong: the room's end ends the program.
                               {"ZV_EXIT_AFTER_FRAMES", "9000"}};
        options.timeoutMs = 600000;
        return options;
    }

    // The first copy logs the session it made ("session <id>"); the others are started with its id.
    // "failed" when the copy failed first, empty when it logged neither in time.
    static std::string CreatedSession(const fs::path& logPath)
    {
        std::string lobby;
        for (int i = 0; i < 600 && lobby.empty(); ++i) {
            std::istringstream log(ReadText(logPath));
            std::string word;
            for (std::string line; std::getline(log, line);) {
                std::istringstream fields(line);
                if (fields >> word && (word == "session" || word == "failed")) {
                    fields >> lobby;
                    if (word == "failed") lobby = "failed";
                }
            }
            if (lobby.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return lobby;
    }

    fs::path binary_;
    fs::path root_;
};

// Three copies meet in a player-match room: the first creates the room's session and opens the
// room as its owner; the other two join it from the command line, ask the owner for a row and are
// admitted. Every copy sees the three members, the owner on row 0 and each joiner on a row of its
// own, before they leave.
TEST_F(OnlineMatchProgram, ThreeCopiesMeetInOnePlayerMatchRoom)
{
    host::store::ServiceOptions serviceOptions;
    serviceOptions.folder = (root_ / "store").string();
    serviceOptions.hub.manualClock = false;
    host::store::Service service(serviceOptions);
    ASSERT_TRUE(service.Start());

    host::ChildProcess owner;
    ASSERT_TRUE(owner.Start(Options(0, {})));
    const std::string lobby = CreatedSession(Out(0) / "playermatch.log");
    ASSERT_FALSE(lobby.empty()) << "the first copy made no room";
    ASSERT_NE(lobby, "failed") << ReadText(Out(0) / "playermatch.log");
    host::ChildProcess joiners[2];
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(joiners[k].Start(Options(k + 1, {"+connect_lobby", lobby})));
    const host::ProcessResult runs[kCopies] = {owner.Wait(), joiners[0].Wait(), joiners[1].Wait()};
    service.Stop();

    std::set<std::string> rows;
    for (int copy = 0; copy < kCopies; ++copy) {
        const std::string log = ReadText(Out(copy) / "playermatch.log");
        EXPECT_FALSE(runs[copy].timedOut) << "copy " << copy;
        EXPECT_EQ(runs[copy].exitCode, 0) << "copy " << copy << "\n" << runs[copy].standardError.substr(0, 4000);
        const size_t full = log.find("members 3 local ");
        EXPECT_NE(full, std::string::npos) << "copy " << copy << ":\n" << log << "\n" << runs[copy].standardError.substr(0, 3000);
        if (full == std::string::npos) continue;
        std::istringstream fields(log.substr(full + 16));
        std::string local, word, ownerRow;
        fields >> local >> word >> ownerRow;
        EXPECT_EQ(ownerRow, "0") << "copy " << copy;
        if (copy == 0) EXPECT_EQ(local, "0");
        rows.insert(local);
        EXPECT_NE(log.find("room full"), std::string::npos) << "copy " << copy << ":\n" << log;
        EXPECT_NE(log.find("\ndone"), std::string::npos) << "copy " << copy << ":\n" << log;
    }
    EXPECT_EQ(rows.size(), size_t(kCopies)) << "each copy on a row of its own";
}

}  // namespace
