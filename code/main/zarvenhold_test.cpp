// The built program itself, run headless in a generated data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "host/app_process.h"
#include "librariesandsdks/dxtools/files/dataarchive.h"
#include "tools/sampledata.h"

namespace fs = std::filesystem;

namespace {

// Waits until `done` holds. The limit only ends a run that hangs: a loaded machine starts the
// program slowly, so no wait here counts on its speed.
template <typename Fn>
bool WaitUntil(Fn done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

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
                               {"ZV_EXIT_AFTER_FRAMES", std::to_string(frames)},
                               // The frames draw at 1/8 of their size: the software driver's cost.
                               {"ZV_RENDER_DIVISOR", "8"}};
        options.timeoutMs = 60000;
        return options;
    }

    void WriteConfiguration(const std::string& text) const
    {
        fs::create_directories(data_ / "Save");
        std::ofstream(data_ / "Save" / "zvhst.ini", std::ios::binary) << text;
    }

    // Waits until the running copy holds the single-instance lock.
    bool WaitForInstanceSocket() const
    {
        const fs::path socket = runtime_ / "ZARVENHOLD.sock";
        return WaitUntil([&] { return fs::exists(socket); });
    }

    // Starts a copy that plays an idle pad script and waits for the script's first line on standard
    // error: the copy then runs its frames, so start-up is over and its window and signal handling
    // exist. False when it did not start or ended first.
    bool StartFraming(host::ChildProcess& child, host::ProcessOptions options) const
    {
        const fs::path script = root_ / "idle.script";
        std::ofstream(script, std::ios::binary) << "216000:-\n";
        options.environment.emplace_back("ZV_PAD_SCRIPT", script.string());
        options.timeoutMs = 600000;
        if (!child.Start(options)) return false;
        std::string log;
        bool running = true;
        WaitUntil([&] {
            running = child.ReadStandardError(&log);
            return !running || log.find("pad script: ") != std::string::npos;
        });
        return running && log.find("pad script: ") != std::string::npos;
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
    // 30 frames at 60 Hz take at least half a second (the frame pacing); the options' time-out ends
    // a run that hangs.
    EXPECT_GE(took, std::chrono::milliseconds(450));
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
    // The first copy runs its frames (it holds the lock and listens) until the test ends it.
    ASSERT_TRUE(StartFraming(first, Options(60 * 60 * 10)));
    ASSERT_TRUE(WaitForInstanceSocket());

    const host::ProcessResult second = host::RunProcess(Options(5));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.standardError.find("Error! Already running."), std::string::npos) << second.standardError;

    ASSERT_TRUE(first.Signal(SIGTERM));
    const host::ProcessResult firstResult = first.Wait();
    EXPECT_EQ(firstResult.exitCode, 0) << firstResult.standardError;
}

// SIGHUP ends the game the way SIGTERM does: the window closes, shut-down runs and the settings
// are written.
TEST_F(ProgramRun, HangUpAndTerminateCloseCleanlyAndSaveTheSettings)
{
    MakeSampleData();
    for (const int signalNumber : {SIGHUP, SIGTERM}) {
        fs::remove_all(data_ / "Save");
        host::ChildProcess child;
        // Past start-up: the window and its signal handling exist.
        ASSERT_TRUE(StartFraming(child, Options(60 * 60 * 10))) << signalNumber;
        ASSERT_TRUE(child.Signal(signalNumber));
        const host::ProcessResult result = child.Wait();
        EXPECT_FALSE(result.timedOut) << signalNumber;
        EXPECT_EQ(result.exitCode, 0) << signalNumber << result.standardError;
        EXPECT_TRUE(fs::exists(data_ / "Save" / "zvhst.ini")) << signalNumber;
        fs::remove(runtime_ / "ZARVENHOLD.sock");
    }
}

// The program played from boot with a scripted pad (ZV_PAD_SCRIPT) in the whole sample data
// folder the sample-data tool writes, as `scripts/play` starts it.
class PlayedProgram : public ProgramRun {
protected:
    void MakeWholeSampleData()
    {
        host::ProcessOptions options;
        options.program = (program_.parent_path() / "tools" / "make_sample_data").string();
        options.arguments = {data_.string()};
        options.timeoutMs = 300000;
        const host::ProcessResult made = host::RunProcess(options);
        ASSERT_EQ(made.exitCode, 0) << made.standardError;
    }

    // Plays the script to its end; the frame limit only ends a run that hangs.
    host::ProcessResult Play(const std::string& script)
    {
        const fs::path path = root_ / "pad.script";
        std::ofstream(path, std::ios::binary) << script;
        host::ProcessOptions options = Options(kHangFrames);
        options.environment.emplace_back("ZV_PAD_SCRIPT", path.string());
        options.timeoutMs = 900000;
        return host::RunProcess(options);
    }

    static constexpr int kHangFrames = 60 * 60 * 8;
};

// The way a player goes from the first start to a versus battle against the computer: the save
// question answered yes, the boot screens and the title passed, versus and its computer item in
// the main menu, the rules page accepted, the pad on the left, the sample fighter and the stage
// panel chosen; the battle fought by walking in and punching until the match is decided by
// knock-outs; the end menu, and then the window closed.
constexpr const char* kVersusTheComputerScript = R"(
until scene=10 20:- 1:UP 10:- 1:A        # the first start's save question: yes
until scene=3 30:- 1:START               # the boot screens
until scene=5 30:- 1:A                   # the title
until menu=1 20:- 1:DOWN                 # versus
until menu=100 20:- 1:A
until menu=101 20:- 1:DOWN               # against the computer
until options=4 20:- 1:A                 # the rules page opens
60:-
until padselect=3 40:- 1:START           # accepted: the pad selection
10:-
until scene=24 1:LEFT 2:- 1:A 40:-       # the pad on the left
until scene=15 30:- 1:A                  # fighter, colour, the computer's, the stage panel
until scene=1                            # the versus screen while the battle loads
until scene=12 8:RIGHT 1:X 3:-           # walk in and punch until the match is decided
until endmenu=1                          # the winner's demo, then the end menu
60:-
close
)";

TEST_F(PlayedProgram, FromTheFirstStartToAKnockOutAgainstTheComputerAndAQuitAtTheEndMenu)
{
    ASSERT_NO_FATAL_FAILURE(MakeWholeSampleData());
    const host::ProcessResult result = Play(kVersusTheComputerScript);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << result.standardError;
    // Closed at the end menu, the program shuts down cleanly: the after-battle scene and its
    // win demo are released while the script VM they use still exists.
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string& log = result.standardError;
    for (const char* scene : {"scene 3 ", "scene 5 ", "scene 24 ", "scene 1 ", "scene 12 "})
        EXPECT_NE(log.find(std::string("pad script: ") + scene), std::string::npos) << scene << "\n" << log;
    const std::string script = kVersusTheComputerScript;
    const auto closeLine = std::count(script.begin(), script.begin() + std::ptrdiff_t(script.find("close")), '\n') + 1;
    EXPECT_NE(log.find("pad script: line " + std::to_string(closeLine) + " "), std::string::npos)
        << "the window was closed by the script\n" << log;
    EXPECT_TRUE(fs::exists(data_ / "Save" / "zvhst.ini"));
}

// Single play as a player reaches it: the sample fighter, score attack and its options accepted;
// in the battle the pause menu's "Single-player menu" (and its question answered yes) leads back
// to the mode list, and the window is closed there.
constexpr const char* kSinglePlayPausedScript = R"(
until scene=10 20:- 1:UP 10:- 1:A        # the first start's save question: yes
until scene=3 30:- 1:START               # the boot screens
until scene=5 30:- 1:A                   # the title
until scene=47 20:- 1:A                  # single play, the first item of the main menu
until single=0                           # the fighters take input
20:- 1:A                                 # the sample fighter
until single=1                           # the modes
10:- 1:DOWN 10:- 1:A                     # score attack
until options=4                          # its options
10:- 1:START                             # accepted
until pause=0 30:- 1:START               # in the battle, the pause menu
until pause=7 1:DOWN 10:-                # its single-player menu
20:- 1:A 20:- 1:UP 10:- 1:A              # and its question: yes
until single=1                           # back at the modes
60:-
close
)";

// Closed at the mode list after a battle left through the pause menu, the program ends cleanly:
// the shut-down releases the single-player menu's screen while the graphics device still takes
// its pictures back.
TEST_F(PlayedProgram, SinglePlayLeftThroughThePauseMenuAndClosedAtTheModeList)
{
    ASSERT_NO_FATAL_FAILURE(MakeWholeSampleData());
    const host::ProcessResult result = Play(kSinglePlayPausedScript);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << result.standardError;
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    const std::string& log = result.standardError;
    for (const char* reached : {"pause 7 ", "scene 1 ", "single 1 "})
        EXPECT_NE(log.find(std::string("pad script: ") + reached), std::string::npos) << reached << "\n" << log;
    const std::string script = kSinglePlayPausedScript;
    const auto closeLine = std::count(script.begin(), script.begin() + std::ptrdiff_t(script.find("close")), '\n') + 1;
    EXPECT_NE(log.find("pad script: line " + std::to_string(closeLine) + " "), std::string::npos)
        << "the window was closed by the script\n" << log;
}

// Two copies of the program meet through the local storefront service as two players on one
// machine do: each in a data folder and a runtime folder of its own, signed in as its own user,
// played by its own script. The owner creates a room with the offered name; once it is in the
// room the member starts, searches, finds the room and joins it. Both press confirm and are ready;
// the room's battle runs between the two programs, each walking at the other and punching (the
// owner, the first player, on the left) until the battle ends. Both confirm the end menu, are in
// the room again, and close the window there.
class PlayedRoomBattle : public PlayedProgram {
protected:
    struct Copy {
        std::string user;
        host::ChildProcess process;
        std::string log;
        bool running = false;
    };

    // The local storefront service in a folder of the test's own, on a free port.
    void StartService()
    {
        store_ = root_ / "store";
        fs::create_directories(store_);
        host::ProcessOptions options;
        options.program = (program_.parent_path() / "zv_storeservice").string();
        options.arguments = {"--folder", store_.string()};
        options.timeoutMs = 5000;
        ASSERT_TRUE(service_.Start(options));
        // The service writes its port once it listens.
        std::string log;
        while (!fs::exists(store_ / "service.port") && service_.ReadStandardError(&log) && BeforeLimit())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(store_ / "service.port")) << log;
    }

    // A copy of the program in its own data folder (the sample data copied), as the user, playing
    // the script.
    void StartCopy(Copy& copy, const std::string& script)
    {
        const fs::path folder = root_ / copy.user;
        fs::create_directories(folder / "run");
        fs::copy(data_, folder / "data", fs::copy_options::recursive);
        std::ofstream(folder / "pad.script", std::ios::binary) << script;
        host::ProcessOptions options = Options(kHangFrames);
        options.workingDirectory = (folder / "data").string();
        for (auto& [name, value] : options.environment) {
            if (name == "XDG_RUNTIME_DIR") value = (folder / "run").string();
        }
        options.environment.emplace_back("ZV_PAD_SCRIPT", (folder / "pad.script").string());
        options.environment.emplace_back("ZV_STORE_DIR", store_.string());
        options.environment.emplace_back("ZV_STORE_USER", copy.user);
        options.timeoutMs = 60000;
        copy.running = copy.process.Start(options);
        ASSERT_TRUE(copy.running) << copy.user;
    }

    // Reads what the running copies wrote until `done` holds or neither runs; false at the
    // test's one limit, which only ends a hang.
    template <typename Fn>
    bool FollowCopies(std::initializer_list<Copy*> copies, Fn done)
    {
        for (;;) {
            bool anyRunning = false;
            for (Copy* copy : copies) {
                if (copy->running) copy->running = copy->process.ReadStandardError(&copy->log);
                anyRunning = anyRunning || copy->running;
            }
            if (done() || !anyRunning) return true;
            if (!BeforeLimit()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool BeforeLimit() const { return std::chrono::steady_clock::now() < limit_; }

    // The number of the script's line that holds the text.
    static std::string LineOf(const std::string& script, const std::string& text)
    {
        size_t at = script.find(text);
        at = at == std::string::npos ? script.size() : at + text.find_first_not_of('\n');
        return std::to_string(std::count(script.begin(), script.begin() + std::ptrdiff_t(at), '\n') + 1);
    }
    static bool Reached(const Copy& copy, const std::string& script, const std::string& text)
    {
        return copy.log.find("pad script: line " + LineOf(script, text) + " ") != std::string::npos;
    }

    // Ends only a run that hangs: a loaded machine plays both programs slowly.
    const std::chrono::steady_clock::time_point limit_ = std::chrono::steady_clock::now() + std::chrono::minutes(20);
    fs::path store_;
    host::ChildProcess service_;
};

// From the first start to the online menu's top menu and its player-match row opened.
constexpr const char* kToThePlayerMatchRow = R"(
until scene=10 20:- 1:UP 10:- 1:A        # the first start's save question: yes
until scene=3 30:- 1:START               # the boot screens
until scene=5 30:- 1:A                   # the title
until menu=2 20:- 1:DOWN                 # online
until scene=49 20:- 1:A
until topmenu=3                          # signed in: the top menu takes input
until topentry=2 20:- 1:DOWN             # the player match
until topmenu=4 20:- 1:A                 # its rows: create a room, search rooms
20:-
)";
// After the battle's end menu: in the room again, waiting; the window closed there.
constexpr const char* kBackInTheRoomAndClose = R"(
until endmenu=0 20:- 1:A                 # the end menu confirmed
until scene=49                           # through the title to the online menu
until roomscreen=1                       # the room again
until room=19
60:-
close
)";

const std::string kRoomOwnerScript = std::string(kToThePlayerMatchRow) + R"(
1:A                                      # create a room
until playermatch=4
until header=1
20:-
1:START                                  # with the offered name
until roomscreen=1                       # in the room
until players=2                          # the member is seated
60:-
1:A                                      # ready
until ready=1
until scene=1                            # the versus screen while the battle loads
until endmenu=1 8:RIGHT 1:X 3:-          # walk in and punch until the battle ends
)" + kBackInTheRoomAndClose;

const std::string kRoomMemberScript = std::string(kToThePlayerMatchRow) + R"(
1:DOWN
10:-
1:A                                      # search rooms
until playermatch=6
until header=1
20:-
1:START                                  # search with the offered conditions
until found=1                            # the owner's room
until playermatch=20 8:- 1:A             # chosen
until roomscreen=1                       # in the room
until players=2
60:-
1:A                                      # ready
until ready=1
until scene=1                            # the versus screen while the battle loads
until endmenu=1 8:LEFT 1:X 3:-           # fights back until the battle ends
)" + kBackInTheRoomAndClose;

TEST_F(PlayedRoomBattle, TwoProgramsMeetInARoomPlayItsBattleToTheEndAndQuitInTheRoom)
{
    ASSERT_NO_FATAL_FAILURE(MakeWholeSampleData());
    ASSERT_NO_FATAL_FAILURE(StartService());
    Copy owner, member;
    owner.user = "room owner";
    member.user = "room member";
    ASSERT_NO_FATAL_FAILURE(StartCopy(owner, kRoomOwnerScript));
    // The member searches once the owner's room is open.
    ASSERT_TRUE(FollowCopies({&owner}, [&] { return Reached(owner, kRoomOwnerScript, "until players=2"); }));
    ASSERT_TRUE(Reached(owner, kRoomOwnerScript, "until players=2")) << "the owner's room never opened\n" << owner.log;
    ASSERT_NO_FATAL_FAILURE(StartCopy(member, kRoomMemberScript));
    EXPECT_TRUE(FollowCopies({&owner, &member}, [] { return false; })) << "a copy hung";
    for (Copy* copy : {&owner, &member}) {
        const host::ProcessResult result = copy->process.Wait();
        const std::string& log = result.standardError;
        EXPECT_FALSE(result.timedOut) << copy->user;
        EXPECT_EQ(result.exitCode, 0) << copy->user << "\n" << log;
        const std::string& script = copy == &owner ? kRoomOwnerScript : kRoomMemberScript;
        // The battle was fought to its end menu, the room entered again and the window closed.
        for (const char* step : {"until scene=1 ", "until endmenu=1", "until room=19", "\nclose"})
            EXPECT_TRUE(log.find("pad script: line " + LineOf(script, step) + " ") != std::string::npos)
                << copy->user << " never reached \"" << step << "\"\n" << log;
    }
    service_.Signal(SIGTERM);
    service_.Wait();
}

// A script the program cannot read ends the start with the reason, before any window.
TEST_F(PlayedProgram, AScriptThatIsNotUnderstoodEndsTheStartNamingTheLine)
{
    MakeSampleData();
    const host::ProcessResult result = Play("until scene=3\nhold A\n");
    EXPECT_EQ(result.exitCode, 255) << result.standardError;
    EXPECT_NE(result.standardError.find("pad script line 2"), std::string::npos) << result.standardError;
}

// An X server of its own, without a window manager: Xvfb on a free display number.
class VirtualDisplay {
public:
    bool Start(int width, int height)
    {
        if (!fs::exists("/usr/bin/Xvfb")) return false;
        for (int n = 90 + int(std::random_device{}() % 100), tries = 0; tries < 50; ++n, ++tries) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            host::ProcessOptions options;
            options.program = "/usr/bin/Xvfb";
            options.arguments = {":" + std::to_string(n), "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
            options.timeoutMs = 120000;
            if (!server_.Start(options)) return false;
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (!WaitUntil([&] { return fs::exists(socket); })) return false;
            name_ = ":" + std::to_string(n);
            return true;
        }
        return false;
    }
    [[nodiscard]] const std::string& name() const { return name_; }

    // The size of the top-level window with that caption, or {0, 0} while there is none.
    std::pair<int, int> WindowSize(const std::string& caption) const
    {
        host::ProcessOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c", "xwininfo -display " + name_ + " -name " + caption + " 1>&2"};
        const std::string out = host::RunProcess(options).standardError;
        auto number = [&](const std::string& label) {
            const size_t at = out.find(label);
            return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + label.size());
        };
        return {number("Width: "), number("Height: ")};
    }

private:
    host::ChildProcess server_;  // killed with the object
    std::string name_;
};

// The game on an X server of the test's own (no window manager): started, its window's size read
// once it has the expected one, then closed the way a player does.
class DisplayRun : public ProgramRun {
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();
        if (IsSkipped()) return;
        if (!fs::exists("/usr/bin/xwininfo")) GTEST_SKIP() << "xwininfo is not installed";
        if (!display_.Start(1600, 900)) GTEST_SKIP() << "Xvfb is not installed or did not start";
    }

    host::ProcessOptions OnDisplay(host::ProcessOptions options) const
    {
        options.environment.emplace_back("SDL_VIDEODRIVER", "x11");
        options.environment.emplace_back("DISPLAY", display_.name());
        return options;
    }

    std::pair<int, int> RunGameUntilWindowSize(std::pair<int, int> expected)
    {
        host::ChildProcess child;
        EXPECT_TRUE(StartFraming(child, OnDisplay(Options(60 * 60 * 10))));
        std::pair<int, int> size{0, 0};
        WaitUntil([&] {
            size = display_.WindowSize("ZARVENHOLD");
            return size == expected;
        });
        EXPECT_TRUE(child.Signal(SIGTERM));
        const host::ProcessResult result = child.Wait();
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        return size;
    }

    std::string SavedConfiguration() const
    {
        std::ifstream saved(data_ / "Save" / "zvhst.ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    }

    VirtualDisplay display_;
};

// "FullScreen" 1 on an X server without a window manager: the window covers the screen.
TEST_F(DisplayRun, FullScreenCoversTheScreenWithoutAWindowManager)
{
    MakeSampleData();
    WriteConfiguration("[System]\r\nLanguage=English\r\nUseVSync= 1\r\n[Display]\r\nFullScreen= 1\r\n"
                       "Brightness= 4\r\nCharacterQualityUp= 1\r\n");
    EXPECT_EQ(RunGameUntilWindowSize({1600, 900}), (std::pair<int, int>{1600, 900}));
    // The full-screen state is what the next start finds.
    const std::string text = SavedConfiguration();
    EXPECT_NE(text.find("FullScreen= 1"), std::string::npos) << text;
}

// The launcher opens on the display; the player picks the full-screen window and presses OK: the
// configuration holds the mode, and the game then starts covering the screen. (The virtual screen
// offers no display mode of its own, so the list holds only the window-only entry, which the
// exclusive full screen refuses.)
TEST_F(DisplayRun, LauncherOkWritesTheModeAndTheGameStartsInIt)
{
    MakeSampleData();
    host::ProcessOptions launcher = OnDisplay(Options(1));
    launcher.program = (program_.parent_path() / "zv_launcher_drive").string();
    launcher.arguments = {"2"};  // full-screen window
    const host::ProcessResult result = host::RunProcess(launcher);
    ASSERT_FALSE(result.timedOut) << result.standardError;
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("caption ZARVENHOLD Ver.0.10.0 起動メニュー"), std::string::npos)
        << result.standardError;
    EXPECT_NE(SavedConfiguration().find("FullScreen= 2"), std::string::npos) << SavedConfiguration();
    EXPECT_TRUE(fs::exists(data_ / "_Sysinfo.txt"));
    EXPECT_TRUE(fs::exists(data_ / "winsave" / "_KeyConfig.ini"));
    // The view settings opened from the launcher were saved for the game.
    EXPECT_NE(result.standardError.find("caption View settings"), std::string::npos) << result.standardError;
    std::ifstream viewSettings(data_ / "winsave" / "ViewSetDlg.ini", std::ios::binary);
    const std::string viewText{std::istreambuf_iterator<char>(viewSettings), std::istreambuf_iterator<char>()};
    EXPECT_NE(viewText.find("m_bViewDebugWord= 1"), std::string::npos) << viewText;
    // The report's video memory line holds the driver's figure when it offers one, else nothing.
    std::ifstream report(data_ / "_Sysinfo.txt", std::ios::binary);
    const std::string reportText{std::istreambuf_iterator<char>(report), std::istreambuf_iterator<char>()};
    const size_t vram = reportText.find("VRAM : ");
    ASSERT_NE(vram, std::string::npos) << reportText;
    const std::string vramLine = reportText.substr(vram, reportText.find("\r\n", vram) - vram);
    EXPECT_TRUE(vramLine == "VRAM : " || (vramLine.size() > 10 && vramLine.ends_with(" MB"))) << vramLine;
    EXPECT_EQ(RunGameUntilWindowSize({1600, 900}), (std::pair<int, int>{1600, 900}));
}

}  // namespace
