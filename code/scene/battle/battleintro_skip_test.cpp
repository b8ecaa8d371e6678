// The round intro's skip with scripted pads: a press during the first round's entrances fades to
// black, runs the entrances fast, and the FIGHT state fades back in.
#include <gtest/gtest.h>

#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/world/btlservices.h"
#include "code/scene/battle/battleend.h"
#include "code/scene/battle/battleintro.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "host/input_backend.h"
#include "librariesandsdks/gamelibrary/graphics.h"

namespace {

class IntroSkip : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = host::ControllerState{};
        Start();
        for (int slot = 0; slot < 2; ++slot) {
            PLAYER_DATA& p = world.Player(slot);
            p.ResetState(kObjClassFighter);
            p.inUse = 1;
            p.definition = std::make_unique<CHARA_DEFINITION>();
        }
        GetBattleCockpit()->active = 1;
        GetBattleIntro().Reset();
        TalkHostScene() = 1;
        InitAnnouncersForRound(0, RoundIntroState());
    }

    void Step(uint16_t pad0 = 0)
    {
        for (auto& c : fake->controllers) c = host::ControllerState{};
        fake->controllers[0] = host::ControllerState{.buttons = pad0};
        Frame();
        StepBattleIntro(true, false);
    }

    CBattleWorld world;
    CBattleScope scope{world};
};

TEST_F(IntroSkip, APressDuringTheEntrancesFadesOutAndFastForwards)
{
    for (int i = 0; i < 100 && GetBattleIntro().state != 3; ++i) Step();
    ASSERT_EQ(GetBattleIntro().state, 3);
    Step();
    EXPECT_EQ(GetBattleIntro().state, 3);  // no press: the entrances go on
    GetScreenTargetSet().captureRequested = false;
    Step(host::kPadA | host::kPadB);
    EXPECT_EQ(GetBattleIntro().state, 4);
    EXPECT_TRUE(GetScreenTargetSet().captureRequested) << "the skipped frame is captured";
    GetScreenTargetSet().captureRequested = false;
    int frames = 0;
    while (!world.g.BattleFastForward && frames < 60) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 23);  // 20 frames to black, held 2 frames
    EXPECT_EQ(GetBattleIntro().fadeKind, 10);
    world.Player(0).roundEndFlags = world.Player(1).roundEndFlags = 1;
    Step();
    EXPECT_EQ(GetBattleIntro().state, 6);
    Step();
    EXPECT_EQ(GetBattleIntro().fadeKind, 11);  // back from black after the skip
    EXPECT_EQ(GetBattleIntro().fadeStep, 1000);
    EXPECT_EQ(world.g.BattleFastForward, 0);

    // From the second round on nothing skips.
    world.roundWins.roundIndex = 1;
    EXPECT_FALSE(IsSkipRequested());
}

// On the local pad both menu buttons skip, whichever of them the swap makes the decide; another
// button does not (the fighter's own press is covered above).
TEST_F(IntroSkip, BothMenuButtonsOfTheLocalPadSkipUnderEitherSwap)
{
    const struct {
        int swap;
        uint16_t pad;
        bool skips;
    } cases[] = {
        {0, host::kPadA, true}, {0, host::kPadB, true}, {1, host::kPadA, true},
        {1, host::kPadB, true}, {0, host::kPadX, false}, {1, host::kPadX, false},
    };
    for (const auto& c : cases) {
        SetConfirmCancelSwap(c.swap);
        for (auto& pad : fake->controllers) pad = host::ControllerState{};
        Frame();
        fake->controllers[0] = host::ControllerState{.buttons = c.pad};
        Frame();
        EXPECT_EQ(IsSkipRequested(), c.skips) << "swap " << c.swap << " pad " << c.pad;
    }
}

// While a replay is recorded (mode 1) or played (mode 2) the skip comes from the human fighters'
// own pressed buttons, which the replay holds, not from the pads: a playback then cuts the opening
// short exactly where the match did, and a viewer's press changes nothing.
TEST_F(IntroSkip, WithAReplayRunningOnlyTheFightersRecordedPressesSkip)
{
    struct FakeReplay : IBattleReplayServices {
        int32_t mode = 0;
        int32_t ReplayMode() override { return mode; }
    } replay;
    world.ConnectServices(replay);
    struct Case {
        int32_t mode;
        uint16_t pad;
        uint32_t fighterPressed;
        uint8_t computer;
        bool skips;
    };
    const Case cases[] = {
        {0, host::kPadA, 0, 0, true},   // no replay: the local pad
        {0, 0, 1, 0, true},             // ... or the fighter's own press
        {1, host::kPadA, 0, 0, false},  // recording: the pad alone is not in the replay
        {1, 0, 2, 0, true},
        {2, host::kPadA, 0, 0, false},  // playback: the viewer's pad
        {2, 0, 8, 0, true},             // the recorded press
        {2, 0, 1, 1, false},            // a computer fighter's press does not skip
        {2, 0, 0x10, 0, false},         // bits above the four buttons do not count
    };
    for (const Case& c : cases) {
        replay.mode = c.mode;
        for (auto& pad : fake->controllers) pad = host::ControllerState{};
        fake->controllers[0] = host::ControllerState{.buttons = c.pad};
        Frame();
        world.Player(0).controlByte = c.computer;
        world.Player(0).rawInput.pressed = c.fighterPressed;
        EXPECT_EQ(IsSkipRequested(), c.skips) << "mode " << c.mode << " pad " << c.pad << " pressed " << c.fighterPressed;
    }
}

}  // namespace
