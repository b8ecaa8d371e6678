/*
 * Checks the frame display on three levels: the counting rules on scripted views, the saved image
 * down to single bytes, and the link to the training mode and a synthetic battle. The helpers
 * build lists of frames, Play feeds them to Update one at a time, and Row reads a result back by
 * its line position, so the counting tests need no battle. The last two tests build a battle
 * fixture, and the training one also resets the global settings it depends on.
 */
#include "code/btlfunc/training/btldispframe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"

namespace {

// One frame of a script: the local side's state and the opponent's busy bits.
struct Frame {
    bool free = false, held = false, attack = false;
    uint32_t guard = 1;
    int32_t busy = 0;
    std::vector<DISP_FRAME_VIEW::Attacker> projectiles;
};

// Fields not named keep their defaults, so this frame has no attack, no hold and no projectiles.
Frame Free(int32_t busy = 0) { return {.free = true, .busy = busy}; }
Frame Busy(int32_t busy = 0) { return {.busy = busy}; }
Frame Active(uint32_t guard = 1, int32_t busy = 0) { return {.attack = true, .guard = guard, .busy = busy}; }

void Play(CBtlTM_DispFrame& d, const std::vector<Frame>& frames)
{
    for (const Frame& f : frames) {
        DISP_FRAME_VIEW v;
        v.localFree = f.free;
        v.localHeld = f.held;
        v.localAttack = f.attack;
        // The guard word is passed on only with an attack, as ObserveDispFrame does it.
        v.localGuardFlags = f.attack ? f.guard : 0;
        v.opponentBusy = f.busy;
        v.projectiles = f.projectiles;
        d.Update(v);
    }
}

std::vector<Frame> Repeat(const Frame& f, int n) { return std::vector<Frame>(size_t(n), f); }

// Takes lists of frames, so a single frame in a script is written in its own braces.
std::vector<Frame> Join(std::initializer_list<std::vector<Frame>> parts)
{
    std::vector<Frame> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string Row(const CBtlTM_DispFrame& d, int32_t y)
{
    for (const auto& t : d.Texts()) {
        if (t.lineY == y) return t.text;
    }
    // A missing line differs from an empty one: without a result the advantage line is absent,
    // while the start-up line is there with empty text.
    return "<none>";
}

} // namespace

TEST(FrameDisplay, MeasuresStartUpTotalAndAdvantage)
{
    // Id 7 is out while the side is still free, id 9 appears only during the move.
    const DISP_FRAME_VIEW::Attacker oldShot{7, 1}, newShot{9, 1};
    Frame heldActive = Active();
    heldActive.held = true;
    Frame shotOld = Busy(), shotNew = Busy(), freeWithOld = Free();
    shotOld.projectiles = {oldShot};
    // Both shots are out together, so the start-up has to come from the new id and not from the
    // list merely being filled.
    shotNew.projectiles = {oldShot, newShot};
    freeWithOld.projectiles = {oldShot};
    Frame boundShot = Busy();
    boundShot.projectiles = {{11, kDispThroughExceptBound | 1}};
    Frame boundShotHit = boundShot;
    // The same shot with the opponent now in damage, which is what makes it count.
    boundShotHit.busy = kDispBusyDamage;

    // Each script lists the frames and the three texts expected after it. In the plain move two
    // busy and three active frames give 3F and 5F. In the first through-bound case the attack is
    // out from frame 2 but counts only from frame 4, when the damage bit comes; one free frame
    // with the opponent still in damage then gives +1F. In the last case 12000 busy frames stop at
    // the cap.
    const struct {
        const char* name;
        std::vector<Frame> frames;
        const char *startUp, *total, *advantage;
    } cases[] = {
        {"a plain move", Join({Repeat(Free(), 2), Repeat(Busy(), 2), Repeat(Active(), 3), Repeat(Free(), 2)}), "3F", "5F",
         "<none>"},
        {"hit stop is not counted", Join({{Free()}, Repeat(Busy(), 2), {Active()}, Repeat(heldActive, 4), {Active()}, {Free()}}),
         "3F", "4F", "<none>"},
        {"a new projectile starts the move", Join({{Free()}, Repeat(Busy(), 3), Repeat(shotNew, 2), {Free()}}), "4F", "5F",
         "<none>"},
        {"an earlier projectile does not", Join({{freeWithOld}, Repeat(shotOld, 4), {Free()}}), "", "4F", "<none>"},
        {"through-bound attacks wait for damage",
         Join({{Free()}, {Busy()}, Repeat(Active(kDispThroughExceptBound | 1), 2), {Active(kDispThroughExceptBound | 1, 2)},
               {Free(2)}, {Free()}}),
         "4F", "4F", "+1F"},
        {"through-bound projectiles too", Join({{Free()}, Repeat(boundShot, 2), {boundShotHit}, {Free(2)}, {Free()}}), "3F",
         "3F", "+1F"},
        {"free first", Join({{Free()}, Repeat(Busy(), 2), Repeat(Active(1, 4), 4), Repeat(Free(4), 2), {Free()}}), "3F", "6F",
         "+2F"},
        {"an even exchange", Join({{Free()}, Repeat(Busy(), 2), Repeat(Active(1, 4), 4), {Free()}}), "3F", "6F", "0F"},
        {"opponent free first", Join({{Free()}, Repeat(Busy(), 2), Repeat(Active(1, 4), 2), Repeat(Busy(), 3), {Free()}}),
         "3F", "7F", "-3F"},
        {"counts stop at 9999", Join({{Free()}, Repeat(Busy(), 12000), {Free()}}), "", "9999F", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBtlTM_DispFrame d;
        d.Create(0);
        Play(d, c.frames);
        // Each script ends on a free frame without projectiles, so the measurement has to be
        // closed and the list of known shots empty.
        EXPECT_EQ(d.phase, 0);
        EXPECT_TRUE(d.projectiles.empty());
        EXPECT_EQ(Row(d, 150), c.startUp);
        EXPECT_EQ(Row(d, 174), c.total);
        EXPECT_EQ(Row(d, 198), c.advantage);
    }
}

TEST(FrameDisplay, RunningCountsAreGreyAndTheRoundEndStartsNothing)
{
    CBtlTM_DispFrame d;
    d.Create(0);
    // The script stops in the middle of the attack, so the numbers are still running counts: the
    // attack began on frame 3 and frame 4 is the latest.
    Play(d, Join({{Free()}, Repeat(Busy(), 2), Repeat(Active(), 2)}));
    const auto texts = d.Texts();
    // Indexes work here because start-up and total are added first and in each case.
    EXPECT_EQ(texts[0].text, "3F");
    EXPECT_EQ(texts[0].colour, 0xFF808080u);
    EXPECT_EQ(texts[1].text, "4F");
    EXPECT_EQ(texts[1].colour, 0xFF808080u);

    CBtlTM_DispFrame over;
    over.Create(0);
    DISP_FRAME_VIEW v;
    // The view's default is a side that is not free, which would start a measurement; only this
    // flag prevents it.
    v.roundOver = true;
    over.Update(v);
    EXPECT_EQ(over.phase, 0);

    // A negative side switches the display off.
    CBtlTM_DispFrame off;
    off.Create(-1);
    // With a side of 0 or more these frames would start a measurement and count to 3.
    Play(off, Repeat(Busy(), 3));
    EXPECT_EQ(off.phase, 0);
    EXPECT_EQ(off.totalCount, 0);
}

TEST(FrameDisplay, GuardMarks)
{
    // The attack word has stand as 1, air as 2 and crouch as 4, while the text runs crouch, stand,
    // air. Both 0 and 0x10 lack all three bits and give the dashes.
    const struct {
        uint32_t guard;
        const char* marks;
    } cases[] = {{1, "- H -"}, {4, "L - -"}, {2, "- - A"}, {7, "L H A"}, {0, "- - -"}, {0x10, "- - -"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guard);
        CBtlTM_DispFrame d;
        d.Create(0);
        // Before an attack has been seen the line is empty, which is not the same as the dashes of
        // an attack that no guard stops.
        EXPECT_EQ(Row(d, 222), "");
        // The busy frame starts the move and clears the marks; the attack on the next frame then
        // sets them.
        Play(d, {Free(), Busy(), Active(c.guard)});
        EXPECT_EQ(Row(d, 222), c.marks);
    }
}

TEST(FrameDisplay, StateImageRoundTripAndCorruptImagesRefused)
{
    CBtlTM_DispFrameHolder h;
    h.visible = 1;
    h.display.Create(1);
    h.display.shown = 1;
    h.display.phase = 1;
    h.display.startUp = 12;
    h.display.total = 34;
    h.display.startUpCount = 5;
    h.display.totalCount = 6;
    h.display.advantageArmed = 1;
    // A negative value shows that the sign survives the unsigned bytes of the image.
    h.display.advantage = -3;
    h.display.advantageCount = 2;
    h.display.projectiles = {4, 0x101, 77};
    h.display.guardMarks = 5;

    std::vector<uint8_t> image(h.StateSize());
    // The fixed part takes 52 bytes and the three ids 4 bytes each.
    ASSERT_EQ(image.size(), 64u);
    ASSERT_EQ(SaveFrameDisplayState(h, image), 64u);
    EXPECT_EQ(image[7], 1);                                      // shown, big-endian
    // Eleven words come before the projectile count, which puts it at byte 44.
    EXPECT_EQ((std::vector<uint8_t>(image.begin() + 44, image.begin() + 48)), (std::vector<uint8_t>{0, 0, 0, 3}));
    EXPECT_EQ(image[63], 5);
    // One byte less than needed must write nothing and return 0.
    std::vector<uint8_t> small(63);
    EXPECT_EQ(SaveFrameDisplayState(h, small), 0u);

    CBtlTM_DispFrameHolder back;
    ASSERT_EQ(LoadFrameDisplayState(back, image), 64u);
    EXPECT_EQ(back.visible, 1);
    EXPECT_EQ(back.display.side, 1);
    EXPECT_EQ(back.display.advantage, -3);
    EXPECT_EQ(back.display.projectiles, h.display.projectiles);
    EXPECT_EQ(back.display.Texts().size(), h.display.Texts().size());
    std::vector<uint8_t> again(64);
    // Saving the loaded state again and comparing whole images covers the fields not checked one
    // by one above.
    EXPECT_EQ(SaveFrameDisplayState(back, again), 64u);
    EXPECT_EQ(again, image);

    // Every cut image and every bad field is refused and leaves the holder untouched.
    CBtlTM_DispFrameHolder keep;
    keep.display.Create(0);
    keep.display.total = 99;
    for (size_t n = 0; n < image.size(); ++n) {
        EXPECT_EQ(LoadFrameDisplayState(keep, std::span<const uint8_t>(image).first(n)), 0u) << n;
    }
    // Bytes 3, 7 and 35 spoil the three flags and byte 15 the phase. Byte 44 makes the projectile
    // count huge, and byte 47 makes it 4, just one id more than the image holds.
    const struct {
        size_t at;
        uint8_t value;
    } bad[] = {{3, 2}, {7, 2}, {15, 2}, {35, 9}, {44, 0x40}, {47, 4}};
    for (const auto& b : bad) {
        std::vector<uint8_t> corrupt = image;
        corrupt[b.at] = b.value;
        EXPECT_EQ(LoadFrameDisplayState(keep, corrupt), 0u) << b.at;
    }
    // The total set before the loop is still there after all refusals, so no partly read state got
    // through.
    EXPECT_EQ(keep.display.total, 99);
    EXPECT_TRUE(keep.display.projectiles.empty());
}

TEST(FrameDisplay, TrainingModeShowsItsPanelAndKeepsItAcrossAStateLoad)
{
    battletest::SyntheticBattle b;
    b.world.status.battleMode = 3;
    // Side 1 differs from the display's default of -1 and from 0, so the check on it below shows
    // that the side was handed over.
    b.world.status.localSide = 1;
    // The settings are global, so they are put back to defaults here to keep the result
    // independent of tests run earlier.
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    DummyRecorderInit();
    CBtlTrainingMode& t = TrainingMode();
    ASSERT_EQ(t.Create(), 1);
    ASSERT_TRUE(t.frameDisplay);
    EXPECT_EQ(t.frameDisplay->display.side, 1);
    EXPECT_EQ(t.frameDisplay->display.advantage, CBtlTM_DispFrame::kNoAdvantage);

    t.UpdateDisplays(true, false);
    EXPECT_TRUE(t.panels.frame);
    EXPECT_EQ(t.frameDisplay->display.shown, 1);
    t.UpdateDisplays(true, true);  // the menu hides it
    EXPECT_FALSE(t.panels.frame);
    GetTrainingSetting()[TRAINING_SETTING::kFrameDisplay] = 0;
    // The menu is closed again, so only the setting can be what hides the panel now.
    t.UpdateDisplays(true, false);
    EXPECT_FALSE(t.panels.frame);
    EXPECT_EQ(t.frameDisplay->display.shown, 0);

    t.frameDisplay->display.total = 21;
    SaveTrainingFrameDisplay();
    // Changed after saving, so the 21 expected below can only come from the load.
    t.frameDisplay->display.total = 8;
    LoadTrainingFrameDisplay();
    EXPECT_EQ(t.frameDisplay->display.total, 21);
    t.Release();
    EXPECT_FALSE(t.frameDisplay);
}

TEST(FrameDisplay, ObservesTheRunningBattle)
{
    battletest::SyntheticBattle b;
    PLAYER_DATA& local = b.P(0);
    PLAYER_DATA& opponent = b.P(1);

    // Both fighters are untouched here and give the neutral view that the later checks differ
    // from.
    DISP_FRAME_VIEW v = ObserveDispFrame(0);
    EXPECT_TRUE(v.localFree);
    EXPECT_FALSE(v.localAttack || v.localHeld);
    EXPECT_EQ(v.opponentBusy, 0);
    EXPECT_TRUE(v.projectiles.empty());

    // The local fighter in its attack frame, the opponent in damage, a shot of the local side out
    // and an effect without an attack beside it.
    chara::ChangePattern(local, 1, 0);
    opponent.held = 1;
    PL_EFFECT* shot = battletest::SpawnEffect(b.world, local, b.data.get(), 1, true);
    ASSERT_NE(shot, nullptr);
    // This effect has no attack, so the single projectile expected below has to be the shot.
    ASSERT_NE(battletest::SpawnEffect(b.world, local, b.data.get(), 4, true), nullptr);
    v = ObserveDispFrame(0);
    EXPECT_FALSE(v.localFree);
    EXPECT_TRUE(v.localAttack);
    // The exact match also shows that the held word sets only the damage bit and leaves the other
    // one clear.
    EXPECT_EQ(v.opponentBusy, kDispBusyDamage);
    ASSERT_EQ(v.projectiles.size(), 1u);
    EXPECT_EQ(v.projectiles[0].id, shot->id);
    // Seen from the other side: its own fighter attacks nothing and the shot is not its own.
    const DISP_FRAME_VIEW other = ObserveDispFrame(1);
    EXPECT_FALSE(other.localAttack);
    EXPECT_TRUE(other.projectiles.empty());
    // Seen from side 1 the attacking fighter is the opponent: it is in no damage but cannot act.
    EXPECT_EQ(other.opponentBusy, kDispBusyCannotAct);

    // A whole-battle stop holds the local fighter.
    b.world.stopList.AddFullStop(10);
    EXPECT_FALSE(ObserveDispFrame(0).localHeld);  // a stop takes effect from the next frame
    // Clearing the mark by hand lets the stop take effect without running a frame.
    b.world.stopList.entries.back().isNew = 0;
    EXPECT_TRUE(ObserveDispFrame(0).localHeld);
}
