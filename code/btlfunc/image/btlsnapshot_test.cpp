// The whole-battle image carries the camera and the push-box position buffers with the objects,
// so restoring a saved frame puts the view back too.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/image/btlimagerecords_fixture.h"
#include "code/btlfunc/objects/btltalk.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/motion/btlpush.h"
#include "code/btlfunc/objects/btlscriptevent.h"
#include "code/btlfunc/world/btlupdate.h"
#include "code/btlfunc/camera/btlcamerafighters.h"
#include "code/btlfunc/hits/btlcombo.h"

TEST(BattleSnapshot, CameraAndPositionBuffersTravelWithTheBattle)
{
    CBattleWorld world;
    CBattleScope scope(world);
    GetBattleCamera().Reset();
    PositionBuffers().Reset();

    const std::vector<uint8_t> before = world.SaveState();
    ASSERT_FALSE(before.empty());

    ASSERT_NE(GetBattleCamera().SetQuake(16, 0, 0), -1);
    bytes::ByteWriter shaken;
    GetBattleCamera().SaveState(shaken);
    EXPECT_NE(world.SaveState(), before) << "the camera's shake is part of the image";

    ASSERT_TRUE(world.LoadState(before));
    EXPECT_EQ(world.SaveState(), before);
    bytes::ByteWriter restored;
    GetBattleCamera().SaveState(restored);
    EXPECT_NE(restored.data(), shaken.data()) << "loading the earlier image undid the shake";

    // A cut image is refused and the battle, camera included, stays as it was.
    std::vector<uint8_t> cut(before.begin(), before.end() - 3);
    EXPECT_FALSE(world.LoadState(cut));
    EXPECT_EQ(world.SaveState(), before);
}

// A pending erase request, the pending pause and the sides' start corrections are battle state:
// they survive a save and load, and a later request of higher priority still replaces "...".
TEST(BattleSnapshot, PendingRequestsAndCorrectionsTravelWithTheBattle)
{
    battletest::SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    ASSERT_TRUE(chara::RequestMove(p, "...", 0));
    ASSERT_TRUE(p.pendingMove.IsErase());
    b.world.g.PauseRequest = 1;
    ResetComboDisplay();
    COMBO_SUMMARY& side = ComboManager().records[1].summary;
    side.rate = side.rateValue = 60;
    const std::vector<uint8_t> image = b.world.SaveState();

    p.pendingMove.Clear();
    b.world.g.PauseRequest = 0;
    side.rate = side.rateValue = 100;
    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_EQ(p.pendingMove.name, "...");
    EXPECT_TRUE(p.pendingMove.IsErase());
    EXPECT_EQ(b.world.g.PauseRequest, 1);
    EXPECT_EQ(side.rate, 60);
    EXPECT_EQ(side.rateValue, 60);
    ResetComboDisplay();

    ASSERT_TRUE(chara::RequestMove(p, "Mv_Attack", 5));
    EXPECT_FALSE(p.pendingMove.IsErase());
    ASSERT_TRUE(chara::ApplyMoveRequest(p, true));
    EXPECT_EQ(p.currentMove.name, "Mv_Attack");
    EXPECT_FALSE(p.currentMove.IsErase());
}

// Each battle owns its camera and rank tables: stepping one leaves the other as it was.
// (The records the image carries for owners outside the battle are the program's, shared by
// both.)
TEST(BattleSnapshot, TwoBattlesStepIndependently)
{
    using imagetest::BattleOwnImage;
    battletest::SyntheticBattle first;
    const std::vector<uint8_t> quiet = BattleOwnImage(first.world);
    {
        battletest::SyntheticBattle second;  // current while it lives
        second.P(0).posX = -150000;
        second.P(1).posX = -60000;
        for (int f = 0; f < 20; ++f) {
            UpdateBattleCharacters();
            ResolvePushBoxes();
            UpdateBattleCamera(true);
        }
        GetBattleCamera().SetQuake(30, 2, 0);
        EXPECT_NE(second.world.camera.view.x, first.world.camera.view.x);
    }
    EXPECT_EQ(first.world.camera.shake[1].time, 0);
    EXPECT_EQ(BattleOwnImage(first.world), quiet);
}

// A camera image with a shake slot that would never count down is refused; the camera keeps its
// state. SetQuake cuts a long time to what a slot holds.
TEST(BattleSnapshot, CameraShakeTimesStayCountable)
{
    CBattleWorld world;
    CBattleScope scope(world);
    CBtlCamera& cam = world.camera;
    cam.SetQuake(100000, 0, 0);
    EXPECT_EQ(cam.shake[1].time, INT16_MAX);
    cam.SetQuake(-5, 1, 0);
    EXPECT_EQ(cam.shake[2].time, 0);

    bytes::ByteWriter out;
    cam.SaveState(out);
    std::vector<uint8_t> image = out.data();
    bytes::ByteWriter reference;
    cam.SaveState(reference);
    // Find slot 1's time (INT16_MAX, big-endian) and make it negative.
    const uint8_t pattern[] = {0x7F, 0xFF, 0x00, 0x00};
    const auto at = std::search(image.begin(), image.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, image.end());
    *at = 0x80;
    bytes::ByteReader in(image);
    EXPECT_FALSE(cam.LoadState(in));
    bytes::ByteWriter after;
    cam.SaveState(after);
    EXPECT_EQ(after.data(), reference.data());
}

// A snapshot block holds the battle with every effect of the pool alive, each with all its hit
// records filled; a buffer one byte short is refused rather than overrun.
TEST(BattleSnapshot, AFullPoolFitsTheBlock)
{
    battletest::SyntheticBattle b;
    int spawned = 0;
    while (PL_EFFECT* e = battletest::SpawnEffect(b.world, b.P(spawned % 2), b.data.get(), 4, false)) {
        for (HIT_RECT_ENTRY& r : e->hitRects) r.frameRef = 1;
        e->hitRectCount = 8;
        e->currentMove.name = std::string(64, 'm');
        ++spawned;
    }
    EXPECT_EQ(spawned, kEffectPoolSize);
    std::vector<uint8_t> block(kSnapshotBlockSize);
    const size_t n = b.world.SaveState(block);
    ASSERT_NE(n, 0u);
    RecordProperty("image_bytes", int(n));
    block.resize(n);
    std::vector<uint8_t> shortBlock(n - 1);
    EXPECT_EQ(b.world.SaveState(shortBlock), 0u);
    ASSERT_TRUE(b.world.LoadState(block));
    EXPECT_EQ(b.world.SaveState(), block);
}

// A fighter's speech balloon goes back with the battle; an image taken while the fighter had no
// balloon does not fit one that has it, and is refused.
TEST(BattleSnapshot, TheSpeechBalloonTravelsWithTheBattle)
{
    battletest::SyntheticBattle b;
    b.P(0).talk = std::make_unique<CBtlTalk>();
    b.P(0).talk->SetText("hello", 30);
    const std::vector<uint8_t> image = b.world.SaveState();
    b.P(0).talk->SetText("changed", 5);
    ASSERT_TRUE(b.world.LoadState(image));
    EXPECT_STREQ(b.P(0).talk->Text(), "hello");
    EXPECT_EQ(b.P(0).talk->showFrames, 30);

    b.P(1).talk = std::make_unique<CBtlTalk>();
    b.P(1).talk->SetText("mine", 7);
    EXPECT_FALSE(b.world.LoadState(image));
    EXPECT_STREQ(b.P(1).talk->Text(), "mine");
}

// The player information section keeps its last image and copies it while its records are
// unchanged: a second save of the same frame writes the same bytes, and a change of the records,
// made directly or by loading an earlier image, is written as the records' own image.
TEST(BattleSnapshot, AKeptSectionImageFollowsItsRecords)
{
    battletest::SyntheticBattle b;
    const size_t section = CBattleWorld::ImageSectionIndex("player information");
    ASSERT_LT(section, CBattleWorld::ImageSectionCount());
    const auto sectionImage = [&] {
        std::vector<uint8_t> buffer(2 * BATTLE_PC_INFO::kStateSize + 16);
        bytes::SpanWriter out(buffer);
        EXPECT_TRUE(b.world.SaveImageSection(section, out));
        buffer.resize(out.position());
        return buffer;
    };
    const auto recordsImage = [&] {
        std::vector<uint8_t> image(2 * BATTLE_PC_INFO::kStateSize);
        for (size_t i = 0; i < 2; ++i) {
            b.world.pcInfo[i].SaveState(std::span(image).subspan(i * BATTLE_PC_INFO::kStateSize, BATTLE_PC_INFO::kStateSize));
        }
        return image;
    };

    b.world.pcInfo[0].winCount = 3;
    const std::vector<uint8_t> first = sectionImage();
    EXPECT_EQ(first, recordsImage());
    EXPECT_EQ(sectionImage(), first) << "an untouched section saved again";
    const std::vector<uint8_t> whole = b.world.SaveState();
    EXPECT_EQ(b.world.SaveState(), whole);

    b.world.pcInfo[1].winCount = 7;
    const std::vector<uint8_t> changed = sectionImage();
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed, recordsImage());

    // A rollback to the earlier image brings the earlier records and their image back.
    ASSERT_TRUE(b.world.LoadState(whole));
    EXPECT_EQ(b.world.pcInfo[1].winCount, 0);
    EXPECT_EQ(sectionImage(), first);
    EXPECT_EQ(b.world.SaveState(), whole);

    // A buffer too short for the kept image fails as the encoder would.
    std::vector<uint8_t> tooShort(first.size() - 1);
    bytes::SpanWriter out(tooShort);
    EXPECT_FALSE(b.world.SaveImageSection(section, out));
}

// The pool's table of in-use bytes, which the save and the free-object search read instead of the
// objects, agrees with every object after each kind of write: spawns, resets, a whole-pool reset,
// and loads that free objects in use and take free ones (the load decodes into the scratch pool
// and then swaps the pools, table and all).
TEST(BattleSnapshot, ThePoolsInUseTableFollowsEveryWrite)
{
    battletest::SyntheticBattle b;
    auto mismatches = [&] {
        std::vector<int> slots;
        for (int i = 0; i < kEffectPoolSize; ++i) {
            if (b.world.EffectInUse(i) != (b.world.Effect(i).inUse != 0)) slots.push_back(i);
        }
        return slots;
    };
    auto spawn = [&](int n) {
        for (int i = 0; i < n; ++i) ASSERT_NE(battletest::SpawnEffect(b.world, b.P(i % 2), b.data.get(), 4, false), nullptr);
    };
    spawn(6);
    b.world.Effect(1).ResetState(255);
    b.world.Effect(4).ResetState(255);
    EXPECT_EQ(mismatches(), std::vector<int>{});
    const std::vector<uint8_t> image = b.world.SaveState();

    // More spawned past the image's last object, two of the image's freed.
    spawn(4);
    b.world.Effect(0).ResetState(255);
    b.world.Effect(2).ResetState(255);
    ASSERT_TRUE(b.world.Effect(6).inUse);
    EXPECT_EQ(mismatches(), std::vector<int>{});
    const std::vector<uint8_t> later = b.world.SaveState();

    for (const std::vector<uint8_t>* target : {&image, &later, &image}) {
        ASSERT_TRUE(b.world.LoadState(*target));
        EXPECT_EQ(mismatches(), std::vector<int>{});
        EXPECT_EQ(b.world.SaveState(), *target);
    }
    EXPECT_FALSE(b.world.Effect(6).inUse);
    EXPECT_TRUE(b.world.Effect(2).inUse);
    const PL_EFFECT* free = b.world.AcquireEffect();
    ASSERT_NE(free, nullptr);
    EXPECT_FALSE(free->inUse) << "the search reads the table of the loaded pool";

    ResetBattleEffects();
    EXPECT_EQ(mismatches(), std::vector<int>{});
    EXPECT_FALSE(b.world.EffectInUse(0));
}
