/*
 * Drives the talk window and its neighbouring parts step by step and compares frame names, states,
 * sizes and screen positions with fixed expectations. The animation tests share one pattern:
 * attach an animation object, issue a command, read the tag list it built, then call the update
 * methods until the state changes. The text tests first load a grid font and, for the name plate,
 * a configuration, because the measured sizes depend on both. Fonts and configuration are shared
 * between tests, so a test that loads them also releases them at its end.
 */
#include "code/talk/talkwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talknotice.h"
#include "code/talk/talkparts.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "tools/fntwriter.h"

namespace {

// The frame names of an animation's list, with "|" for its end tag and "" for an unnamed frame.
std::vector<std::string> FramesOf(const CPaniData_Anime& anime)
{
    // Tags that are neither frame nor end are left out, so this list can be shorter than the
    // animation's own tag list.
    std::vector<std::string> names;
    for (const auto& tag : anime.tags) {
        if (tag->type == CPaniData_AniFrameTag::kFrame) names.emplace_back(tag->GetPatternName());
        else if (tag->type == CPaniData_AniFrameTag::kEnd) names.emplace_back("|");
    }
    return names;
}

// An empty list gives 0, so a missing tail fails the comparison instead of reading outside the
// list.
float FirstDuration(const CPaniData_Anime& anime) { return anime.tags.empty() ? 0.0f : anime.tags[0]->GetDuration(); }

// Steps the window (which advances its own animation) until that animation reaches its end tag.
void RunToEnd(CTalkMessageWindow& window, const CPaniData_Anime& watched, int limit = 600)
{
    // The limit keeps an animation that never stops from hanging the test; the expectations after
    // the call then fail.
    for (int i = 0; i < limit && watched.stopped == 0; ++i) window.Update();
}

// The window is given pointers to the animations. It is declared after them, so it is destroyed
// first and they outlive it.
class TalkWindow : public ::testing::Test {
protected:
    CPaniData_Anime windowAnime, sub, side;
    CTalkMessageWindow window;
};

TEST_F(TalkWindow, ATypeChangeOpensTheNewShapeThenItsTailAfterAPause)
{
    window.Attach(&windowAnime, &sub, &side, CTalkMessageWindow::kStoryMode);
    // The tail's frame names count from one where type and side count from zero: type 1 on side 1
    // gives win2 and 2p, and type 2 on side 0 below gives win3 and 1p.
    window.SetWindow(1, 1, true);
    EXPECT_EQ(window.GetState(), CTalkMessageWindow::Settled);
    EXPECT_EQ(FramesOf(side), (std::vector<std::string>{"win2_sippo2p_000", "win2_sippo2p_001", "win2_sippo2p_002", "|"}));

    window.SetWindow(2, 0, false);
    EXPECT_EQ(window.GetState(), CTalkMessageWindow::Opening);
    EXPECT_EQ(FramesOf(windowAnime), (std::vector<std::string>{"mes_win3_000", "mes_win3_001", "mes_win3_002",
                                                               "mes_win3_003", "mes_win3_004", "mes_win3_005", "|"}));
    // The unnamed first frame is the pause: it shows no picture for its 0.5 duration, which holds
    // the tail back while the new shape opens.
    EXPECT_EQ(FramesOf(side), (std::vector<std::string>{"", "win3_sippo1p_000", "win3_sippo1p_001", "win3_sippo1p_002", "|"}));
    EXPECT_FLOAT_EQ(FirstDuration(side), 0.5f);
    EXPECT_EQ(side.priority, 769);

    // The same type and side again rebuild the tail, without the pause.
    window.SetWindow(2, 0, false);
    EXPECT_EQ(FramesOf(side), (std::vector<std::string>{"win3_sippo1p_000", "win3_sippo1p_001", "win3_sippo1p_002", "|"}));

    // The opening ends in the settled loop.
    RunToEnd(window, windowAnime);
    // RunToEnd returns as soon as the opening has stopped; this further step lets the window act
    // on that. The settled list has no end tag, unlike the opening's.
    window.Update();
    EXPECT_EQ(window.GetState(), CTalkMessageWindow::Settled);
    EXPECT_EQ(FramesOf(windowAnime), (std::vector<std::string>{"tk_win100", "tk_win101", "tk_win102", "tk_win103"}));
}

TEST_F(TalkWindow, EndingWindowsHaveNoTail)
{
    window.Attach(&windowAnime, &sub, &side, CTalkMessageWindow::kEndingMode);
    // Side 1 is asked for, but this mode has no tails: the side reads back as -1 and the side
    // animation stays without tags.
    window.SetWindow(0, 1, false);
    EXPECT_EQ(FramesOf(windowAnime).front(), "ed_win000");
    EXPECT_TRUE(side.tags.empty());
    EXPECT_EQ(window.GetSide(), -1);
}

TEST_F(TalkWindow, HidingDuringTheOpeningResumesItAndTheCloseRunsInTwoPhases)
{
    // This call has to come before Attach, as it checks that an unbound window keeps its initial
    // type.
    window.SetWindow(0, 0, false);
    EXPECT_EQ(window.GetType(), CTalkMessageWindow::kNone) << "unbound: nothing happens";
    window.Attach(&windowAnime, &sub, &side, CTalkMessageWindow::kStoryMode);
    window.Open();
    EXPECT_EQ(window.GetState(), CTalkMessageWindow::Opening);
    window.Hide(true);
    EXPECT_EQ(window.GetState(), CTalkMessageWindow::Hidden);
    EXPECT_EQ(windowAnime.GetView(), 0);
    window.Hide(false);
    EXPECT_EQ(window.GetState(), CTalkMessageWindow::Opening);
    EXPECT_EQ(windowAnime.GetView(), 1);

    // No update has run since Open, so this also covers a close that interrupts an opening.
    window.Close();
    EXPECT_EQ(FramesOf(sub), (std::vector<std::string>{"tk_win300", "tk_win301", "|"}));
    // The test steps the sub animation itself during the first phase. In the second phase
    // window.Update alone has to carry the main animation to its end. Both loops are bounded, so a
    // phase that sticks fails the state check after it.
    for (int i = 0; i < 100 && window.GetState() == CTalkMessageWindow::Closing; ++i) {
        sub.Update();
        window.Update();
    }
    EXPECT_EQ(window.GetState(), CTalkMessageWindow::ClosingRest);
    EXPECT_EQ(FramesOf(windowAnime).front(), "tk_win301");
    for (int i = 0; i < 100 && window.GetState() == CTalkMessageWindow::ClosingRest; ++i) window.Update();
    EXPECT_EQ(window.GetState(), CTalkMessageWindow::Settled);
    EXPECT_FALSE(window.IsBusy());
}

TEST(TalkParts, KeyWaitMarkLoopsAndStaysInvisibleWhileSuppressed)
{
    CPaniData_Anime anime;
    CTalkMessageKeyWaitMark mark;
    mark.Attach(&anime, 771);
    // Suppressing comes before Show on purpose: the frames and the priority must still be set up,
    // with only the view flag held at 0.
    mark.SetSuppressed(true);
    mark.Show();
    EXPECT_EQ(FramesOf(anime), (std::vector<std::string>{"icon000", "icon001", "icon002", "icon003", "|"}));
    EXPECT_EQ(anime.priority, 771);
    EXPECT_EQ(anime.GetView(), 0);
    mark.SetSuppressed(false);
    EXPECT_EQ(anime.GetView(), 1) << "visible again without rebuilding";
    // Six tags against the five entries above: one tag is neither a frame nor an end, so FramesOf
    // passes over it.
    EXPECT_EQ(anime.tags.size(), 6u);

    CTalkMessageKeyWaitMarkAuto autoMark;
    // The same animation is reused while it still holds the first mark's tags, so an empty list
    // afterwards proves that Hide removed them.
    autoMark.Attach(&anime, 771);
    autoMark.Hide();
    EXPECT_TRUE(anime.tags.empty()) << "the auto mark's hide leaves no frames, not even an end";
}

TEST(TalkParts, CinemaScopeOpensSettlesOnItsHeldFrameAndIsInertInEndingWindows)
{
    CPaniData_Anime anime;
    CTalkCinemaScape scope;
    scope.Attach(&anime, 1);
    scope.Show();
    EXPECT_EQ(scope.GetState(), CTalkCinemaScape::Opening);
    // The scope does not step its animation here: the test advances it, and UpdateFade then
    // notices the end and changes the state. The order lets an ending be seen in the same pass.
    for (int i = 0; i < 200 && scope.GetState() == CTalkCinemaScape::Opening; ++i) {
        anime.Update();
        scope.UpdateFade();
    }
    EXPECT_EQ(scope.GetState(), CTalkCinemaScape::Settled);
    EXPECT_EQ(FramesOf(anime), (std::vector<std::string>{"mes_cinesco100", "|"}));
    scope.FadeOut(true);
    EXPECT_EQ(scope.GetState(), CTalkCinemaScape::FadingOut) << "a skipped fade still sets the state";
    // A skipped fade needs just one update to settle, where a running fade takes many.
    scope.UpdateFade();
    EXPECT_EQ(scope.GetState(), CTalkCinemaScape::Settled);

    // Attached with mode 2, the scope must ignore each of these commands and stay Idle, even
    // though the animation it gets still holds frames from the first scope.
    CTalkCinemaScape ending;
    ending.Attach(&anime, 2);
    ending.Show();
    ending.Hide();
    ending.Close();
    ending.Hold();
    ending.FadeIn(false);
    EXPECT_EQ(ending.GetState(), CTalkCinemaScape::Idle);
}

TEST(TalkParts, TitleFadesInThirtyTwoStepsAndWritesItsAlpha)
{
    CPaniData_Anime anime;
    CTalkTitle title;
    title.Attach(&anime, 480);
    title.Show();
    EXPECT_EQ(FramesOf(anime).size(), 8u);
    title.Hide();
    EXPECT_EQ(FramesOf(anime).front(), "title_st006");
    title.FadeOut(false);
    int steps = 0;
    // The cap of 100 lies well above the expected 32, so a fade that never ends shows up as a
    // wrong count instead of a hang.
    while (title.Fade().mode != CTalkAlphaFade::kNone && steps < 100) {
        title.UpdateFade();
        ++steps;
    }
    EXPECT_EQ(steps, 32);
    // The top byte of the colour is the alpha and ends at 0; the lower 24 bits must stay white, so
    // the fade may not touch them.
    EXPECT_EQ(anime.colour >> 24, 0u);
    EXPECT_EQ(anime.colour & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(TalkTextBox, BoxesAnchorByAlignmentAndMirrorOnTheRightSide)
{
    // Each y is 50 + 20 = 70. Code 1 adds half the width, 200 + 50 = 250; code 102 takes off the
    // whole width, 200 - 100 = 100. On side 1 the point is counted from the right edge of a
    // 1280-pixel screen, 1280 - 200 = 1080: code 112 puts the left edge there, 113 the centre
    // (1030) and 111 the right edge (980).
    struct Case {
        int32_t side, code, x, y;
    };
    // A box 100 wide and 20 high asked for at (200, 50).
    const Case cases[] = {
        {0, 1, 250, 70},   {0, 3, 200, 70},   {0, 102, 100, 70}, {0, 103, 150, 70}, {0, 111, 200, 70},
        {1, 111, 980, 70}, {0, 112, 100, 70}, {1, 112, 1080, 70}, {1, 113, 1030, 70}, {0, 55, 0, 0},
    };
    for (const Case& c : cases) {
        // x and y carry the point in and the corner out, so they start afresh for each case.
        int32_t x = 200, y = 50;
        AnchorTalkRect(c.side, c.code, x, y, 100, 20);
        EXPECT_EQ(x, c.x) << "side " << c.side << " code " << c.code;
        EXPECT_EQ(y, c.y) << "side " << c.side << " code " << c.code;
    }
}

// The name plate's texture holds the NAME fonts (12 pixels more under a first bitmap font of
// language kind 3); the plate's parameters stand it on the name line by their anchor, and the
// back-log moves it to its left edge and its row.
TEST(TalkNamePlate, PlatesStandOnTheNameLineByTheirAnchor)
{
    TempDataFolder folder;
    RecordingGraphics graphics;
    // Drops any configuration left by an earlier test, so that the values below come from this
    // file alone.
    UnloadTalkMessageConfigs();
    folder.Write("BattleRes/talk/script/TalkMessageConfig.ini",
                 "[NAME]\r\nNORMAL_FONT_H = 20\r\nSUB_FONT_H = 8\r\nEMPHASIS_FONT_H = 6\r\n"
                 "TALK_CHARA_NAME_LR_SPACE_W = 40\r\nTALK_CHARA_NAME_DEF_POS_Y_BASE = 600\r\n");
    ASSERT_TRUE(LoadTalkMessageConfig("BattleRes/talk/script/TalkMessageConfig.ini"));
    const auto font = WriteFnt(MakeGridFntDesc(20, {}, "page.png"));
    folder.Write("grid.fnt", std::string(font.begin(), font.end()));
    // Read after the load, because the name line depends on the configuration.
    const int32_t nameLine = GetTalkNamePlateY();

    for (const int kind : {0, 3}) {
        LoadBMFontSlot("grid.fnt", kind, 0, 0);
        // A new plate for each kind: Setup makes the texture once, so a shared plate would keep
        // the first kind's height.
        CTalkCharaName plate;
        plate.Setup();
        ASSERT_TRUE(plate.HasTexture());
        // 28 is the main height 20 plus the ruby height 8; the emphasis height 6 adds nothing.
        // Kind 3 adds 12 and gives 40.
        EXPECT_EQ(GetTextureHeight(plate.texture().mainTexture()), kind == 3 ? 40 : 28) << "kind " << kind;
        EXPECT_EQ(plate.GetFontModes().first, 2);
        EXPECT_EQ(plate.GetFontModes().style, 2);

        struct Case {
            int32_t anchor;
            int32_t x;  // with w the plate's rendered width
            // A factor of -2 means the full width and is handled apart, because twice a truncated
            // half loses a pixel on odd widths. With a width of 101 the right anchor gives 1240 -
            // 101 = 1139, and the centre gives 640 - 50 = 590.
            int32_t widthFactor;
        };
        // x = 40; 1240 - w; 640 - w / 2 (the factor says which).
        for (const Case& c : {Case{0, 40, 0}, Case{1, 1240, -2}, Case{2, 640, -1}}) {
            plate.Print("Speaker", CTalkNamePlateParam{c.anchor, 1});
            const int32_t width = plate.GetWidestLine();
            // With a width of 0 the position checks would hold without any text having been
            // measured.
            ASSERT_GT(width, 0);
            EXPECT_EQ(plate.GetX(), c.x + (c.widthFactor == -2 ? -width : c.widthFactor * (width / 2)))
                << "anchor " << c.anchor;
            // The foot of the name's 28-pixel text stands on the name line, whatever the texture.
            EXPECT_EQ(plate.GetY(), nameLine - 28) << "anchor " << c.anchor;
        }
        plate.SetLeftX();
        plate.SetY(300);
        EXPECT_EQ(plate.GetX(), 144);
        EXPECT_EQ(plate.GetY(), 300);
        plate.SetY(310);
        EXPECT_EQ(plate.GetX(), 144) << "SetY keeps x";
        ReleaseBMFontSlot(0);
    }
    UnloadTalkMessageConfigs();
}

// The easy message keeps the style the script gives with its fonts and reveals by its own size.
TEST(TalkEasyMessage, SetupKeepsTheStyleAndSizesTheTextureByColumnsAndRows)
{
    RecordingGraphics graphics;
    CTalkEasyMessage message;
    // The arguments are three font sizes, the style, the row height, the columns and the rows. The
    // texture is 24 * 20 = 480 wide and 30 * 2 = 60 high: the first size sets the width, the row
    // height the height.
    message.Setup(24, 10, 8, 3, 30, 20, 2);
    ASSERT_TRUE(message.HasTexture());
    EXPECT_EQ(GetTextureWidth(message.texture().mainTexture()), 24 * 20);
    EXPECT_EQ(GetTextureHeight(message.texture().mainTexture()), 30 * 2);
    EXPECT_EQ(message.GetFontModes().fontIndex, 0);
    EXPECT_EQ(message.GetFontModes().first, 0);
    EXPECT_EQ(message.GetFontModes().style, 3);
    EXPECT_EQ(message.texture().GetCellWidth(), 24);
    message.Setup(12, 4, 4, 1, 14, 5, 1);
    EXPECT_EQ(message.GetFontModes().style, 3) << "a made texture is kept until a reset";
}

// The notice box is as wide as its text in the system bitmap font, and 40 pixels more.
TEST(TalkNotice, TheBoxFitsItsTextInTheSystemBitmapFont)
{
    TempDataFolder folder;
    RecordingGraphics graphics;
    const auto font = WriteFnt(MakeGridFntDesc(20, {}, "page.png"));
    folder.Write("grid.fnt", std::string(font.begin(), font.end()));
    LoadBMFontSlot("grid.fnt", 0, 0, 0);
    // The font has to be loaded and current before Show, since the box takes its width from the
    // text measured in it.
    SetBMFontCurrentSlot(0);
    CTalkNotice notice;
    notice.Show("Got 3 coins");
    const int32_t textWidth = int32_t(GetBMFont(0)->GetTextWidth("Got 3 coins"));
    ASSERT_GT(textWidth, 0);
    EXPECT_EQ(notice.width, textWidth + 40);
    // A text 100 pixels wide would give a box of 140 that starts at x = -140, its right edge on
    // the screen's left edge.
    EXPECT_EQ(notice.x, -notice.width) << "it starts just left of the screen";
    ReleaseBMFontSlot(0);
}

}  // namespace
