// The round intro's skip with scripted pads: a press during the first round's entrances fades to
// black, runs the entrances fast, and the FIGHT state fades back in.
#include <gtest/gtest.h>

#include "code/btlbg/btlannounce.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlobject.h"
#include "code/scene/battleend.h"
#include "code/scene/battleintro.h"
#include "code/sceneproc/padlayer_testfixture.h"
#include "host/input_backend.h"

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
    Step(host::kPadA | host::kPadB);
    EXPECT_EQ(GetBattleIntro().state, 4);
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

}  // namespace
