// Images written before effect records named their groups of fields still read: the kept image of
// such a battle loads as the battle it was taken from, and an effect objects section that starts
// with a word of no known form is refused.
#include <gtest/gtest.h>

#include "code/btlfunc/image/btlimageform_fixture.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"

namespace {

using imagetest::FullFormBattle;

TEST(BattleImageForm, AnImageOfFullEffectRecordsLoadsAsItsBattle)
{
    FullFormBattle battle;
    const std::vector<uint8_t> full = imagetest::ReadFullFormImage(battle.b.data->id);
    ASSERT_FALSE(full.empty()) << "the kept image is missing";
    CBattleWorld& world = battle.b.world;
    // The kept image was written before the form word, so it holds the battle's own records
    // alone; those are what it is compared with.
    using imagetest::BattleOwnImage;
    const std::vector<uint8_t> now = BattleOwnImage(world);
    ASSERT_NE(now, full);
    EXPECT_LT(now.size(), full.size()) << "grouped effect records are smaller";

    std::vector<std::vector<uint8_t>> onwards;
    for (int i = 0; i < 10; ++i) {
        RunBattleFrame(1, 1, 1);
        onwards.push_back(BattleOwnImage(world));
    }
    ASSERT_TRUE(world.LoadState(full));
    EXPECT_EQ(BattleOwnImage(world), now) << "the image of the old form holds the same battle";
    for (int i = 0; i < 10; ++i) {
        RunBattleFrame(1, 1, 1);
        ASSERT_EQ(BattleOwnImage(world), onwards[size_t(i)]) << "frame " << i;
    }
}

TEST(BattleImageForm, AnEffectSectionOfNoKnownFormIsRefusedAndLosesNothing)
{
    FullFormBattle battle;
    CBattleWorld& world = battle.b.world;
    const std::vector<uint8_t> now = world.SaveState();
    const size_t at = imagetest::EffectObjectsOffset(now);
    ASSERT_GT(at, 0u);
    // The section's own word, an in-use byte of neither form, and the word of another form.
    for (uint8_t first : {uint8_t(0x5A), uint8_t(2), uint8_t(0x80)}) {
        std::vector<uint8_t> image = now;
        if (first == 0x5A) {
            image[at + 3] ^= 0x40;
        } else {
            image[at] = first;
        }
        RunBattleFrame(1, 1, 1);
        const std::vector<uint8_t> before = world.SaveState();
        EXPECT_FALSE(world.LoadState(image)) << int(first);
        EXPECT_EQ(world.SaveState(), before) << int(first);
    }
}

}  // namespace
