// Two copies of the built game play a rank match against each other over the local storefront
// service, with latency, jitter and loss on the link. The first starts with the rank-match test
// setting and creates the game session; the second joins it from the command line with
// "+connect_lobby <id>", as a player does who follows an invitation. Both pass the match session's
// set-up, the versus screen's ready handshake, connection wait and start marks, and play the
// sample battle with their scripted pads under the rollback session. Every confirmed frame must
// have the same checksum in both logs, the image of the last one must be the same, and both
// match uploads must reach the service.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "code/savedata/systemsavedata.h"
#include "code/savedata/systemsaveimage.h"
#include "host/app_process.h"
#include "host/storefront.h"
#include "host/storefront_hub.h"
#include "host/storefront_service.h"
#include "network/testing/serviceuploads.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFrames = 1200;
// The rank match plays two copies.
constexpr int kCopies = 2;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "frame N checksum" lines of a log.
std::map<int32_t, std::string> ConfirmedChecksums(const std::string& log)
{
    std::map<int32_t, std::string> frames;
    std::istringstream lines(log);
    std::string word;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int32_t frame = 0;
        std::string checksum;
        if (fields >> word && word == "frame" && fields >> frame >> checksum) frames[frame] = checksum;
    }
    return frames;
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
        static const char* const kUsers[kCopies] = {"first player", "second player"};
        host::ProcessOptions options;
        options.program = (binary_ / "zarvenhold").string();
        options.arguments = std::move(arguments);
        options.workingDirectory = Data(copy).string();
        options.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"XDG_RUNTIME_DIR", (root_ / ("run" + std::to_string(copy))).string()},
                               {"ZV_STORE_DIR", (root_ / "store").string()},
                               {"ZV_STORE_USER", kUsers[copy]},
                               {"ZV_TEST_RANK_MATCH", Out(copy).string()},
                               // A bound on a run that goes wrong: the match itself ends the program.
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

TEST_F(OnlineMatchProgram, TwoCopiesMeetThroughTheLobbyAndAgreeOnEveryConfirmedFrame)
{
    host::store::ServiceOptions serviceOptions;
    serviceOptions.folder = (root_ / "store").string();
    serviceOptions.hub.manualClock = false;
    host::store::Service service(serviceOptions);
    ASSERT_TRUE(service.Start());
    host::store::Hub& hub = service.GetHub();
    hub.SetLatencyMs(60);
    hub.SetJitterMs(20);
    hub.SetLossPercent(3);

    host::ChildProcess creator;
    ASSERT_TRUE(creator.Start(Options(0, {})));
    const std::string lobby = CreatedSession(Out(0) / "rankmatch.log");
    ASSERT_FALSE(lobby.empty()) << "the first copy made no session";
    ASSERT_NE(lobby, "failed") << ReadText(Out(0) / "rankmatch.log");
    host::ChildProcess joiner;
    ASSERT_TRUE(joiner.Start(Options(1, {"+connect_lobby", lobby})));
    const host::ProcessResult first = creator.Wait();
    const host::ProcessResult second = joiner.Wait();
    service.Stop();

    const std::string logs[2] = {ReadText(Out(0) / "rankmatch.log"), ReadText(Out(1) / "rankmatch.log")};
    for (int copy = 0; copy < 2; ++copy) {
        const host::ProcessResult& run = copy == 0 ? first : second;
        EXPECT_FALSE(run.timedOut) << "copy " << copy;
        EXPECT_EQ(run.exitCode, 0) << "copy " << copy << "\n" << run.standardError.substr(0, 4000);
        EXPECT_NE(logs[copy].find("match running"), std::string::npos) << "copy " << copy << ":\n" << logs[copy];
        // Each player's start of the rank match unlocked its achievement.
        EXPECT_NE(logs[copy].find("rank match achievement unlocked"), std::string::npos) << "copy " << copy << ":\n" << logs[copy];
        EXPECT_NE(logs[copy].find("\ndone"), std::string::npos) << "copy " << copy << ":\n" << logs[copy];
        // Both uploads of the match (the session counters and the profile) were finished.
        EXPECT_NE(logs[copy].find("uploads 2 2 state 8"), std::string::npos) << "copy " << copy << ":\n" << logs[copy];
        // Then each left its game session through the end of the online session.
        EXPECT_NE(logs[copy].find("left 0 joined 0"), std::string::npos) << "copy " << copy << ":\n" << logs[copy];
    }
    // The service itself took each player's closing uploads.
    for (const char* user : {"first player", "second player"}) {
        std::string why;
        EXPECT_TRUE(MatchUploadsReachedService(hub, user, &why)) << why;
    }
    EXPECT_NE(logs[0].find("side "), std::string::npos);
    // One side each.
    EXPECT_NE(logs[0].substr(logs[0].find("side ") + 5, 1), logs[1].substr(logs[1].find("side ") + 5, 1));

    const std::map<int32_t, std::string> checksums[2] = {ConfirmedChecksums(logs[0]), ConfirmedChecksums(logs[1])};
    for (int copy = 0; copy < 2; ++copy) {
        ASSERT_EQ(checksums[copy].size(), size_t(kFrames + 1)) << "copy " << copy << " logged frames 0 to " << kFrames;
    }
    int32_t firstDifference = -1;
    for (int32_t f = 0; f <= kFrames && firstDifference < 0; ++f) {
        if (checksums[0].at(f) != checksums[1].at(f)) firstDifference = f;
    }
    EXPECT_EQ(firstDifference, -1) << "the copies' battles differ from this confirmed frame on";
    const std::string images[2] = {ReadText(Out(0) / "final.img"), ReadText(Out(1) / "final.img")};
    EXPECT_GT(images[0].size(), 0u);
    EXPECT_TRUE(images[0] == images[1]) << "the final images differ";
}

}  // namespace
