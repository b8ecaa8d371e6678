/*
 * Checks the extra gauge from creation to its saved state, with sprites captured in place of
 * drawing. Each test writes the player's PP words, calls Update and inspects the fields or the
 * sprite list. The sprite order matters: the 13 pips come first, then a marker if there is one,
 * and the frame's lines come last, so the tests pick sprites by index. Some tests set fields
 * directly to reach a frame without stepping to it.
 */
#include "code/btlfunc/gauge/pcgauge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/gauge/cockpit.h"

namespace {

// The gauge pointer is borrowed: the player record owns the object, so the pointer is dead once
// another type is set for that player.
struct ExtraGauge : ::testing::Test {
    battletest::SyntheticBattle b;
    std::vector<HUD_SPRITE> sprites;
    CBtlPCGauge_Quorrin* gauge = nullptr;

    void SetUp() override
    {
        // The sink captures this fixture and is global, so TearDown clears it before the sprite
        // vector is destroyed.
        HudDrawSink().sprite = [this](const HUD_SPRITE& s, D3DTEX_ST*) { sprites.push_back(s); };
        gauge = static_cast<CBtlPCGauge_Quorrin*>(SetPlayerExtraGauge(b.P(0), CBtlPCGauge_Base::kTypeQuorrin));
    }
    void TearDown() override { HudDrawSink() = {}; }
    std::vector<HUD_SPRITE> Drawn()
    {
        // Starts from an empty list, so indices refer to a single draw.
        sprites.clear();
        gauge->Draw();
        return sprites;
    }
    // The track's top-left: x 430 on side 0, y 96 less the cockpit's slide, then 19 down.
    int32_t TrackY() { return 96 - BattleHud(b.world).cockpit.GetSlideOffset() + 19; }
};

TEST_F(ExtraGauge, IsMadeForTheCharacterAndRemovedByAnotherType)
{
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(b.P(0).extraGauge.get(), gauge);
    EXPECT_EQ(gauge->side, 0);
    EXPECT_EQ(gauge->layer, BattleHud(b.world).cockpit.layerBase + 1);
    EXPECT_EQ(gauge->offsetX, 0);
    // A type with no gauge of its own returns null and still removes the existing one, so the
    // gauge must not be used after this line.
    EXPECT_EQ(SetPlayerExtraGauge(b.P(0), 1), nullptr);
    EXPECT_EQ(b.P(0).extraGauge, nullptr) << "type 1 removes the gauge";
}

TEST_F(ExtraGauge, SpentAndHighlightedPips)
{
    // By default word 0 is the spent count and word 1 the highlighted one, so 3 are spent and 2
    // highlighted.
    b.P(0).pp = {3, 2, 0, 0};
    gauge->Update();
    ASSERT_EQ(gauge->frameCounter, 1);
    std::vector<HUD_SPRITE> drawn = Drawn();
    ASSERT_GE(drawn.size(), 13u);
    for (int i = 0; i < 13; ++i) {
        const HUD_SPRITE& pip = drawn[size_t(i)];
        // 13 - 3 puts the spent pips at 10 to 12 with source column 0, and the two before them, 8
        // and 9, use column 16.
        const int32_t expect = i >= 10 ? 0 : (i >= 8 ? 16 : 8);
        EXPECT_EQ(pip.srcX, expect) << "pip " << i;
        EXPECT_EQ(pip.srcY, 240);
        EXPECT_EQ(pip.x, 430 + 10 * i);
        EXPECT_EQ(pip.additive, i == 8 || i == 9 ? 0x787878u : 0u) << "frame 1: (1 / 2) is even; pip " << i;
    }
    // Sets the counter directly, because Update would advance it. 0 / 2 is even and lights the
    // blink, while 2 / 2 is odd and leaves it dark.
    gauge->frameCounter = 0;
    drawn = Drawn();
    EXPECT_EQ(drawn[8].additive, 0x787878u) << "highlighted pips blink on even half-frames";
    EXPECT_EQ(drawn[7].additive, 0u);
    gauge->frameCounter = 2;
    drawn = Drawn();
    EXPECT_EQ(drawn[8].additive, 0u);
}

TEST_F(ExtraGauge, TheMarkerShowsOnlyInItsPatternBelowTheScale)
{
    // The pattern lives on the stack, so the player's pointer to it is cleared at the end of the
    // test.
    CJudraPattern pattern;
    std::strcpy(pattern.name, "Mv_Skill_0202C");
    b.P(0).currentPattern = &pattern;
    // Word 2 is the value. 30 is below the scale of 59, and 30 * 128 / 59 = 65 is its place along
    // the track.
    b.P(0).pp = {0, 0, 30, 0};
    gauge->Update();
    EXPECT_EQ(gauge->markerFlag, 1);
    std::vector<HUD_SPRITE> drawn = Drawn();
    ASSERT_GT(drawn.size(), 13u);
    // Index 13 is the first sprite after the pips, so the marker must be queued before the zone
    // and the frame.
    EXPECT_EQ(drawn[13].x, 430 + 65 - 2);
    EXPECT_EQ(drawn[13].y, TrackY());
    EXPECT_EQ(drawn[13].diffuse, 0xFFE1E100u);
    // The comparison is strict: a value equal to the scale already hides the marker.
    b.P(0).pp[2] = 59;
    gauge->Update();
    EXPECT_EQ(gauge->markerFlag, 0) << "at the scale no marker";
    b.P(0).currentPattern = nullptr;
}

TEST_F(ExtraGauge, AnEventOfCode100BlinksRedAndFadesItsMarker)
{
    // Code 100 starts state 11, and the value 12 lands at 12 * 128 / 59 = 26 on the track.
    b.P(0).pp = {0, 0, 12, 100};
    gauge->Update();
    EXPECT_EQ(gauge->eventState, 11);
    EXPECT_EQ(gauge->eventValue, 12);
    // The last sprite queued is the frame's bottom line, which takes the same red or plain colour
    // as the other lines.
    const auto frameColour = [&] { return Drawn().back().diffuse; };
    // State 11 has no flash, so the fading marker follows the pips directly at index 13. Its alpha
    // is the top byte of the colour.
    const auto markerAlpha = [&] {
        const std::vector<HUD_SPRITE> d = Drawn();
        EXPECT_EQ(d[13].x, 430 + 26 - 2);
        return d[13].diffuse >> 24;
    };
    std::vector<uint32_t> colours;
    // Draws before updating, so the first colour belongs to event frame 1. After 31 rounds the
    // event frame is 32.
    for (int frame = 1; frame <= 31; ++frame) {
        colours.push_back(frameColour());
        gauge->Update();
    }
    // colours[i] is the frame drawn at event frame i + 1: red while (frames / 3) is even.
    EXPECT_EQ(colours[0], 0xE1E10000u) << "frames 1-2: red";
    EXPECT_EQ(colours[1], 0xE1E10000u);
    EXPECT_EQ(colours[2], 0xFFE1E1E1u) << "frame 3: 3 / 3 is odd";
    EXPECT_EQ(colours[5], 0xE1E10000u) << "frame 6";
    EXPECT_EQ(colours[29], 0xE1E10000u) << "frame 30, the last red one";
    EXPECT_EQ(colours[30], 0xFFE1E1E1u) << "frame 31: past the 30 red frames";
    EXPECT_EQ(gauge->eventFrames, 32);
    while (gauge->eventFrames < 45) gauge->Update();
    // Frame 45 is the last opaque one; by frame 60 the alpha (60 - 60) * 255 / 15 has reached 0.
    EXPECT_EQ(markerAlpha(), 255u);
    while (gauge->eventFrames < 60) gauge->Update();
    EXPECT_EQ(markerAlpha(), 0u);
    // The value back at 0 ends the event.
    b.P(0).pp = {0, 0, 0, 0};
    // A value of 0 ends the event on the next update, whatever frame it had reached.
    gauge->Update();
    EXPECT_EQ(gauge->eventState, 0);
}

TEST_F(ExtraGauge, TheStateBlockKeepsItsLayoutAndRefusesBadIndices)
{
    // Gives the fields distinct values where it can, so that swapped words would show at the
    // offsets checked below.
    gauge->frameCounter = 5, gauge->value = 12, gauge->eventState = 11, gauge->eventFrames = 3;
    gauge->eventValue = 12, gauge->markerFlag = 1, gauge->eventCode = 100, gauge->spentPips = 3;
    gauge->highlightedPips = 2, gauge->offsetY = -4;
    std::array<uint8_t, CBtlPCGauge_Quorrin::kStateSize> block{};
    ASSERT_EQ(gauge->SaveState(block), 76u);
    // Rebuilds a word with its high byte first, the order used for all but the marker flag.
    const auto word = [&](size_t at) {
        return int32_t(uint32_t(block[at]) << 24 | uint32_t(block[at + 1]) << 16 | uint32_t(block[at + 2]) << 8 |
                       block[at + 3]);
    };
    EXPECT_EQ(word(0), 13);
    EXPECT_EQ(word(8), 1);
    EXPECT_EQ(word(12), 59);
    // The event code appears at 36 and again at 44, on either side of the four-byte marker flag at
    // 40.
    EXPECT_EQ(word(36), 100);
    int32_t marker = 0;
    std::memcpy(&marker, &block[40], 4);
    EXPECT_EQ(marker, 1) << "the marker flag in memory order";
    EXPECT_EQ(word(44), 100);
    EXPECT_EQ(word(56), 2);
    EXPECT_EQ(word(72), -4);

    // The reader keeps the event code at 44.
    block[36 + 3] = 10;
    CBtlPCGauge_Quorrin back;
    // The first copy of the event code now says 10 and the second still 100, so reading back 100
    // shows that the later one wins.
    ASSERT_EQ(back.LoadState(block), 76u);
    EXPECT_EQ(back.eventCode, 100);
    EXPECT_EQ(back.highlightedPips, 2);

    // An index outside the four PP words, a cut block or another type: refused, nothing changed.
    std::array<uint8_t, 76> bad = block;
    // Byte 7 is the low byte of spentIndex, and 4 is the first index past the four PP words.
    bad[7] = 4;
    EXPECT_EQ(back.LoadState(bad), 0u);
    bad = block;
    // Byte 59 is the low byte of the type, so the block claims type 3.
    bad[59] = 3;
    EXPECT_EQ(back.LoadState(bad), 0u);
    EXPECT_EQ(back.LoadState(std::span<const uint8_t>(block).first(75)), 0u);
    // The 5 loaded from the good block survives all three refusals, so a failed load does not
    // leave half of its fields behind.
    EXPECT_EQ(back.frameCounter, 5);
}

}  // namespace
