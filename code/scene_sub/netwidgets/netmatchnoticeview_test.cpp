// The match notice's view: the frame follows the shown text and the notice's slide, and every open
// builds the frames afresh.
#include "code/scene_sub/netwidgets/netmatchnoticeview.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "network/match/matchnotice.h"
#include "tools/sample_shapes.h"

TEST(NetworkMatchNoticeView, TheTallFrameOnlyWithTheChosenText)
{
    TempDataFolder folder;
    folder.WriteBytes("grpdat/Network/new/network00.pat",
                      ShapeFile({{"network_matchwin000", 0, 0, 0, 420, 96, 0xD0202838u},
                                 {"network_matchwin001", 0, 0, 0, 420, 64, 0xD0202838u}}));
    MatchNoticeTexts texts;
    texts.title = "Searching";
    texts.textA = "first";
    texts.textB = "";
    texts.ended[1] = "Stopped";
    SetMatchNoticeTexts(texts);

    CNetworkMatchNotice notice;
    CNetworkMatchNoticeView view;
    view.Draw(notice, 0);
    EXPECT_EQ(view.ShownFrame(), nullptr) << "a hidden notice draws nothing";

    notice.OpenWaiting();
    EXPECT_EQ(notice.countdown, -1);
    view.Draw(notice, 0);
    const CPaniData_Anime* tall = view.ShownFrame();
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->x, 860 + 420) << "slid out fully on the open";
    for (int i = 0; i < 4; ++i) notice.Step();
    view.Draw(notice, 0);
    EXPECT_EQ(view.ShownFrame()->x, 860);
    view.Draw(notice, 1);
    EXPECT_NE(view.ShownFrame(), tall) << "an empty second text: the title-only frame";

    // A message has a title and no texts; 300 frames after its slide-in it leaves.
    notice.OpenMessage(20);
    EXPECT_STREQ(notice.title, "Stopped");
    EXPECT_EQ(notice.countdown, 304);
    view.Draw(notice, 0);
    ASSERT_NE(view.ShownFrame(), nullptr);
    EXPECT_EQ(view.ShownFrame()->y, 496);
    SetMatchNoticeTexts({});
}
