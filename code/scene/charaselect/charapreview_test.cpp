// The preview record: change flags, fades, pair placement, and the pair's loader thread hand-over.
#include "code/scene/charaselect/charapreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Gives a record the two things PlacePreviewPair needs before it draws: the ready state and a
// non-zero shown count. The fade-in count stays as it was, so a test of the fade sets it
// separately.
void Show(CHARA_PREVIEW& p, int32_t color)
{
    p.state = CHARA_PREVIEW::kReady;
    p.shownFrames = 1;
    p.color = color;
}

TEST(CharaPreview, ChangeFlagsAndTheirTakeOver)
{
    CHARA_PREVIEW p;
    // A fresh record holds character 0, which counts as a character. Only a start from -1 makes
    // the next call raise kSetFromNone as well.
    p.chara = -1;
    EXPECT_EQ(SetPreviewChara(p, 3, 2), CHARA_PREVIEW::kCharaChanged | CHARA_PREVIEW::kSetFromNone |
                                             CHARA_PREVIEW::kColourChanged);
    EXPECT_EQ(TakePreviewChanges(p), 0u) << "not ready: nothing taken";
    // The refused take left the flags pending: once the state is ready, the next take returns them
    // without another SetPreviewChara.
    p.state = CHARA_PREVIEW::kReady;
    p.fadeInFrames = 9;
    EXPECT_NE(TakePreviewChanges(p), 0u);
    EXPECT_EQ(p.flags, 0u);
    // A new character starts its fade again from 0; the colour-only change below must leave the
    // count alone.
    EXPECT_EQ(p.fadeInFrames, 0);
    // Only the colour: the fade goes on.
    p.fadeInFrames = 5;
    EXPECT_EQ(SetPreviewChara(p, 3, 4), CHARA_PREVIEW::kColourChanged);
    EXPECT_EQ(TakePreviewChanges(p), CHARA_PREVIEW::kColourChanged);
    EXPECT_EQ(p.fadeInFrames, 5);
}

TEST(CharaPreview, FadesOfTheSilhouetteAndTheColouredFighter)
{
    struct Case {
        int32_t color, fade;
        uint32_t alpha;
    };
    // The silhouette (-1) climbs to 128 over 16 frames, then jumps to full: 15 * 128 / 16 = 120,
    // but frame 16 gives 255. A coloured fighter climbs to 255 over 8 frames, rounded down: 7 *
    // 255 / 8 = 223.
    const Case cases[] = {{-1, 1, 8}, {-1, 15, 120}, {-1, 16, 255}, {-1, 12, 96}, {-1, 14, 112},
                          {0, 1, 31}, {0, 7, 223}, {0, 8, 255}};
    for (const Case& c : cases) {
        CHARA_PREVIEW p;
        Show(p, c.color);
        p.fadeInFrames = c.fade;
        PreviewPlacement out;
        ASSERT_TRUE(PlacePreviewPair(p, 0, 170, out));
        EXPECT_EQ(out.colour >> 24, c.alpha) << c.color << " at " << c.fade;
        if (c.color == -1) EXPECT_EQ(out.brightness, 0xC8C8C8u);
    }
    // The silhouette never passes 128 before frame 16.
    CHARA_PREVIEW p;
    Show(p, -1);
    // The last frame of the ramp has its highest value, so it stands for the earlier ones.
    p.fadeInFrames = 15;
    PreviewPlacement out;
    PlacePreviewPair(p, 0, 170, out);
    EXPECT_LE(out.colour >> 24, 128u);
    p.shownFrames = 0;
    EXPECT_FALSE(PlacePreviewPair(p, 0, 170, out)) << "not shown: nothing drawn";
    // A negative count means no fade is running, so the result is opaque whatever the maximum.
    EXPECT_EQ(PreviewFadeAlpha(-1, 16, 128), 255);
    // The maximum is capped at 255 first: 8 * 255 / 16 = 127, where an uncapped 300 would give
    // 150.
    EXPECT_EQ(PreviewFadeAlpha(8, 16, 300), 127);
}

TEST(CharaPreview, PairPlacementUsesTheDistance)
{
    // An odd distance shows where the spare pixel goes: the first half moves by 50 and the second
    // by 51, so together they still span 101. Side 1 swaps the directions.
    SetPreviewPairDistance(101);
    CHARA_PREVIEW p;
    Show(p, 0);
    p.pair = 1;
    PreviewPlacement out;
    ASSERT_TRUE(PlacePreviewPair(p, 0, 170, out));
    EXPECT_EQ(out.x[0], 170 + 50);
    EXPECT_EQ(out.x[1], 170 - 51);
    ASSERT_TRUE(PlacePreviewPair(p, 1, 1110, out));
    EXPECT_EQ(out.x[0], 1110 - 50);
    EXPECT_EQ(out.x[1], 1110 + 51);
    // The distance is not part of the record and outlasts this test, so it is put back to an even
    // value for whatever runs next.
    SetPreviewPairDistance(100);
}

// A point through world, view and projection, after the perspective divide.
std::array<float, 2> Project(const D3DXMATRIX& world, float x, float y)
{
    D3DXMATRIX view{}, projection{};
    PreviewViewProjection(view, projection);
    float v[4] = {x, y, 0.0f, 1.0f};
    // Points are row vectors, so the matrices apply from left to right: world, then view, then
    // projection.
    for (const D3DXMATRIX* m : std::array<const D3DXMATRIX*, 3>{&world, &view, &projection}) {
        // Each product needs its own output, because every column still reads all four old values
        // of v.
        float out[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) out[c] += v[r] * m->m[r][c];
        std::copy(out, out + 4, v);
    }
    return {v[0] / v[3], v[1] / v[3]};
}

TEST(CharaPreview, ScreenPixelsMapOntoTheUnitSquareThroughTheCamera)
{
    struct Case {
        int32_t x, y;
        bool mirrored;
        float localX, localY, screenX, screenY;  // screen in pixels of a 1280 x 720 screen
    };
    // Local y grows downwards, so -200 lifts 670 to 470. Mirroring turns only x round: 1110 - 100
    // = 1010.
    const Case cases[] = {{640, 360, false, 0, 0, 640, 360},   {170, 670, false, 0, 0, 170, 670},
                          {170, 670, false, 100, -200, 270, 470}, {1110, 670, true, 100, -200, 1010, 470},
                          {0, 0, false, 0, 0, 0, 0},           {1280, 720, false, 0, 0, 1280, 720}};
    for (const Case& c : cases) {
        D3DXMATRIX world{};
        PreviewWorldMatrix(c.x, c.y, c.mirrored, world);
        const std::array<float, 2> ndc = Project(world, c.localX, c.localY);
        EXPECT_NEAR((ndc[0] + 1.0f) * 640.0f, c.screenX, 0.01f) << c.x << "," << c.y;
        // Projected y points up while screen y points down, hence the subtraction; 360 is half the
        // screen height.
        EXPECT_NEAR((1.0f - ndc[1]) * 360.0f, c.screenY, 0.01f) << c.x << "," << c.y;
    }
}

// A page texture of 1024 x 2048 (the online lists' figures): a sprite keeps its pixel size there.
TEST(CharaPreview, PagePixelsMapOntoTheUnitSquareOfThePage)
{
    CDrawList pageList;
    const CharaSpriteSurface page{&pageList, 1024, 2048};
    struct Case {
        int32_t x, y;
        float localX, localY, pageX, pageY;
    };
    // One local unit stays one page pixel: 5 + 48 = 53 and 100 - 24 = 76. Scaling by the screen's
    // 1280 x 720 would miss these values.
    const Case cases[] = {{5, 100, 0, 0, 5, 100}, {5, 100, 48, -24, 53, 76}, {1024, 2048, 0, 0, 1024, 2048}};
    for (const Case& c : cases) {
        D3DXMATRIX world{};
        PreviewWorldMatrix(c.x, c.y, false, world, page);
        const std::array<float, 2> ndc = Project(world, c.localX, c.localY);
        EXPECT_NEAR((ndc[0] + 1.0f) * 512.0f, c.pageX, 0.01f) << c.x << "," << c.y;
        EXPECT_NEAR((1.0f - ndc[1]) * 1024.0f, c.pageY, 0.01f) << c.x << "," << c.y;
    }
}

TEST(CharaPreview, AHalfWithoutDataDrawsNothing)
{
    CHARA_PREVIEW p;
    Show(p, 0);
    // HasData looks only at this number, so it is true here while HasPatterns stays false.
    p.halves[0].chara = 0;  // a character, but its data did not load
    PreviewDrawRecord record;
    D3DXMATRIX world{};
    CJudraDrawRequest request;
    EXPECT_FALSE(BuildCharaSpriteRequest(p.halves[0].data, p.halves[0].player, record, 0, 0, 0, world, request));
    EXPECT_EQ(DrawPreviewPair(p, 0, 170), 0);
    EXPECT_EQ(SetPreviewPattern(p, 0, 3, true), 1) << "no pattern table: the pattern word alone";
}

TEST(CharaPreview, TheLoaderThreadHandsLoadsOverAndEndsWithThePair)
{
    TempDataFolder folder;
    // Entries 0 and 1 are single characters; entry 2 is a tag of both, so requesting 2 must fill
    // the two halves with 0 and 1.
    folder.Write("System/BtlCharaTbl.txt",
                 "Chara_Table <- { Status = [ { name_short = \"a\", name_long = \"A\", name_str = \"A\" },"
                 " { name_short = \"b\", name_long = \"B\", name_str = \"B\" },"
                 " { name_short = \"t\", name_long = \"T\", name_str = \"T\", tag = 1, tag_chara_no0 = 0, tag_chara_no1 = 1 } ],"
                 " SelectTable = [ [0, 1, 2] ], SelectDefault = [0, 1] };\n");
    ASSERT_TRUE(LoadBtlCharaTable());
    {
        // The inner scope ends the pair, and with it the loader thread, before the character table
        // is released below.
        CSelPreviewPair pair;
        pair.StartLoader();
        ASSERT_TRUE(pair.LoaderRunning());
        const auto waitTaken = [&](int side) {
            // Polls for at least two seconds before giving up. A successful take uses the load up,
            // so each request needs its own wait.
            for (int i = 0; i < 2000; ++i) {
                if (pair.TakeLoaded(side)) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        };
        pair.Request(0, 2);
        ASSERT_TRUE(waitTaken(0));
        EXPECT_EQ(pair.Record(0).preview.pair, 1) << "a pair shows both members";
        EXPECT_EQ(pair.Record(0).preview.halves[0].chara, 0);
        EXPECT_EQ(pair.Record(0).preview.halves[1].chara, 1);
        EXPECT_EQ(pair.Record(0).loadCount, 1);
        // The same character in another colour loads nothing; it only takes the colour.
        pair.Request(0, 2, 3);
        // A load that must not happen cannot be waited for, so the thread gets a little time in
        // which a wrong one would show.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(pair.TakeLoaded(0));
        EXPECT_EQ(pair.Record(0).colour, 3);
        EXPECT_EQ(pair.Record(0).preview.halves[0].chara, 0) << "the loaded halves stay";
        // Another character loads again.
        pair.Request(0, 1);
        ASSERT_TRUE(waitTaken(0));
        // The pair mark left by the tag character must be cleared by a single one, or a second
        // half would still be placed.
        EXPECT_EQ(pair.Record(0).preview.pair, 0);
        EXPECT_EQ(pair.Record(0).preview.halves[0].chara, 1);
        EXPECT_GT(pair.Heartbeat(), 0);
    }  // the pair's end stops and joins its loader
    GetBtlCharaTable().Release();
}

}  // namespace
