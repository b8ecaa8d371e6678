#include "network/match/matchnotice.h"

#include <gtest/gtest.h>

#include "network/transport/netframe.h"
#include "network/match/onlinematching.h"

namespace {
struct MatchNoticeTest : ::testing::Test {
    void SetUp() override
    {
        ResetMatchNotice();
        GetNetworkLayerStatus() = NetworkLayerStatus{};
    }
    void TearDown() override { SetUp(); }
};
}  // namespace

TEST_F(MatchNoticeTest, WindowSlidesInOverFourFramesAndOutOverThree)
{
    CNetworkMatchNotice window;
    EXPECT_EQ(window.Left(), 1280);
    window.Open("title", "a", "b", -1);
    int frames = 0;
    while (window.Left() != 860) {
        window.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    for (int i = 0; i < 1000; ++i) window.Step();
    EXPECT_EQ(window.state, CNetworkMatchNotice::kShown);  // no limit: stays
    window.Hide();
    frames = 0;
    while (window.state != CNetworkMatchNotice::kHidden) {
        window.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(window.Left(), 1280);

    // A timed notice is shown for its frames after the four of its slide-in; 0 frames leaves as
    // soon as it is in.
    for (const int shown : {300, 0}) {
        window.Open("title", "a", "b", shown);
        EXPECT_EQ(window.Left(), 1280) << "every open slides in from outside";
        for (int i = 0; i < shown + 3; ++i) window.Step();
        EXPECT_EQ(window.state, CNetworkMatchNotice::kShown) << shown;
        window.Step();
        EXPECT_EQ(window.state, CNetworkMatchNotice::kHiding) << shown;
        while (window.state != CNetworkMatchNotice::kHidden) window.Step();
    }
}

TEST_F(MatchNoticeTest, ModesErrorsAndTheBattleEndCode)
{
    MatchNotice& notice = GetMatchNotice();
    notice.state = MatchNotice::kSearching;
    SetMatchNoticeWaiting(1, 1);  // searching already counts as mode 1
    EXPECT_EQ(notice.state, MatchNotice::kSearching);
    EXPECT_EQ(notice.textChoice, 1);
    SetMatchNoticeWaiting(0, 0);
    EXPECT_EQ(notice.state, MatchNotice::kWaitingPolled);
    SetMatchNoticeMode(1);
    EXPECT_EQ(notice.state, MatchNotice::kWaitingToResume);

    // A lost connection becomes the battle end code while the notice runs.
    GetNetworkLayerStatus().storefrontStatus = 2;
    StepMatchNotice();
    EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 1);

    CloseMatchNoticeWithError(23);
    EXPECT_EQ(notice.state, MatchNotice::kClosedWithError);
    EXPECT_EQ(notice.errorNumber, 23);
    EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 1);  // kept once set
    SetMatchNoticeMode(1);
    SetMatchNoticeWaiting(0, 0);
    EXPECT_EQ(notice.state, MatchNotice::kClosedWithError);

    GetNetworkLayerStatus().battleEndCode = 0;
    CloseMatchNoticeWithError(23);
    EXPECT_EQ(GetNetworkLayerStatus().battleEndCode, 12);
    ResetNetworkSession();
    EXPECT_EQ(notice.state, MatchNotice::kOff);
}

namespace {
bool g_confirm = false;
int g_fadeSteps = 0;
bool g_fadeStarted = false;
}  // namespace

// The notice follows the background search: a found match fades to it, an ended search shows its
// notice and waits, a stopped one is polled, and the opening waits for the confirm button.
TEST_F(MatchNoticeTest, SearchPollingFadesToAMatchOrShowsWhyItEnded)
{
    MATCH_NOTICE_HOOKS hooks;
    hooks.confirmPressed = [] { return g_confirm; };
    hooks.startFade = [] {
        g_fadeStarted = true;
        g_fadeSteps = 12;
    };
    hooks.stepFade = [] { return --g_fadeSteps > 0; };
    SetMatchNoticeHooks(hooks);
    MatchNoticeTexts texts;
    texts.title = "T";
    texts.ended[0] = "nineteen";
    texts.ended[1] = "twenty";
    texts.ended[2] = "other";
    SetMatchNoticeTexts(texts);
    NetworkMatchingState& matching = GetNetworkMatching();
    MatchNotice& notice = GetMatchNotice();

    // Found: the fade runs its 12 steps, then the notice has faded and the matching dialog is idle.
    matching = NetworkMatchingState{};
    matching.dialogState = 3;
    notice.state = MatchNotice::kSearching;
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kSearching) << "still searching";
    matching.backgroundReport = 1;
    StepMatchNotice();
    EXPECT_TRUE(g_fadeStarted);
    EXPECT_EQ(notice.state, MatchNotice::kFadingToMatch);
    for (int i = 0; i < 11; ++i) StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kFadingToMatch);
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kFaded);
    EXPECT_FALSE(IsMatchingDialogBusy());

    // Ended with a notice: the title of its dialog shows alone for 300 frames and the notice waits.
    struct Case {
        int32_t dialog;
        const char* text;
    };
    for (const Case& c : {Case{19, "nineteen"}, Case{20, "twenty"}, Case{21, "other"}}) {
        ResetMatchNotice();
        matching = NetworkMatchingState{};
        matching.backgroundReport = -1;
        matching.errorDialog = c.dialog;
        matching.result = 3;
        notice.state = MatchNotice::kSearching;
        StepMatchNotice();
        EXPECT_EQ(notice.state, MatchNotice::kWaitingToResume) << c.dialog;
        EXPECT_STREQ(notice.window.title, c.text);
        EXPECT_EQ(notice.window.textA, nullptr);
        EXPECT_EQ(notice.window.textB, nullptr);
        EXPECT_EQ(notice.window.countdown, 304);
        EXPECT_EQ(notice.keyWait.noticeShown, 1);
    }
    // Ended without a notice: closed with the menu's error.
    ResetMatchNotice();
    matching.result = 2;
    matching.errorDialog = 24;
    notice.state = MatchNotice::kSearching;
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kClosedWithError);
    EXPECT_EQ(notice.errorNumber, 24);

    // Waiting mode 7 polls the search; mode 6 resumes once the search finished on screen 22.
    ResetMatchNotice();
    matching = NetworkMatchingState{};
    notice.state = MatchNotice::kWaitingPolled;
    for (int i = 0; i < 3; ++i) StepMatchNotice();
    EXPECT_EQ(matching.polls, 3);
    notice.state = MatchNotice::kWaitingToResume;
    matching.screen = 22;
    matching.result = 2;
    matching.steps = 5;
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kWaitingToResume) << "steps left";
    matching.steps = 0;
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kSearching);
    EXPECT_EQ(matching.result, 0);
    EXPECT_EQ(matching.resumes, 1);
    // Not on screen 22: the resume fails with error 23.
    notice.state = MatchNotice::kWaitingToResume;
    matching.screen = 13;
    matching.result = 2;
    StepMatchNotice();
    EXPECT_EQ(notice.state, MatchNotice::kClosedWithError);
    EXPECT_EQ(notice.errorNumber, 23);

    // The opening shows the window and waits for the confirm button, which hides it.
    ResetMatchNotice();
    g_confirm = false;
    EXPECT_FALSE(OpenMatchNotice());
    EXPECT_EQ(notice.window.state, CNetworkMatchNotice::kShown);
    EXPECT_STREQ(notice.window.title, "T");
    EXPECT_FALSE(OpenMatchNotice());
    g_confirm = true;
    EXPECT_TRUE(OpenMatchNotice());
    EXPECT_EQ(notice.window.state, CNetworkMatchNotice::kHiding);
    g_confirm = false;

    SetMatchNoticeHooks({});
    SetMatchNoticeTexts({});
    matching = NetworkMatchingState{};
}

// The key wait: the first 60 frames end on a confirm; then up to 600 frames on a confirm or a
// shown notice; after that a shown notice is handed to the scene.
TEST_F(MatchNoticeTest, KeyWaitStages)
{
    MATCH_NOTICE_HOOKS hooks;
    hooks.confirmPressed = [] { return g_confirm; };
    SetMatchNoticeHooks(hooks);
    MatchNotice& notice = GetMatchNotice();
    notice.state = MatchNotice::kFaded;  // no search step runs
    g_confirm = false;
    notice.keyWait.Start();
    for (int i = 0; i < 59; ++i) StepMatchNotice();
    EXPECT_EQ(notice.keyWait.state, MatchNoticeKeyWait::kFirstSecond);
    StepMatchNotice();
    EXPECT_EQ(notice.keyWait.state, MatchNoticeKeyWait::kWaiting);
    for (int i = 0; i < 599; ++i) StepMatchNotice();
    EXPECT_EQ(notice.keyWait.state, MatchNoticeKeyWait::kWaiting);
    StepMatchNotice();
    EXPECT_EQ(notice.keyWait.state, MatchNoticeKeyWait::kAwaitingConfirm);
    EXPECT_EQ(notice.keyWait.longCounter, 600);
    notice.keyWait.noticeShown = 1;
    StepMatchNotice();
    EXPECT_EQ(notice.keyWait.state, MatchNoticeKeyWait::kHandingRequest);
    StepMatchNotice();
    EXPECT_EQ(notice.keyWait.state, MatchNoticeKeyWait::kDone) << "confirm not held: the request is cleared";

    notice.keyWait.Start();
    g_confirm = true;
    StepMatchNotice();
    EXPECT_EQ(notice.keyWait.state, MatchNoticeKeyWait::kDone);
    g_confirm = false;
    SetMatchNoticeHooks({});
}
