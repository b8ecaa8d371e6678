#include "code/scene_sub/matchoverlays.h"
#include "code/scene_sub/netwidgets/netformat.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "code/scene_sub/onlinemenutexts.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "code/scene_sub/screenwidget_testfixture.h"
#include "network/match/matchsession.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "network/transport/rttprobe.h"
#include "tools/fntbuilder.h"

namespace {

// A rank-match network battle with the given series wins; everything back afterwards.
class MatchOverlayTest : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        ResetOnlineMenuTexts();
        MatchSession& s = GetMatchSession();
        s.onlineMode = 1;
        s.stream.SetNetworkBattle();
    }
    void TearDown() override
    {
        MatchSession& s = GetMatchSession();
        s.onlineMode = 0;
        s.stream.ClearNetworkBattle();
        s.seriesWins[0] = s.seriesWins[1] = 0;
        s.quitRequested = s.opponentQuit = s.windowHiding = 0;
        s.windowSlide = 0;
        ReleaseBattleMatchWindow();
        ResetOnlineMenuTexts();
        ScreenWidgetTest::TearDown();
    }
    void WriteTexts(const std::string& quitPrompt)
    {
        std::string keys, names;
        for (int i = 0; i < 91; ++i) keys += (i == kQuitPromptKeyRow ? quitPrompt : "k" + std::to_string(i)) + "\r\n";
        for (int i = 0; i < 50; ++i) names += (i == kOpponentLeftPlayerMatchRow ? "GONE" : "p" + std::to_string(i)) + "\r\n";
        folder.Write("grpdat/Network/csv/key.csv", keys);
        folder.Write("grpdat/Network/csv/player_match.csv", names);
    }
    // The frame pieces of the prompt: quads cut from the system sheet the prompt uses.
    std::vector<BMGlyphQuad> FramePieces() const
    {
        std::vector<BMGlyphQuad> out;
        for (const BMGlyphQuad& q : sink.quads) {
            if (q.texture == GetSystemSheet(kSheetWindowB)) out.push_back(q);
        }
        return out;
    }
};

TEST_F(MatchOverlayTest, QuitPromptShowsOnceASideHasTwoWinsUntilTheQuitIsAsked)
{
    WriteTexts("QUIT");
    struct Case {
        int wins0, wins1;
        uint8_t quitRequested;
        bool shown;
    };
    for (const Case& c : {Case{1, 1, 0, false}, Case{2, 0, 0, true}, Case{0, 2, 0, true}, Case{3, 1, 1, false}}) {
        MatchSession& s = GetMatchSession();
        s.seriesWins[0] = c.wins0;
        s.seriesWins[1] = c.wins1;
        s.quitRequested = c.quitRequested;
        sink.quads.clear();
        DrawSeriesQuitPrompt();
        const std::vector<BMGlyphQuad> pieces = FramePieces();
        ASSERT_EQ(pieces.size(), c.shown ? 3u : 0u) << c.wins0 << "-" << c.wins1;
        if (!c.shown) continue;
        const int w = MeasureKeyGuideText(100, "QUIT", 100, 3);
        ASSERT_GT(w, 0);
        const int x = 640 - w / 2;
        EXPECT_EQ(pieces[0].x, x - 32);
        EXPECT_EQ(pieces[0].y, 684);
        EXPECT_EQ(pieces[0].srcX, 128);
        EXPECT_EQ(pieces[0].srcY, 224);
        EXPECT_EQ(pieces[1].x, x);
        EXPECT_EQ(pieces[1].width, w) << "the middle piece stretches to the text";
        EXPECT_EQ(pieces[1].srcX, 160);
        EXPECT_EQ(pieces[2].x, x + w);
        EXPECT_EQ(pieces[2].srcX, 192);
        EXPECT_EQ(pieces[2].layer, 800);
        EXPECT_GT(sink.quads.size(), 3u) << "the text is drawn too";
    }
}

TEST_F(MatchOverlayTest, WideQuitPromptStartsAtFortyAndAMissingTextDrawsAnEmptyFrame)
{
    WriteTexts(std::string(130, 'W'));
    GetMatchSession().seriesWins[0] = 2;
    DrawSeriesQuitPrompt();
    std::vector<BMGlyphQuad> pieces = FramePieces();
    ASSERT_EQ(pieces.size(), 3u);
    ASSERT_GT(MeasureKeyGuideText(100, std::string(130, 'W').c_str(), 100, 3), 1201);
    EXPECT_EQ(pieces[1].x, 40);

    // No table at all: the prompt's frame closes round an empty text in the middle.
    std::filesystem::remove_all(folder.path() / "grpdat");
    ResetOnlineMenuTexts();
    sink.quads.clear();
    DrawSeriesQuitPrompt();
    pieces = FramePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].x, 640 - 32);
    EXPECT_EQ(pieces[1].x, 640);
}

TEST_F(MatchOverlayTest, OpponentLeftWindowSlidesInOverEightFramesAndOutWhenHidden)
{
    WriteTexts("QUIT");
    MatchSession& s = GetMatchSession();
    s.seriesWins[1] = 2;
    UpdateBattleMatchWindow();
    EXPECT_EQ(BattleMatchWindowX(), -1) << "nothing while the opponent is still there";

    s.opponentQuit = 1;
    std::vector<int32_t> xs;
    for (int i = 0; i < 9; ++i) {
        UpdateBattleMatchWindow();
        xs.push_back(BattleMatchWindowX());
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{860 + 367, 860 + 315, 860 + 262, 860 + 210, 860 + 157, 860 + 105, 860 + 52,
                                        860, 860}));
    EXPECT_EQ(s.windowFrames, 8);
    EXPECT_EQ(s.windowOverflow, 1);
    // The opponent-left text stands 24 pixels right of the window.
    sink.quads.clear();
    UpdateBattleMatchWindow();
    ASSERT_FALSE(sink.quads.empty());
    EXPECT_EQ(sink.quads.front().x, 884);

    s.windowHiding = 1;
    for (int i = 0; i < 8; ++i) UpdateBattleMatchWindow();
    EXPECT_EQ(BattleMatchWindowX(), 860 + 420);
    UpdateBattleMatchWindow();
    EXPECT_EQ(s.windowSlide, 0) << "stays out while hidden";
}

}  // namespace

namespace {

// The connection-quality line: nothing unless shown; shown, a bar piece sized to the ping text
// and ending at the right edge (the probe has no statistics yet, so every column reads unknown).
TEST_F(MatchOverlayTest, StatusLineSizesItsBarToThePingText)
{
    ResetRttProbeRing();
    DrawBattleStatusLine(0);
    EXPECT_TRUE(sink.quads.empty());
    DrawBattleStatusLine(1);
    const int32_t length = int32_t(std::string("---ms +-   (--%)").size());
    ASSERT_GE(sink.quads.size(), 3u);
    const BMGlyphQuad& left = sink.quads[0];
    const BMGlyphQuad& middle = sink.quads[1];
    const BMGlyphQuad& right = sink.quads[2];
    EXPECT_EQ(middle.x, 1240 - 16 * length);
    EXPECT_EQ(middle.width, 16 * length + 40);
    EXPECT_EQ(middle.y, 690);
    EXPECT_EQ(left.x + left.width, middle.x);
    EXPECT_EQ(right.x, middle.x + middle.width);
    EXPECT_EQ(middle.texture, GetKeyGuideButtonSheet());
}

// The ping text is kept between frames but follows the statistics: once a window of probes has
// gone unanswered the unknown round trip becomes a measured one and the loss a full one.
TEST_F(MatchOverlayTest, StatusLineTextFollowsTheStatistics)
{
    RecordingGraphics graphics;
    folder.WriteBytes("grpdat/System/sys_font00.tga", WriteTga32(256, 256, std::vector<uint32_t>(256 * 256, ~0u)));
    ASSERT_TRUE(LoadDebugLineFontTexture());
    const auto glyphRows = [this] {
        std::string rows;
        for (const BMGlyphQuad& q : sink.quads) {
            if (q.y == 696) rows += char(32 + q.srcY / 16 * 16 + q.srcX / 16);
        }
        return rows;
    };
    ResetRttProbeRing();
    DrawBattleStatusLine(1);
    EXPECT_EQ(glyphRows(), "---ms+-(--%)") << "the blanks draw nothing";
    sink.quads.clear();
    DrawBattleStatusLine(1);
    EXPECT_EQ(glyphRows(), "---ms+-(--%)");
    for (int i = 0; i < 40; ++i) StartRttProbe();
    ComputeRttStatistics();
    sink.quads.clear();
    DrawBattleStatusLine(1);
    EXPECT_EQ(glyphRows(), "1ms+-0(99%)");

    // The overlay of given values: " 12ms +-2  ( 0%)" is 16 bytes, its bar starts 16 x 16 pixels
    // left of 1240 at layer 1116 and its first glyph (the blank is skipped) one cell after 1004.
    sink.quads.clear();
    DrawConnectionQualityOverlay(12345, 2000, 0);
    EXPECT_EQ(glyphRows(), "12ms+-2(0%)");
    ASSERT_GE(sink.quads.size(), 4u);
    EXPECT_EQ(sink.quads[1].x, 1240 - 256);
    EXPECT_EQ(sink.quads[1].layer, 1116);
    const auto firstGlyph = std::find_if(sink.quads.begin(), sink.quads.end(), [](const BMGlyphQuad& q) { return q.y == 696; });
    ASSERT_NE(firstGlyph, sink.quads.end());
    EXPECT_EQ(firstGlyph->x, 1260 - 256 + 14);
    ReleaseDebugLineFontTexture();
    ResetRttProbeRing();
}

}  // namespace
