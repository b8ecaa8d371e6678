// The developer mode list through its frame function with scripted pads.
#include "code/scene/mainmenu/devmodelist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "code/scene_sub/padselect.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

// "CpuBattle" has a player count though no line of the list uses it, and the lower-case key shows
// that the match is case-sensitive.
TEST(DevModeList, PlayersPerKey)
{
    struct Case {
        const char* key;
        int32_t players;
    };
    const Case cases[] = {{"VersusPcBattle", 2}, {"VersusCpuBattle", 1}, {"ReplayViewer", 0}, {"Training", 1},
                          {"CpuBattle", 1},      {"ReturnTitle", 0},     {"versuspcbattle", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(DevModeListPlayersForKey(c.key), c.players) << c.key;
}

// The list and the pad selection are process-wide objects, so each test rebuilds the first through
// a scene entry and closes and resets the second afterwards.
class DevModeListScreen : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = host::ControllerState{};
        Start();
        GetSceneState() = SceneState{};
        GetSceneState().sceneId = 4;
        // A non-zero entry parameter makes the Step below build the list; the frame function then
        // clears it, so later steps keep the cursor.
        GetSceneState().entryParameter = 1;
        Step();
    }
    void TearDown() override
    {
        CPadSelect::Instance().Close();
        CPadSelect::Instance().Reset(0);
        ResetDrawList(nullptr);
        GetSceneState() = SceneState{};
    }
    // Runs one frame: the pad state is set first, then Frame, then the scene's frame function.
    void Step(uint16_t pad0 = 0, uint16_t pad1 = 0)
    {
        fake->controllers[0] = host::ControllerState{.buttons = pad0};
        fake->controllers[1] = host::ControllerState{.buttons = pad1};
        Frame();
        DevModeListProc();
    }
    // The second, empty step releases the buttons, so that the next Press counts as a new press.
    void Press(uint16_t pad0, uint16_t pad1 = 0)
    {
        Step(pad0, pad1);
        Step();
    }
};

TEST_F(DevModeListScreen, CursorWrapsBothWays)
{
    Press(host::kPadUp);
    EXPECT_EQ(GetDevModeList().cursor, 17);
    EXPECT_EQ(GetDevModeList().entries[17].label, "NETWORK");
    Press(host::kPadDown);
    EXPECT_EQ(GetDevModeList().cursor, 0);
    EXPECT_EQ(GetDevModeList().entries[0].label, "TRAINING");
}

TEST_F(DevModeListScreen, CancelOnEitherPadReturnsTheTitleKey)
{
    // A single step is enough: deciding, finishing and acting on the key all happen in one call of
    // the frame function.
    Step(0, host::kPadB);
    EXPECT_EQ(GetDevModeList().result, "ReturnTitle");
    EXPECT_EQ(GetDevModeList().side, 1);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
}

TEST_F(DevModeListScreen, EntriesWithoutPlayersDecideAtOnce)
{
    for (int i = 0; i < 12; ++i) Press(host::kPadDown);
    ASSERT_EQ(GetDevModeList().entries[size_t(GetDevModeList().cursor)].key, "ReplayViewer");
    Step(host::kPadA);
    EXPECT_EQ(GetDevModeList().result, "ReplayViewer");
    EXPECT_EQ(GetDevModeList().side, 0);
}

TEST_F(DevModeListScreen, VersusPlayerAsksForTwoPadsAndCancellingKeepsTheCursor)
{
    for (int i = 0; i < 9; ++i) Press(host::kPadDown);
    ASSERT_EQ(GetDevModeList().entries[size_t(GetDevModeList().cursor)].label, "VERSUS PLAYER");
    // The press step switches to phase 1; the release step is the first frame there and resets the
    // selection for two players, which is the mode checked below.
    Press(host::kPadA);
    EXPECT_EQ(GetDevModeList().phase, 1);
    EXPECT_EQ(CPadSelect::Instance().mode, 2);
    // The pad selection is cancelled: back to the list on the same line.
    for (int i = 0; i < 200 && GetDevModeList().phase == 1; ++i) {
        // Cancelling may take more than one press, so it is repeated. The limit of 200 makes a
        // selection that never closes fail the checks below and not hang the test.
        Press(host::kPadB);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(GetDevModeList().phase, 0);
    EXPECT_EQ(GetDevModeList().cursor, 9);
    EXPECT_EQ(GetDevModeList().done, 0);
}

}  // namespace
