/*
 * Steps a CNetworkMatchWindow through opening, shown, closing and closed while counting updates,
 * and checks how a title tag is looked up and how far its text moves left. The first test opens
 * one window for each pairing of close mode and request in its table. The second registers its own
 * word list, so it has to put the earlier one back before it ends.
 */
#include "code/scene_sub/netwidgets/netmatchwindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

class MatchWindowWords : public CReplaceWordListBase {
public:
    const char* FindReplacement(const char* word) const override
    {
        if (std::strcmp(word, "Short") == 0) return "Room message";
        if (std::strcmp(word, "Long") == 0) return long_.c_str();
        return nullptr;
    }

private:
    // Held as a member because FindReplacement hands out its c_str(), which has to stay valid
    // after the call returns.
    std::string long_ = std::string(50, 'x');
};

// Updates until the state leaves `from`; the updates it took.
int UpdatesWhile(CNetworkMatchWindow& window, NetworkPanelPhase from, int limit = 1000)
{
    for (int n = 1; n <= limit; ++n) {
        window.Update();
        if (window.state != from) return n;
    }
    // Doubles as the expected value for windows that stay open: the limit of 1,000 lies well
    // beyond the 180 updates of the timed close.
    return -1;
}

}  // namespace

TEST(NetworkMatchWindowTest, CloseModesTimeAskOrNever)
{
    const struct {
        MatchWindowClose mode;
        bool ask;
        int32_t shownUpdates;  // -1: still shown after 1,000
    } kCases[] = {{MatchWindowClose::kAfterDelay, false, 180},
                  {MatchWindowClose::kWhenAsked, false, -1},
                  {MatchWindowClose::kWhenAsked, true, 1},
                  {MatchWindowClose::kNever, true, -1}};
    for (const auto& c : kCases) {
        CNetworkMatchWindow window;
        window.Open(c.mode, "<Short>", nullptr, 700);
        EXPECT_EQ(UpdatesWhile(window, NetworkPanelPhase::kOpening), 5) << "mode " << int(c.mode);
        ASSERT_EQ(window.state, NetworkPanelPhase::kShown);
        // Asked once the window is shown, so kWhenAsked leaves that state on the next update,
        // while kNever ignores the request.
        if (c.ask) window.RequestClose();
        EXPECT_EQ(UpdatesWhile(window, NetworkPanelPhase::kShown), c.shownUpdates) << "mode " << int(c.mode);
        if (c.shownUpdates < 0) continue;
        UpdatesWhile(window, NetworkPanelPhase::kClosing);
        EXPECT_EQ(window.state, NetworkPanelPhase::kClosed);
        EXPECT_FALSE(window.active);
    }
}

TEST(NetworkMatchWindowTest, TitleMustBeAKnownTagAndLongOnesMoveLeft)
{
    const CReplaceWordListBase* previous = GetReplaceWordList();
    MatchWindowWords words;
    CReplaceWordListBase::Register(&words);
    EXPECT_EQ(CNetworkMatchWindow::TitleShift("<Short>"), 0);
    EXPECT_EQ(CNetworkMatchWindow::TitleShift("<Long>"), 60);
    EXPECT_EQ(CNetworkMatchWindow::TitleShift("<Unknown>"), -1);
    EXPECT_EQ(CNetworkMatchWindow::TitleShift("<>"), -1);
    EXPECT_EQ(CNetworkMatchWindow::TitleShift("<Short"), -1);
    CNetworkMatchWindow window;
    window.Open(MatchWindowClose::kAfterDelay, "<Unknown>", "text", 700);
    window.Draw();
    EXPECT_EQ(window.drawCounter, 1);
    EXPECT_TRUE(window.Update()) << "an unknown title still runs its states";
    CReplaceWordListBase::Register(nullptr);
    EXPECT_EQ(CNetworkMatchWindow::TitleShift("<Short>"), -1) << "no replacement while words are off";
    // The word list is a local object, so the registration must point elsewhere before the test
    // returns.
    CReplaceWordListBase::Register(previous);
}
