#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "code/scene/networkmenucs/resources/screens/playermatchroomvisual.h"
#include "code/sceneproc/loading/nowloading.h"

namespace {

using Visual = CPlayerMatchRoomVisual;

// The states the visual passes through (each new one once) until it reaches `until`.
std::vector<int32_t> StatesUntil(Visual& visual, int32_t until)
{
    std::vector<int32_t> states{visual.State()};
    const std::array<bool, kRoomFloorMembers> ready{};
    for (int32_t f = 0; f < 100 && visual.State() != until; ++f) {
        visual.Update(ready);
        if (visual.State() != states.back()) states.push_back(visual.State());
    }
    return states;
}

}  // namespace

// Entering a room fades the menu out and the room in; coming back after a battle starts on the
// room picture with the fade from black. Leaving fades back to the menu; the battle's exit and the
// training's both end black.
TEST(PlayerMatchRoomVisual, TheFadesInAndOutOfTheRoom)
{
    GetScreenFade() = ScreenFade{};
    struct Case {
        bool resume;
        std::vector<int32_t> in;
    };
    const Case entries[] = {
        {false, {Visual::kFadeOutMenu, Visual::kRestart, Visual::kFadeIn, Visual::kShown}},
        {true, {Visual::kFadeIn, Visual::kShown}},
    };
    for (const Case& c : entries) {
        Visual visual;
        visual.Open(0, "OWNER", 0, 0, c.resume);
        EXPECT_EQ(StatesUntil(visual, Visual::kShown), c.in) << c.resume;
    }

    enum Way { kLeave, kExit, kExitToBlack };
    struct Out {
        Way way;
        std::vector<int32_t> states;
        int32_t layer;
    };
    const Out exits[] = {
        {kLeave, {Visual::kShown, Visual::kFadeOut, Visual::kRestartMenu, Visual::kFadeInMenu, Visual::kLeft}, 600},
        {kExit, {Visual::kShown, Visual::kFadeOut, Visual::kBlack}, 1000},
        {kExitToBlack, {Visual::kShown, Visual::kFadeOut, Visual::kBlack}, 600},
    };
    for (const Out& o : exits) {
        Visual visual;
        visual.Open(0, "OWNER", 0, 0, true);
        StatesUntil(visual, Visual::kShown);
        if (o.way == kLeave) visual.RequestLeave();
        if (o.way == kExit) visual.RequestExit();
        if (o.way == kExitToBlack) visual.RequestExitToBlack();
        const int32_t end = o.way == kLeave ? Visual::kLeft : Visual::kBlack;
        const std::array<bool, kRoomFloorMembers> ready{};
        visual.Update(ready);
        EXPECT_EQ(GetScreenFade().layer, o.layer) << o.way;
        std::vector<int32_t> states{Visual::kShown};
        const std::vector<int32_t> rest = StatesUntil(visual, end);
        states.insert(states.end(), rest.begin(), rest.end());
        EXPECT_EQ(states, o.states) << o.way;
        EXPECT_EQ(visual.Active(), o.way != kLeave) << o.way;
    }
    GetScreenFade() = ScreenFade{};
}
