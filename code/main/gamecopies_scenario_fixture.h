// Game copies side by side in one scenario, as players on two machines meet. The scenario's test
// (the meeting) starts the local storefront service in a folder of its own and runs each copy as a
// child of this test program: a role test of its own, disabled in an ordinary run, that drives its
// game from boot with its own scripted pads, sample data and save data. The copies reach each other
// only as players do, through the service; they keep step through marks left in the meeting's
// folder ("the owner's room is open"), each mark a file named for the copy and the word, which may
// carry a line of text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "code/main/onlinemenu_scenario_fixture.h"
#include "code/main/playerrecordsources.h"
#include "code/main/winmain.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "host/app_process.h"
#include "host/storefront_service.h"
#include "platform/storefront/storefront.h"
#include "network/match/matchsession.h"
#include "network/match/networkversion.h"
#include "network/rollback/rollbackpeers.h"
#include "network/room/roombattle.h"
#include "tools/sample_customize.h"
#include "tools/sample_stage.h"
#include "tools/sample_storefront.h"
#include "tools/sample_windemo.h"

// The one limit of a copy's role test: each of its waits for other copies and for the game's
// threads lasts until the mark or the state it waits for comes, or the other copy ended without
// it, and gives up only this long after it began, which ends a hang and nothing else.
inline constexpr std::chrono::seconds kGameCopyLimit{420};
// The meeting's own guard against a copy that hangs outside any wait (a frame that never
// returns): it ends a copy still running this long after it started, far longer than a role
// takes on a busy machine.
inline constexpr std::chrono::minutes kGameCopyRunLimit{20};

// Waits in wall time, without running a game, until a copy's mark is in the marks folder, the
// mark that says the copy has ended (when given) is there, or the moment given has passed: true
// when the mark came.
inline bool WaitForMarkFile(const std::filesystem::path& path, std::chrono::steady_clock::time_point until,
                            const std::filesystem::path& ended = {})
{
    while (!std::filesystem::exists(path) && !(!ended.empty() && std::filesystem::exists(ended)) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::filesystem::exists(path);
}

// The mark every copy leaves when its role test ends, passed or not.
inline const char* GameCopyEndedMark() { return "ended"; }

// The meeting: the service and the copies it runs.
class GameCopiesMeeting {
public:
    GameCopiesMeeting()
        : folder_(std::filesystem::temp_directory_path() / ("zv-copies-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "store");
        std::filesystem::create_directories(folder_ / "marks");
        host::store::ServiceOptions options;
        options.folder = (folder_ / "store").string();
        options.hub.manualClock = false;
        service_ = std::make_unique<host::store::Service>(options);
        started_ = service_->Start();
    }
    ~GameCopiesMeeting()
    {
        copies_.clear();
        service_->Stop();
        std::filesystem::remove_all(folder_);
    }
    GameCopiesMeeting(const GameCopiesMeeting&) = delete;
    GameCopiesMeeting& operator=(const GameCopiesMeeting&) = delete;

    [[nodiscard]] bool Started() const { return started_; }
    host::store::Hub& Hub() { return service_->GetHub(); }
    // Waits in wall time until the copy of that role has left the mark (the service acts at a point
    // of the copies' play): true when it did; false at once when the copy ended without it.
    bool AwaitMark(const std::string& role, const std::string& word)
    {
        return WaitForMarkFile(folder_ / "marks" / (role + "." + word), std::chrono::steady_clock::now() + kGameCopyLimit,
                               folder_ / "marks" / (role + "." + GameCopyEndedMark()));
    }

    // Runs the role test "<suite>.DISABLED_<role>" of this program as a copy signed in as the user.
    bool Start(const std::string& suite, const std::string& role, const std::string& user)
    {
        host::ProcessOptions options;
        options.program = std::filesystem::read_symlink("/proc/self/exe").string();
        options.arguments = {"--gtest_filter=" + suite + ".DISABLED_" + role, "--gtest_also_run_disabled_tests",
                             "--gtest_brief=1"};
        options.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"ZV_COPY_MEETING", folder_.string()},
                               {"ZV_COPY_ROLE", role},
                               {"ZV_STORE_USER", user}};
        options.timeoutMs = int(std::chrono::milliseconds(kGameCopyRunLimit).count());
        copies_.push_back(std::make_unique<Copy>());
        copies_.back()->role = role;
        return copies_.back()->process.Start(options);
    }

    // Waits for every copy started so far; each must have passed its role test. Copies started
    // afterwards (a player starting the game again) are waited for by the next call.
    void ExpectEveryCopyPassed()
    {
        for (const auto& copy : copies_) {
            const host::ProcessResult result = copy->process.Wait();
            EXPECT_FALSE(result.timedOut) << copy->role << " did not finish";
            EXPECT_EQ(result.exitCode, 0) << copy->role << " failed (its test output is above)\n"
                                          << result.standardError.substr(0, 4000);
            logs_[copy->role] = result.standardError;
        }
        copies_.clear();
    }
    // What the copy of that role logged (its error output), once it has been waited for.
    [[nodiscard]] std::string Log(const std::string& role) const
    {
        const auto log = logs_.find(role);
        return log != logs_.end() ? log->second : std::string();
    }

private:
    struct Copy {
        std::string role;
        host::ChildProcess process;
    };
    std::filesystem::path folder_;
    std::unique_ptr<host::store::Service> service_;
    bool started_ = false;
    std::vector<std::unique_ptr<Copy>> copies_;
    std::map<std::string, std::string> logs_;
};

// One copy's side: the online scenarios' fixture signed in to the meeting's service as the copy's
// user, its frames paced as the program paces them. A user's save data is kept
// in the meeting between its runs, as a player's stays on their machine.
class GameCopyScenario : public OnlineMenuScenarioFixture {
protected:
    // The network version the copies compare before they meet, and the stages they fight on.
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        OnlineMenuScenarioFixture::AddScenarioSampleData(data);
        AddStorefrontSampleData(data);
        // The stage list: the stage an online battle names must be one the copies can fight on.
        AddStageSampleData(data);
        // The win quotes and the winner's demo the copies' battles end with.
        AddWinDemoSampleData(data);
        // The card parts of the players' plates on the versus screen.
        AddCustomizeSampleData(data);
    }
    void SetUp() override
    {
        const char* meeting = std::getenv("ZV_COPY_MEETING");
        const char* role = std::getenv("ZV_COPY_ROLE");
        const char* user = std::getenv("ZV_STORE_USER");
        if (meeting == nullptr || role == nullptr || user == nullptr) {
            skipped_ = true;
            GTEST_SKIP() << "a copy's role runs only inside its meeting";
        }
        meeting_ = meeting;
        role_ = role;
        const std::string store = (meeting_ / "store").string();
        std::string why;
        user_.context.client = host::store::ConnectToService(host::store::ReadServicePort(store), store, user, &why);
        ASSERT_NE(user_.context.client, nullptr) << "no storefront service: " << why;
        keptSave_ = meeting_ / "saves" / user / kSaveFolder;
        OnlineMenuScenarioFixture::SetUp();
        // A copy keeps the program's own pace of 60 frames a second: the match session's and the
        // room's waits and retries count frames, and the other copy answers in wall time.
        SetUnpacedFrames(false);
        // A user who played before starts on the save data its last run left.
        if (std::filesystem::exists(keptSave_))
            std::filesystem::copy(keptSave_, folder_.path() / kSaveFolder,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        if (skipped_) return;
        Mark(GameCopyEndedMark());
        OnlineMenuScenarioFixture::TearDown();
        // The save data stays with the user for its next run.
        if (std::filesystem::exists(folder_.path() / kSaveFolder)) {
            std::filesystem::remove_all(keptSave_);
            std::filesystem::create_directories(keptSave_.parent_path());
            std::filesystem::copy(folder_.path() / kSaveFolder, keptSave_, std::filesystem::copy_options::recursive);
        }
    }
    // Every wait for the game's threads or another copy lasts up to the copy's one limit.
    [[nodiscard]] std::chrono::seconds WaitLimit() const override { return kGameCopyLimit; }
    // Leaves a mark for the other copies.
    void Mark(const std::string& word, const std::string& text = {})
    {
        const std::filesystem::path path = meeting_ / "marks" / (role_ + "." + word);
        {
            std::ofstream out(path.string() + ".new", std::ios::trunc);
            out << text;
        }
        std::filesystem::rename(path.string() + ".new", path);
    }

    // Frames until the copy of that role has left the mark; its text. The other copy runs in its own
    // time: the wait ends when the mark came, when that copy ended without it, or at the limit.
    std::string AwaitMark(const std::string& role, const std::string& word)
    {
        const std::filesystem::path path = meeting_ / "marks" / (role + "." + word);
        const std::filesystem::path ended = meeting_ / "marks" / (role + "." + GameCopyEndedMark());
        RunUntilLoaded([&] { return std::filesystem::exists(path) || std::filesystem::exists(ended); });
        const bool left = std::filesystem::exists(path);
        EXPECT_TRUE(left) << role << " never marked \"" << word << "\"";
        if (!left) return {};
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The text of another copy's mark, waited for before this copy's game has started (a player
    // who starts the game with what the other told them); empty, and a failure, when that copy
    // ended without it.
    std::string WaitForMarkBeforeStart(const std::string& role, const std::string& word)
    {
        const std::filesystem::path path = meeting_ / "marks" / (role + "." + word);
        const bool left = WaitForMarkFile(path, LoadedWaitUntil(), meeting_ / "marks" / (role + "." + GameCopyEndedMark()));
        EXPECT_TRUE(left) << role << " never marked \"" << word << "\"";
        if (!left) return {};
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The folder of the system save image inside a copy's data folder.
    static constexpr const char* kSaveFolder = "Save";
    static const CPlayerMatchController& RoomController() { return Menu().playerMatch.Controller(); }
    static CPlayerMatchRoomScreenProcess& RoomScreen() { return GetPlayerMatchMenuContainer().RoomScreen(); }

    // From boot: into the online menus, signed in, a room named `name` created with the default
    // rules, its room screen taking input.
    void CreateRoomFromBoot(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(EnterOnline());
        ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
        ASSERT_NO_FATAL_FAILURE(OpenCreateMenu());
        ASSERT_NO_FATAL_FAILURE(TypeRoomName(name));
        Press(host::kPadStart);
        ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
    }

    // The room screen has faded in and takes the input.
    void RoomScreenTakesInput()
    {
        ASSERT_TRUE(RunUntilLoaded([] { return RoomController().State() == CPlayerMatchController::kStateInRoom; }))
            << "player match " << RoomController().State() << " room " << GetNetworkRoom().State() << " dialog " << Dialog();
        ASSERT_TRUE(RunUntilLoaded([] { return RoomScreen().State() == CPlayerMatchRoomScreenProcess::kInput && RoomScreen().Settled(); }))
            << "room screen " << RoomScreen().State() << " view " << RoomController().RoomView().State() << " room "
            << GetNetworkRoom().State() << " dialog " << Dialog();
        // The room's help line and key guide slide in at the bottom of the room screen. The line
        // is waited for as the screen is: the screen that runs it follows the room, which the
        // other copies move in their own time.
        ASSERT_TRUE(RunUntilLoaded([] { return RoomScreen().Layout().HelpSequence().state == NetworkHelpSequenceState::kRoomMessage; }))
            << "help line " << RoomScreen().Layout().HelpSequence().state;
    }
    // From the top menu: the room search lists the owner's room first; the member picks it and
    // enters the room.
    void JoinTheFoundRoom(const std::string& roomName)
    {
        ASSERT_NO_FATAL_FAILURE(OpenSearchMenu());
        Press(host::kPadStart);
        ASSERT_TRUE(RunUntilLoaded([] { return GetSearchResultTable().GetCount() > 0; }))
            << "player match " << RoomController().State() << " dialog " << Dialog();
        EXPECT_EQ(GetSearchResultTable().entries[0].roomName, roomName);
        ASSERT_NO_FATAL_FAILURE(PickTheFirstFoundRoom());
    }
    // A player starts the game with "+connect_lobby <lobby>": the waiting invitation pulls the boot
    // away to the title (or the title takes it), which goes on to the online menu; that asks for a
    // button of the player's pad (80); once signed in the player match joins that lobby (message
    // 29) as a room joined by invitation, and its room screen takes the input.
    void JoinTheLobbyFromBoot(uint64_t lobby)
    {
        JoinLobbyFromCommandLine(lobby);
        WakeUp();
        ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
        if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
        ASSERT_TRUE(RunUntilLoaded([] { return IsTitleScriptRunning() || GetSceneState().sceneId == kSceneOnlineMenu; }));
        for (int i = 0; i < 40 && GetSceneState().sceneId != kSceneOnlineMenu; ++i) Step();
        if (GetSceneState().sceneId != kSceneOnlineMenu) Press(host::kPadA);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneOnlineMenu; }, 200)) << GetSceneState().sceneId;
        ASSERT_TRUE(RunUntilLoaded([] { return Dialog() == 80 && IsNetworkDialogFullyOpen(); }))
            << "menu " << Menu().state << " dialog " << Dialog();
        ASSERT_TRUE(PressUntil(host::kPadA, [] { return Dialog() != 80 || !IsNetworkDialogActive(); }));
        ASSERT_TRUE(RunUntilLoaded([] { return RoomController().State() == CPlayerMatchController::kStateJoining; }))
            << "menu " << Menu().state << " player match " << RoomController().State() << " dialog " << Dialog();
        EXPECT_EQ(Dialog(), 29);
        EXPECT_EQ(RoomController().ReturnKind(), CPlayerMatchController::kReturnInvitation);
        ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
        EXPECT_FALSE(RoomController().CreatedRoom());
    }
    // In the found rooms: the first row is picked once the owner's line is measured (the owner's
    // copy answers the measure in its own time), and the room screen of the joined room takes the
    // input.
    void PickTheFirstFoundRoom()
    {
        ASSERT_TRUE(PressUntilLoaded(host::kPadA, [] { return RoomController().State() != CPlayerMatchController::kStateRoomList; }))
            << "the first found room was never picked";
        ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
        EXPECT_FALSE(RoomController().CreatedRoom());
    }

    std::filesystem::path meeting_;
    std::filesystem::path keptSave_;
    std::string role_;
    bool skipped_ = false;
};
