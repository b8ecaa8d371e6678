/*
 * Checks the order of WinMain's steps without a window, a storefront or a game thread.
 * RecordingSystem stands in for the real subsystems: each call appends a name to a list, and a
 * test makes a step fail by putting that name into a set beforehand. The tests then run WinMain
 * and compare the exit code and the list, either whole or at the places that matter. Tool mode is
 * the one piece of state here that lives outside the recorder, so the fixture resets it around
 * each test.
 */
#include "code/main/winmain.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "code/main/apprunstate.h"

namespace {

// Records every step WinMain takes; chosen steps fail.
class RecordingSystem : public CAppSystem {
public:
    std::vector<std::string> steps;
    // Holds exact step names. It affects the steps whose override passes Step's result on; for the
    // void ones an entry changes nothing.
    std::set<std::string> failing;
    // Decides the instance check by itself; the failing set has no say in it.
    host::InstanceLockResult lockResult = host::InstanceLockResult::kFirst;
    uint64_t joinedLobby = 0;
    // Starts at a value tool mode does not take in these tests, so an expected 0 also proves that
    // CreateRunState was called.
    int32_t runStateToolMode = -1;
    // Differs from 0 and from kFatalExitCode, so an exit code of 7 can only have come through the
    // message loop.
    uintptr_t loopResult = 7;

    // Records the name before looking up the failure, so a failing step still appears in the list.
    // Returns true when the step is to succeed.
    bool Step(const std::string& name)
    {
        steps.push_back(name);
        return failing.count(name) == 0;
    }

    host::InstanceLockResult AcquireInstanceLock() override
    {
        Step("AcquireInstanceLock");
        return lockResult;
    }
    void BringRunningInstanceToFront() override { Step("BringRunningInstanceToFront"); }
    // The text becomes part of the step name, which lets a test tell one message from another; the
    // caption is dropped.
    void ShowMessage(const char* text, const char*) override { Step(std::string("ShowMessage:") + text); }
    void PrintError(const std::string& line) override { Step("PrintError:" + line); }
    void WriteEventLog(const char*, int, const char* text) override { Step(std::string("Log:") + text); }
    void BeginTimerPeriod() override { Step("BeginTimerPeriod"); }
    void EndTimerPeriod() override { Step("EndTimerPeriod"); }
    void SetConfirmCancelSwap(int32_t) override { Step("SetConfirmCancelSwap"); }
    bool MountDataArchives(std::string* problem) override
    {
        // The problem text is filled in on failure alone, and WinMain is expected to hand it
        // unchanged to PrintError.
        if (!Step("MountDataArchives")) {
            *problem = "d\\missing.idx: not found";
            return false;
        }
        return true;
    }
    void LoadAppConfig() override { Step("LoadAppConfig"); }
    void SaveAppConfig() override { Step("SaveAppConfig"); }
    bool StartStorefront() override { return Step("StartStorefront"); }
    void ReadStorefrontEnvironment() override { Step("ReadStorefrontEnvironment"); }
    void JoinLobby(uint64_t lobbyId) override
    {
        Step("JoinLobby");
        joinedLobby = lobbyId;
    }
    void CreateRunState(int32_t toolMode) override
    {
        Step("CreateRunState");
        runStateToolMode = toolMode;
    }
    void DeleteRunState() override { Step("DeleteRunState"); }
    bool InitInstance() override { return Step("InitInstance"); }
    // Turns the recorder's true or false into the 1 or 0 that WinMain tests against zero.
    int32_t StartUpInit() override { return Step("StartUpInit") ? 1 : 0; }
    int32_t InitApplication() override { return Step("InitApplication") ? 1 : 0; }
    bool CreateGameThread() override { return Step("CreateGameThread"); }
    uintptr_t RunMessageLoop() override
    {
        Step("RunMessageLoop");
        return loopResult;
    }
    void JoinGameThread() override { Step("JoinGameThread"); }
    int32_t ShutdownApplication() override { return Step("ShutdownApplication") ? 1 : 0; }
    void ShutdownGraphics() override { Step("ShutdownGraphics"); }
    void ReleaseInputDevices() override { Step("ReleaseInputDevices"); }
    void DestroyMainWindow() override { Step("DestroyMainWindow"); }
    void DeleteArchiveLock() override { Step("DeleteArchiveLock"); }
    void DeleteAchievements() override { Step("DeleteAchievements"); }
};

// Ends at ReadStorefrontEnvironment because an optional JoinLobby may follow it before
// CreateRunState.
const std::vector<std::string> kStartUp = {
    "AcquireInstanceLock", "Log:start-up",  "BeginTimerPeriod", "SetConfirmCancelSwap",
    "MountDataArchives",   "LoadAppConfig", "StartStorefront",  "ReadStorefrontEnvironment",
};
// The complete teardown, expected in this form whether or not the game thread was started.
const std::vector<std::string> kShutDown = {
    "JoinGameThread", "ShutdownApplication", "ShutdownGraphics", "ReleaseInputDevices", "SaveAppConfig",
    "DestroyMainWindow", "DeleteRunState", "EndTimerPeriod", "DeleteArchiveLock", "DeleteAchievements",
};

// Joins the parts in the order given, so a test can put its own steps between the two shared
// lists.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// WinMain sets tool mode but does not clear it, so without the reset on both sides the "/T" test
// would leak into whichever test runs next. GoogleTest builds a new fixture for each test, which
// gives each an empty recorder.
class WinMainOrder : public ::testing::Test {
protected:
    void SetUp() override { ClearToolMode(); }
    void TearDown() override { ClearToolMode(); }
    RecordingSystem system;
};

TEST_F(WinMainOrder, StartsUpRunsTheLoopAndShutsDownInOrder)
{
    EXPECT_EQ(WinMain(system, ""), 7);
    // Comparing the whole list catches a missing, extra or swapped step. With an empty command
    // line no JoinLobby may appear.
    EXPECT_EQ(system.steps,
              Concat({kStartUp,
                      {"CreateRunState", "InitInstance", "StartUpInit", "InitApplication", "CreateGameThread",
                       "RunMessageLoop"},
                      kShutDown}));
    EXPECT_EQ(system.runStateToolMode, 0);
}

TEST_F(WinMainOrder, LobbyOnTheCommandLineIsJoinedAfterTheStorefrontStarted)
{
    WinMain(system, "+connect_lobby 109775241021392385");
    const auto storefront = std::find(system.steps.begin(), system.steps.end(), "ReadStorefrontEnvironment");
    const auto join = std::find(system.steps.begin(), system.steps.end(), "JoinLobby");
    // Stops the test here if no join was recorded, as the position check below would then be
    // comparing with the end iterator.
    ASSERT_NE(join, system.steps.end());
    // The eight start-up steps fill places 0 to 7, so the join is expected at place 8, directly
    // before CreateRunState.
    EXPECT_EQ(join, storefront + 1);
    // The number does not fit in 32 bits, so a narrowing on the way from the command line to
    // JoinLobby would show.
    EXPECT_EQ(system.joinedLobby, 109775241021392385ull);
}

TEST_F(WinMainOrder, ToolModeHoldsTheRunState)
{
    WinMain(system, "/T");
    // A 1 here means the switch was applied before the run state was made; set any later,
    // CreateRunState would have received 0.
    EXPECT_EQ(system.runStateToolMode, 1);
    EXPECT_EQ(GetToolMode(), 1);
}

TEST_F(WinMainOrder, SecondCopyBringsTheFirstToTheFrontAndEnds)
{
    system.lockResult = host::InstanceLockResult::kAlreadyRunning;
    EXPECT_EQ(WinMain(system, ""), 0);
    // The exact list also shows that not even the start-up log line was written by the second
    // copy.
    EXPECT_EQ(system.steps, (std::vector<std::string>{"AcquireInstanceLock", "BringRunningInstanceToFront",
                                                      "ShowMessage:Error! Already running."}));
}

TEST_F(WinMainOrder, FatalFailuresEndWithMinusOneAndNoShutDown)
{
    struct Case {
        std::string failing;
        std::string lastStep;
    };
    const Case cases[] = {
        {"MountDataArchives", "PrintError:d\\missing.idx: not found"},
        {"StartStorefront", "ShowMessage:Failure! Steam initialized."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Each case needs its own recorder: the fixture's would carry the first case's steps and
        // failure into the second.
        RecordingSystem failing;
        failing.failing.insert(c.failing);
        EXPECT_EQ(WinMain(failing, ""), kFatalExitCode);
        // The report being the last step shows that WinMain returned right after it.
        EXPECT_EQ(failing.steps.back(), c.lastStep);
        // JoinGameThread opens the teardown, so its absence shows that the teardown was not
        // entered.
        EXPECT_EQ(std::count(failing.steps.begin(), failing.steps.end(), "JoinGameThread"), 0);
    }
}

TEST_F(WinMainOrder, WindowFailureLogsAndReturnsZeroWithoutShutDown)
{
    system.failing.insert("InitInstance");
    EXPECT_EQ(WinMain(system, ""), 0);
    // The log line comes last, so no teardown step followed the failed window.
    EXPECT_EQ(system.steps.back(), "Log:can not maked window");
}

TEST_F(WinMainOrder, FailedStartUpStartsNoThreadAndStillShutsDown)
{
    system.failing.insert("StartUpInit");
    // The recorder's loop would have given 7; 0 is the initial value, left untouched because the
    // loop did not run.
    EXPECT_EQ(WinMain(system, ""), 0);
    // InitApplication and CreateGameThread are missing between StartUpInit and the teardown, as
    // both depend on its success.
    EXPECT_EQ(system.steps, Concat({kStartUp, {"CreateRunState", "InitInstance", "StartUpInit"}, kShutDown}));
}

TEST_F(WinMainOrder, GameThreadFailureSkipsTheLoop)
{
    system.failing.insert("CreateGameThread");
    EXPECT_EQ(WinMain(system, ""), 0);
    EXPECT_EQ(std::count(system.steps.begin(), system.steps.end(), "RunMessageLoop"), 0);
    // Reaching the final teardown step shows that a missing thread skips the loop but not the
    // release of what InitApplication made.
    EXPECT_EQ(system.steps.back(), "DeleteAchievements");
}

}  // namespace
