// A rank match's wait for an opponent given up with the cancel button of the online menus'
// controlling pad: the match fails as cancelled with the cancel sound, while a direct connection
// and a link already up ignore the pad.
#include <gtest/gtest.h>

#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"
#include "librariesandsdks/gamelibrary/testing/systemsoundprobe.h"
#include "network/match/matchsession.h"
#include "platform/storefront/networkhub.h"

namespace {

class MatchWaitCancel : public OnlineMenuPadTest {
protected:
    void SetUp() override
    {
        OnlineMenuPadTest::SetUp();
        ShutdownMatchSession();
        // No game session joined: a room an earlier test left would end the wait on its own.
        GetNetwork().Session().GetJoinedRoomManager().Reset();
    }
    void TearDown() override
    {
        ShutdownMatchSession();
        OnlineMenuPadTest::TearDown();
    }
    void UpdateScreen() override
    {
        sounds.NextFrame();
        UpdateMatchSession();
    }
    // A rank match that has asked an opponent and waits for the answer.
    static MatchSession& Waiting()
    {
        MatchSession& s = GetMatchSession();
        s.onlineMode = 1;
        s.state = kMatchRequested;
        s.stepCounter = 0;
        return s;
    }
    bool PressCancelPlays()
    {
        fake->controllers[0] = host::ControllerState{.buttons = host::kPadB};
        Step();
        const bool played = sounds.Played(143);
        fake->controllers[0] = host::ControllerState{};
        Step();
        return played;
    }

    SystemSoundProbe sounds;
};

}  // namespace

TEST_F(MatchWaitCancel, TheMenusCancelButtonGivesUpTheWaitUnlessTheConnectionIsDirect)
{
    struct Case {
        const char* what;
        uint8_t direct;
        bool cancelled;
    };
    const Case cases[] = {{"the menus' pad", 0, true}, {"a direct connection reads no pad", 1, false}};
    for (const Case& c : cases) {
        MatchSession& s = Waiting();
        s.direct = c.direct;
        Step();
        EXPECT_EQ(s.state, kMatchRequested) << c.what << ": waiting goes on without a press";
        EXPECT_EQ(PressCancelPlays(), c.cancelled) << c.what;
        EXPECT_EQ(s.state == kMatchFailed && s.failureKind == kMatchFailCancelled, c.cancelled) << c.what;
        ShutdownMatchSession();
    }
}
