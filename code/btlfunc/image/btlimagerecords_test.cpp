// The records the whole-battle image carries for their owners outside the battle (the sides'
// player records, the sound fades, the replay being recorded) and the battle's own command
// direction masks and best combos: a loaded image puts them back, the playback controls leave the
// replay out, and an image written before the form word still loads.
#include <gtest/gtest.h>

#include "code/btlfunc/image/btlimagerecords_fixture.h"

namespace {

using imagetest::KeptOutsideRecords;

// Values every record under test takes before the save, and others it takes after.
void SetImageRecords(CBattleWorld& world, int32_t v)
{
    world.directionTables.commandBits[3] = uint32_t(v);
    world.pcInfo[1].bestComboHits = v;
    world.pcInfo[1].bestComboDamage = v * 100;
    CPlayerResult& side = GetSidePlayerResult(1);
    side.setupCount = v;
    side.block[200] = uint8_t(v);
    side.charaListIndex[27] = v;
    GetBgmFade().SetFade(v, 40);
    SetSeFade(1, v, 0);
    GetReplayControl().inputDisplay = v;
    GetReplayControl().replay.header.version = v;
}

void ExpectImageRecords(const CBattleWorld& world, int32_t v, const char* what)
{
    EXPECT_EQ(world.directionTables.commandBits[3], uint32_t(v)) << what;
    EXPECT_EQ(world.pcInfo[1].bestComboHits, v) << what;
    EXPECT_EQ(world.pcInfo[1].bestComboDamage, v * 100) << what;
    const CPlayerResult& side = GetSidePlayerResult(1);
    EXPECT_EQ(side.setupCount, v) << what;
    EXPECT_EQ(side.block[200], uint8_t(v)) << what;
    EXPECT_EQ(side.charaListIndex[27], v) << what;
    EXPECT_EQ(GetBgmFade().totalFrames, v) << what;
    EXPECT_EQ(GetSeFade(1)->totalFrames, v) << what;
    EXPECT_EQ(GetReplayControl().inputDisplay, v) << what;
    EXPECT_EQ(GetReplayControl().replay.header.version, v) << what;
}

TEST(BattleImageRecords, TheRecordsKeptBesideTheBattleGoBackWithIt)
{
    KeptOutsideRecords kept;
    battletest::SyntheticBattle b;
    SetImageRecords(b.world, 5);
    const std::vector<uint8_t> image = b.world.SaveState();
    ASSERT_FALSE(image.empty());

    SetImageRecords(b.world, 9);
    ASSERT_TRUE(b.world.LoadState(image));
    ExpectImageRecords(b.world, 5, "loaded");
    EXPECT_EQ(b.world.SaveState(), image);

    // A corrupt image loses nothing: a sound-effect fade naming a volume type of no fade, or an
    // image cut short, is refused with every record as it was.
    SetImageRecords(b.world, 9);
    const std::vector<uint8_t> now = b.world.SaveState();
    std::vector<uint8_t> cut(image.begin(), image.end() - 60);
    std::vector<uint8_t> wrongType = image;
    const size_t fades = imagetest::SectionOffset(image, "sound-effect fades");
    ASSERT_GT(fades, 0u);
    wrongType[fades + 3] = 7;
    for (const std::vector<uint8_t>* bad : {&cut, &wrongType}) {
        EXPECT_FALSE(b.world.LoadState(*bad));
        ExpectImageRecords(b.world, 9, "refused");
        EXPECT_EQ(b.world.SaveState(), now);
    }
}

// A best combo that a rollback takes back no longer counts as the side's best, so the round's
// combo bonus pays for the combo the battle kept.
TEST(BattleImageRecords, ARolledBackComboIsNoLongerTheSidesBest)
{
    KeptOutsideRecords kept;
    battletest::SyntheticBattle b;
    b.world.pcInfo[0].bestComboHits = 3;
    const std::vector<uint8_t> before = b.world.SaveState();
    b.world.pcInfo[0].bestComboHits = 12;
    b.world.pcInfo[0].bestComboDamage = 4000;
    ASSERT_TRUE(b.world.LoadState(before));
    EXPECT_EQ(b.world.pcInfo[0].bestComboHits, 3);
    EXPECT_EQ(b.world.pcInfo[0].bestComboDamage, 0);
}

// While the playback controls capture or restore their own frames the replay they play is not in
// the image and is not read back.
TEST(BattleImageRecords, ThePlaybackControlsLeaveTheReplayOut)
{
    KeptOutsideRecords kept;
    battletest::SyntheticBattle b;
    SetImageRecords(b.world, 5);
    const size_t whole = b.world.SaveState().size();
    CReplaySeekControl& seek = GetReplaySeekControl();
    seek.capturing = 1;
    const std::vector<uint8_t> captured = b.world.SaveState();
    EXPECT_LT(captured.size(), whole);
    SetImageRecords(b.world, 9);
    ASSERT_TRUE(b.world.LoadState(captured));
    seek.capturing = 0;
    EXPECT_EQ(GetReplayControl().inputDisplay, 9) << "the replay stays as it plays";
    EXPECT_EQ(GetBgmFade().totalFrames, 5) << "the rest goes back";
}

// An image written before the form word ends where the word stands: it loads as the battle it
// holds and leaves the records it never held as they are. A form word of no known form is
// refused.
TEST(BattleImageRecords, AnImageOfTheFormerFormLoadsAndKeepsTheLaterRecords)
{
    KeptOutsideRecords kept;
    battletest::SyntheticBattle b;
    SetImageRecords(b.world, 5);
    b.world.g.PauseRequest = 1;
    const std::vector<uint8_t> image = b.world.SaveState();
    const size_t form = imagetest::SectionOffset(image, "image form");
    ASSERT_GT(form, 0u);
    const std::vector<uint8_t> former(image.begin(), image.begin() + std::ptrdiff_t(form));

    b.world.g.PauseRequest = 0;
    SetImageRecords(b.world, 9);
    ASSERT_TRUE(b.world.LoadState(former));
    EXPECT_EQ(b.world.g.PauseRequest, 1);
    EXPECT_EQ(b.world.pcInfo[1].bestComboHits, 5) << "the player information was always there";
    EXPECT_EQ(b.world.directionTables.commandBits[3], 9u);
    EXPECT_EQ(GetSidePlayerResult(1).setupCount, 9);
    EXPECT_EQ(GetReplayControl().inputDisplay, 9);

    std::vector<uint8_t> unknown = image;
    unknown[form + 3] ^= 0x40;
    const std::vector<uint8_t> now = b.world.SaveState();
    EXPECT_FALSE(b.world.LoadState(unknown));
    EXPECT_EQ(b.world.SaveState(), now);
}

// The match frame travels with the image; an image of the form before it (its form word two
// lower, no match-frame or scene section) takes the logic-frame counter, which was the match's
// frame then. An image of the form between (no scene section) keeps its match frame.
TEST(BattleImageRecords, TheMatchFrameTravelsAndFormerImagesTakeTheLogicFrames)
{
    KeptOutsideRecords kept;
    battletest::SyntheticBattle b;
    b.world.matchFrame = 4321;
    b.world.status.logicFrames = 17;
    const std::vector<uint8_t> image = b.world.SaveState();
    b.world.matchFrame = 5;
    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_EQ(b.world.matchFrame, 4321u);

    const size_t form = imagetest::SectionOffset(image, "image form");
    const size_t matchFrame = imagetest::SectionOffset(image, "match frame");
    const size_t sceneRecords = imagetest::SectionOffset(image, "scene records");
    ASSERT_EQ(sceneRecords, matchFrame + 4);
    std::vector<uint8_t> former(image.begin(), image.begin() + long(matchFrame));
    former[form + 3] = 0x02;
    ASSERT_TRUE(b.world.LoadState(former));
    EXPECT_EQ(b.world.matchFrame, 17u);

    std::vector<uint8_t> between(image.begin(), image.begin() + long(sceneRecords));
    between[form + 3] = 0x03;
    b.world.matchFrame = 5;
    ASSERT_TRUE(b.world.LoadState(between));
    EXPECT_EQ(b.world.matchFrame, 4321u);

    // A current image cut before its match frame, or inside its scene section, is refused.
    const std::vector<uint8_t> now = b.world.SaveState();
    for (const size_t end : {matchFrame, sceneRecords + 1}) {
        const std::vector<uint8_t> cut(image.begin(), image.begin() + long(end));
        EXPECT_FALSE(b.world.LoadState(cut)) << end;
        EXPECT_EQ(b.world.SaveState(), now);
    }
}

}  // namespace
