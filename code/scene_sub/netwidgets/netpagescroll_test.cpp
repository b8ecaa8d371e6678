// The long online pages' scroll: limits, jumps and when the cursor sound is due.
#include <gtest/gtest.h>

#include "code/scene_sub/netwidgets/netpagescroll.h"

namespace {

TEST(NetworkPageScroll, LimitsJumpsAndSounds)
{
    const struct {
        int32_t from;
        NetworkPageScrollInput input;
        bool button4Blocks6;
        int32_t to;
        bool sound;
    } cases[] = {
        {10, {2, 0, false, false}, false, 2, false},       // held: moves, no beat
        {10, {2, 2, false, false}, false, 2, true},        // on a beat: sounds
        {-756, {2, 2, false, false}, false, -760, true},   // stops at the bottom
        {-760, {2, 2, false, false}, false, -760, false},  // no move, no sound
        {6, {8, 8, false, false}, false, 10, true},
        {10, {0, 0, true, false}, false, 10, false},       // button 4 at the top is silent
        {-760, {0, 0, false, true}, false, -760, false},   // button 6 at the bottom is silent
        {-300, {0, 0, true, false}, false, 10, true},
        {-759, {0, 0, false, true}, false, -760, true},
        // Button 4 at the top: the panel still looks at button 6, the board page does not.
        {10, {0, 0, true, true}, false, -760, true},
        {10, {0, 0, true, true}, true, 10, false},
    };
    for (const auto& c : cases) {
        int32_t offset = c.from;
        EXPECT_EQ(StepNetworkPageScroll(offset, c.input, c.button4Blocks6), c.sound) << c.from;
        EXPECT_EQ(offset, c.to) << c.from;
    }
}

}  // namespace
