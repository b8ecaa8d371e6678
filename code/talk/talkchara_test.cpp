/*
 * Drives the talk pictures and characters frame by frame, one Update call standing for one frame,
 * and compares positions, alpha, priority and lifetime with fixed numbers. The position helpers
 * are checked on their own with tables of inputs and expected places, which hold only for the
 * layout the fixture supplies. The character test carries one object through face change,
 * entrance, hop and exit, so its steps depend on their order. Changing a fade length, a stage
 * place or a priority means changing the numbers here too.
 */
#include "code/talk/talkchara.h"

#include <gtest/gtest.h>

#include "code/talk/talkconfig.h"
#include "code/talk/talkpictures_fixture.h"

namespace {

// Pictures and characters over the fixture's pictures and layout.
using TalkPictures = TalkPictureFolder;

TEST_F(TalkPictures, BackgroundsAndEventPicturesFadeOnTheirLayers)
{
    CTalkBG background;
    ASSERT_TRUE(background.Load("bg", {2, 0, 0}));
    EXPECT_EQ(background.picture.alpha.current, 255) << "time code 2 is immediate";
    EXPECT_EQ(background.picture.priority, 256);
    EXPECT_EQ(background.picture.position.x, 640);
    EXPECT_FALSE(background.IsActive());

    // A cut fade-out stays opaque for its 30 frames, then frees the picture.
    ASSERT_TRUE(background.FadeOut({0, 1, 0}));
    // The count stops one frame short on purpose: 29 updates must leave the picture loaded and
    // opaque, and the 30th must free it, which pins the length exactly.
    for (int i = 0; i < 29; ++i) background.Update();
    EXPECT_TRUE(background.HasTexture());
    EXPECT_EQ(background.picture.alpha.current, 255);
    background.Update();
    EXPECT_FALSE(background.HasTexture());
    EXPECT_FALSE(background.FadeOut({0, 0, 0})) << "nothing to fade";

    struct Layer {
        int32_t layer, priority;
    };
    // Layer 7 stands for a number outside 0-3: the picture still loads, with priority 0.
    for (const Layer& l : {Layer{0, 780}, Layer{1, 590}, Layer{2, 500}, Layer{3, 460}, Layer{7, 0}}) {
        CTalkEventCG picture;
        ASSERT_TRUE(picture.Load("ev", {4, 0, l.layer}));
        EXPECT_EQ(picture.picture.priority, l.priority) << "layer " << l.layer;
        EXPECT_EQ(picture.picture.alpha.current, 0);
        for (int i = 0; i < 120; ++i) picture.Update();
        EXPECT_EQ(picture.picture.alpha.current, 255) << "time code 4 is 120 frames";
    }
    CTalkEventCG missing;
    EXPECT_FALSE(missing.Load("none", {0, 0, 0}));
    EXPECT_FALSE(missing.HasTexture());
    // The run mode is set by hand so that only the absent texture can make IsActive false.
    missing.picture.position.mode = TalkTweenRun::kEased;
    EXPECT_FALSE(missing.IsActive()) << "no texture, however it moves";
    // The character number is padded to four digits and the face to three, so 7 and 10 give 0007
    // and 010.
    EXPECT_EQ(CTalkCharaCGObject::MakeFacePath(7, 10), "BattleRes/talk/st_face/0007/st_face_0007_010");
}

TEST_F(TalkPictures, StagePlacesComeFromTheCharacterSection)
{
    EXPECT_EQ(GetTalkPosBaseY(), 736);
    struct Entry {
        int32_t side, code, startX, endX;
    };
    // Side 1 mirrors side 0 about the 1280 wide stage: code 1 runs from -400 to 320 on the left
    // and from 1280 + 400 = 1680 to 1280 - 320 = 960 on the right.
    const Entry entries[] = {
        {0, 1, -400, 320},  {1, 1, 1680, 960},  {0, 2, 1680, 960}, {0, 3, -480, 240},
        {0, 31, 240, 320},  {0, 40, -400, 640}, {1, 45, 1680, 720}, {0, 53, 500, 560},
    };
    for (const Entry& e : entries) {
        // x is both input and output, so it is set to 500 again for each row; code 53 is the row
        // that starts from this given x.
        int32_t x = 500, y = 0, endX = 0, endY = 0;
        ASSERT_TRUE(GetTalkEntryPath(e.side, e.code, x, y, endX, endY)) << e.code;
        EXPECT_EQ(x, e.startX) << "side " << e.side << " code " << e.code;
        EXPECT_EQ(endX, e.endX) << "side " << e.side << " code " << e.code;
        EXPECT_EQ(endY, 736);
    }
    int32_t x = 500, y = 0, endX = 0, endY = 0;
    EXPECT_FALSE(GetTalkEntryPath(0, 99, x, y, endX, endY)) << "not an entry code";
    EXPECT_FALSE(GetTalkExitTarget(0, 7, 500, 736, endX, endY)) << "not an exit kind";
    // Standing left is 320, so 360 is 40 to the right of it; the same 40 added to the outside
    // place -400 gives -360.
    EXPECT_TRUE(GetTalkExitTarget(0, 5, 360, 736, endX, endY));
    EXPECT_EQ(endX, -360) << "outside, keeping the offset from standing";

    // The focus swap: standing asked to standing goes front and pushes the other back.
    struct Swap {
        int32_t x, target;
        bool result;
        int32_t newX;
        bool otherMoves;
        int32_t otherX;
    };
    // On the left 240 is back, 320 standing and 360 front; on the right 1040, 960 and 920. The
    // last row starts at 500, which is none of these, so the call fails and x stays.
    const Swap swaps[] = {
        {320, 320, true, 360, true, 240}, {320, 240, true, 360, false, 0}, {320, 360, true, 240, false, 0},
        {240, 360, true, 240, false, 0},  {240, 320, true, 240, true, 360}, {360, 240, true, 360, false, 0},
        {960, 960, true, 920, true, 1040}, {500, 320, false, 500, false, 0},
    };
    for (const Swap& s : swaps) {
        int32_t value = s.x, other = 0;
        bool moves = false;
        EXPECT_EQ(ResolveTalkFocusSwap(value, s.target, moves, other), s.result) << s.x << " to " << s.target;
        EXPECT_EQ(value, s.newX) << s.x << " to " << s.target;
        EXPECT_EQ(moves, s.otherMoves) << s.x << " to " << s.target;
        // otherX is compared only when the other character moves; otherwise the row's 0 is just a
        // filler.
        if (s.otherMoves) {
            EXPECT_EQ(other, s.otherX) << s.x << " to " << s.target;
        }
    }
}

TEST_F(TalkPictures, WithoutAConfigurationTheStandingPlacesAreTheEdges)
{
    // Drops the configuration so that the getters return their fallbacks: the screen edges 0 and
    // 1280, and 720 instead of 736 for the base line.
    UnloadTalkMessageConfigs();
    EXPECT_EQ(GetTalkPosX_LeftStanding(), 0);
    EXPECT_EQ(GetTalkPosX_RightStanding(), 1280);
    EXPECT_EQ(GetTalkPosBaseY(), 720);
}

TEST_F(TalkPictures, CharactersChangeFacesEnterHopAndLeave)
{
    CTalkChara chara;
    // Face 0 shows at once and face 1 is stored with delay 0, so the change still waits for an
    // Update; afterwards the timer is back at -1, meaning none pending.
    ASSERT_TRUE(chara.ChangeFace(0, 0, 1, 0));
    EXPECT_EQ(chara.picture.priority, 550);
    EXPECT_EQ(chara.faceNumber, 0);
    chara.Update();
    EXPECT_EQ(chara.faceNumber, 1) << "a delay of 0 shows the face on the next update";
    EXPECT_EQ(chara.delayTimer, -1);

    // Code 1 from outside left to standing, slid in over 30 frames and faded from 0.
    ASSERT_TRUE(chara.MoveIn(1, CTalkCharaInParam{0, 1, 0, 0, 0, 1}));
    // MoveIn itself puts the character at the start of the path with alpha 0, before any Update
    // has run.
    EXPECT_EQ(chara.picture.position.x, -400);
    EXPECT_EQ(chara.picture.position.y, 736);
    EXPECT_EQ(chara.picture.alpha.current, 0);
    for (int i = 0; i < 30; ++i) chara.Update();
    EXPECT_EQ(chara.picture.position.x, 320);
    EXPECT_EQ(chara.picture.alpha.current, 255);
    EXPECT_EQ(chara.picture.flip, 0) << "flip rule 1: end x below 640";
    EXPECT_FALSE(chara.IsActive());

    ASSERT_TRUE(chara.StartEmotionMove(0, 1));
    EXPECT_TRUE(chara.IsActive());
    // The hop takes 24 frames: 12 up to the peak of -40 and 12 back to 0, where the motion ends
    // itself.
    for (int i = 0; i < 12; ++i) chara.Update();
    EXPECT_EQ(chara.emotion.offsetY, -40);
    for (int i = 0; i < 12; ++i) chara.Update();
    EXPECT_EQ(chara.emotion.offsetY, 0);
    EXPECT_EQ(chara.emotion.kind, TalkTurnKind::kNone);

    // Both refusals must leave the picture loaded, since the exit below still needs it.
    EXPECT_FALSE(chara.MoveIn(99, CTalkCharaInParam{})) << "an unknown entry code: the character stays";
    EXPECT_FALSE(chara.MoveOut(9, CTalkCharaOutParam{}));
    EXPECT_TRUE(chara.HasTexture());

    // An exit with the end-alpha flag stays opaque while it slides off, and is freed at its end.
    ASSERT_TRUE(chara.MoveOut(1, CTalkCharaOutParam{0, 0, 0, 0, 1, 0}));
    for (int i = 0; i < 29; ++i) chara.Update();
    EXPECT_EQ(chara.picture.alpha.current, 255);
    EXPECT_TRUE(chara.HasTexture());
    chara.Update();
    EXPECT_FALSE(chara.HasTexture());
    EXPECT_EQ(chara.charaId, -1);

    // A new character without a face number ends empty.
    CTalkChara other;
    EXPECT_FALSE(other.ChangeFace(0, -1, -1, -1));
    EXPECT_FALSE(other.HasTexture());
    EXPECT_FALSE(other.ChangeFace(0, 5, -1, -1)) << "no such face";
}

}  // namespace
