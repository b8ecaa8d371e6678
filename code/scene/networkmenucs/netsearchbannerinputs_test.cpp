/*
 * Sets the room's training flag and the training window's kind by hand and checks which label the
 * search banner picks from them.
 */
#include <gtest/gtest.h>

#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/netwidgetsteps.h"
#include "code/scene_sub/netwidgets/netsearchbanner.h"
#include "network/room/networkroom.h"

// The online menus tell the banner of a room wait: the member in the room's waiting training.
TEST(NetworkSearchBannerInputs, TheRoomsWaitingTrainingIsARoomWait)
{
    // The install hands the banner its input source, which the label check below reads through.
    InstallNetworkWidgetResourceSteps();
    RoomMatchFlags& flags = GetNetworkRoom().Flags();
    CPlayerMatchStartTrainingWait& training = GetRoomInRoomWindows().training;
    // The flag and the kind are shared state, so both are put back at the end.
    const uint8_t savedFlag = flags.inTraining;
    using Kind = CPlayerMatchStartTrainingWait::Kind;
    const Kind savedKind = training.kind;
    struct Case {
        uint8_t inTraining;
        Kind kind;
        int32_t label;
    };
    // Label 2 needs both conditions; each of the other cases breaks one and expects -1.
    const Case cases[] = {{1, Kind::kAskFirst, 2}, {1, Kind::kFromExtraMenu, -1}, {0, Kind::kAskFirst, -1}};
    for (const Case& c : cases) {
        flags.inTraining = c.inTraining;
        training.kind = c.kind;
        bool running = false;
        EXPECT_EQ(SearchingBannerLabelKind(CurrentNetworkSearchBannerInputs(), false, &running), c.label)
            << int(c.inTraining) << "/" << int(c.kind);
        if (c.label == 2) EXPECT_TRUE(running) << "a room wait animates";
    }
    flags.inTraining = savedFlag;
    training.kind = savedKind;
}
