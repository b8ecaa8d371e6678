// The arcade-training clock's step: the fast-forward levels, the versus-screen hold, the end at 0
// and the time text.
#include "code/btlfunc/info/matchwaitpanel.h"

#include <gtest/gtest.h>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/playerresult/playerresult.h"

#include <vector>

namespace {

// The scene ids the panel is stepped in.
constexpr int32_t kSceneBattle = 1, kSceneWinDemo = 12, kSceneVersusLoad = 15;

// Builds a started clock. The run flag of 1 lets the versus scene take its hold branch, which
// needs a nonzero flag, and a test for side 1 sets ownerSide itself afterwards.
MATCH_WAIT_PANEL Clock(int32_t frames)
{
    MATCH_WAIT_PANEL p;
    p.remainingFrames = p.maximumFrames = frames;
    p.running = 1;
    return p;
}

TEST(MatchWaitPanel, TimeTextRoundsUp)
{
    // 61 frames are one full second and one frame over, and any remainder adds a whole second, so
    // the text says 2. 60 frames leave no remainder and stay at 1.
    EXPECT_EQ(MatchWaitTimeText(61), "Time 00:02");
    EXPECT_EQ(MatchWaitTimeText(60), "Time 00:01");
    EXPECT_EQ(MatchWaitTimeText(0), "Time 00:00");
    // 36000 frames are 600 seconds, which the text splits into 10 minutes and 0 seconds.
    EXPECT_EQ(MatchWaitTimeText(600 * 60), "Time 10:00");
}

TEST(MatchWaitPanel, HoldingTheButtonsSpeedsTheClockUpInFourSteps)
{
    // The 302 held frames use up 60 * 1 + 120 * 20 + 120 * 60 + 2 * 180 = 10020 frames, so this
    // start value keeps the clamp at 0 from distorting a measured step.
    MATCH_WAIT_PANEL p = Clock(1000000);
    std::vector<int32_t> steps;
    for (int frame = 1; frame <= 302; ++frame) {
        const int32_t before = p.remainingFrames;
        StepMatchWaitPanel(p, kSceneBattle, false, true);
        steps.push_back(before - p.remainingFrames);
    }
    // The hold count goes up before it is compared, so steps[n] belongs to hold count n + 1. Count
    // 60 is not above 60 and still gives 1, while count 61 at index 60 gives the first 20.
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[59], 1);
    EXPECT_EQ(steps[60], 20);
    EXPECT_EQ(steps[179], 20);
    EXPECT_EQ(steps[180], 60);
    EXPECT_EQ(steps[299], 60);
    EXPECT_EQ(steps[300], 180);
    EXPECT_EQ(p.words[1], 3) << "speed level";
    const int32_t before = p.remainingFrames;
    // One frame without the full hold clears both the count and the level, so the next hold has to
    // climb through the levels from the start.
    StepMatchWaitPanel(p, kSceneBattle, false, false);
    EXPECT_EQ(before - p.remainingFrames, 1) << "a release returns to one frame";
    EXPECT_EQ(p.words[1], 0);
    EXPECT_EQ(p.words[0], 0);
}

TEST(MatchWaitPanel, EndsAtZeroAndStopsTheFightersInTheSameFrame)
{
    MATCH_WAIT_PANEL p = Clock(100);
    // The step raises the count to 401, which is above 300, so 100 - 180 = -80. The negative
    // result is stored as 0 and reported as run out.
    p.words[0] = 400;  // a long hold: 180 a frame
    EXPECT_TRUE(StepMatchWaitPanel(p, kSceneBattle, false, true));
    EXPECT_EQ(p.remainingFrames, 0);
    // Reaching exactly 0 is not yet the end: 1 - 1 = 0 returns false, and the following frame goes
    // to -1, is put back to 0 and returns true. Later steps repeat that, so the result stays true.
    MATCH_WAIT_PANEL q = Clock(1);
    EXPECT_FALSE(StepMatchWaitPanel(q, kSceneBattle, false, false));
    EXPECT_EQ(q.remainingFrames, 0);
    EXPECT_TRUE(StepMatchWaitPanel(q, kSceneBattle, false, false)) << "at 0 the fighters stay stopped";
    // A joined challenger holds the clock; the win demo does not count.
    MATCH_WAIT_PANEL r = Clock(50);
    // Both cases return before the fast-forward step, so neither the remaining frames nor the hold
    // count moves.
    EXPECT_FALSE(StepMatchWaitPanel(r, kSceneBattle, true, false));
    EXPECT_FALSE(StepMatchWaitPanel(r, kSceneWinDemo, false, false));
    EXPECT_EQ(r.remainingFrames, 50);
}

// The scene switch's step in arcade training: the battle's round timer shows the clock, and the
// frame the clock goes below 0 stops the fighter each side plays now.
TEST(MatchWaitPanel, TheRoundTimerShowsTheClockAndBothSidesStopWhenItRunsOut)
{
    battletest::SyntheticBattle b;
    // UpdateAcTrainingClock returns at once unless battleMode is 0, playKind is 1 and the local
    // matchWord is nonzero, so all three are set before the first call.
    b.world.status.battleMode = 0;
    b.world.status.playKind = 1;
    b.world.status.localSide = 1;
    BATTLE_PC_INFO& info = GetLocalPcInfo();
    info.matchWord = 1;
    // This assignment replaces the whole panel, so ownerSide has to be set after it, here and
    // again for the second clock below.
    info.acTraining = Clock(2);
    info.acTraining.ownerSide = 1;
    const struct {
        int32_t timer;
        // From 2 frames the timer reads 1, then 0, then 0 again. Only the third step goes below 0,
        // so the stop flags change one frame after the timer first shows 0.
        uint8_t stopped;
    } frames[] = {{1, 0}, {0, 0}, {0, 1}};
    for (const auto& f : frames) {
        UpdateAcTrainingClock();
        EXPECT_EQ(b.world.roundTimer.remaining, f.timer);
        EXPECT_EQ(b.P(0).stopFlag, f.stopped) << "the other side stops too";
        EXPECT_EQ(b.P(1).stopFlag, f.stopped);
    }
    // A challenger who has joined holds the clock.
    struct Challenger : IBattleSequencerServices {
        bool IsChallengerMatch() override { return true; }
    } challenger;
    // The clock asks the sequencer service on each update, so replacing the pointer is enough to
    // simulate a joined challenger. The timer is still written, with the unchanged 30.
    b.world.Services().sequencer = &challenger;
    info.acTraining = Clock(30);
    info.acTraining.ownerSide = 1;
    UpdateAcTrainingClock();
    EXPECT_EQ(b.world.roundTimer.remaining, 30);
    b.world.ResetServices();
    // Outside arcade training the clock is not stepped.
    b.world.status.playKind = 0;
    // 500 is a marker: with playKind 0 the update returns before it writes the round timer, so the
    // value must survive.
    b.world.roundTimer.remaining = 500;
    UpdateAcTrainingClock();
    EXPECT_EQ(b.world.roundTimer.remaining, 500);
}

TEST(MatchWaitPanel, TheFirstVersusScreenAfterAStartHolds)
{
    MATCH_WAIT_PANEL p = Clock(1000);
    // The nonzero run flag becomes 255 and the step returns before counting.
    StepMatchWaitPanel(p, kSceneVersusLoad, false, false);
    EXPECT_EQ(p.running, 255);
    EXPECT_EQ(p.remainingFrames, 1000);
    // 255 is nonzero too, so each further step in this scene takes the same branch and the hold
    // lasts as long as the scene does.
    StepMatchWaitPanel(p, kSceneVersusLoad, false, false);
    EXPECT_EQ(p.remainingFrames, 1000) << "still held on the same screen";
    // Leaving the versus scene turns 255 into 0 and counts in the same step, hence 999 already
    // here.
    StepMatchWaitPanel(p, kSceneBattle, false, false);
    EXPECT_EQ(p.running, 0);
    EXPECT_EQ(p.remainingFrames, 999);
    // With the run flag at 0 the versus scene no longer holds. Only a new nonzero flag would bring
    // the hold back.
    StepMatchWaitPanel(p, kSceneVersusLoad, false, false);
    EXPECT_EQ(p.remainingFrames, 998) << "a later versus screen counts";
}


// Records the clock's lines with a font of 10 pixels a byte.
class RecordingMatchWaitSink : public IMatchWaitSink {
public:
    struct Line {
        int32_t x, y;
        std::string text;
        uint32_t colour;
        int32_t layer;
    };
    std::vector<Line> texts;
    std::vector<Line> bands;  // text holds the band's width and height as "w x h"

    void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t layer) override
    {
        texts.push_back({x, y, text, colour, layer});
    }
    // The width counts bytes, not characters, so a Japanese label is wider here than its glyph
    // count suggests. Expected positions must therefore come from text.size().
    int32_t TextWidth(const std::string& text) override { return 10 * int32_t(text.size()); }
    void Band(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t layer) override
    {
        bands.push_back({x, y, std::to_string(width) + " x " + std::to_string(height), colour, layer});
    }
};

// Prepares the global state that the drawing methods read: the sink, the credit state of both
// sides and the message kind. Without the custom text state DrawTime and DrawInfo return 0 and
// draw nothing.
class MatchWaitDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMatchWaitSink(&sink);
        for (int32_t side : {0, 1}) GetAppCredit().Side(side).state = CREDIT_SIDE_RECORD::kCustomTextState;
        MatchWaitMessageKind() = 0;
    }
    void TearDown() override
    {
        // The sink is a member of the fixture and dies with it, so the global pointer must go back
        // to the default before that.
        SetMatchWaitSink(nullptr);
        for (int32_t side : {0, 1}) GetAppCredit().Side(side).state = 0;
        MatchWaitMessageKind() = 0;
        GetSidePlayerResult(0).SetPlayerName("");
    }
    RecordingMatchWaitSink sink;
};

TEST_F(MatchWaitDraw, TheTimeIsCentredOnTheOwnersHalfInTheSpeedColour)
{
    struct Case {
        int32_t side, frames, speed;
        std::string text;
        int32_t x;
        uint32_t colour;
    };
    // "Time 00:02" is 100 pixels wide.
    const Case cases[] = {
        {0, 61, 0, "Time 00:02", 270, 0xFFFFFF00u},
        {1, 60, 0, "Time 00:01", 910, 0xFFFFFF00u},
        {0, 0, 2, "Time 00:00", 270, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        sink.texts.clear();
        MATCH_WAIT_PANEL p = Clock(c.frames);
        p.ownerSide = c.side;
        // DrawTime only checks whether the level is 0, so any nonzero level gives red. It is set
        // directly because no step runs here.
        p.words[1] = c.speed;
        // A filled credit line makes the clearing visible.
        GetAppCredit().Side(c.side).text = "series";
        EXPECT_EQ(p.DrawTime(), 1);
        // ASSERT ends the test here on a wrong count, so the lines below never index an empty
        // vector.
        ASSERT_EQ(sink.texts.size(), 1u) << c.text;
        EXPECT_EQ(sink.texts[0].text, c.text);
        EXPECT_EQ(sink.texts[0].x, c.x);
        EXPECT_EQ(sink.texts[0].y, 8);
        EXPECT_EQ(sink.texts[0].colour, c.colour);
        EXPECT_EQ(sink.texts[0].layer, 999);
        EXPECT_EQ(GetAppCredit().Side(c.side).text, "") << "the clock replaces the credit line";
    }
}

TEST_F(MatchWaitDraw, ThePlayerNameFollowsTheTimeAndBothAreCentredTogether)
{
    GetSidePlayerResult(0).SetPlayerName("ABCD");
    MatchWaitMessageKind() = 1;
    const MATCH_WAIT_PANEL p = Clock(60);
    EXPECT_EQ(p.DrawTime(), 1);
    ASSERT_EQ(sink.texts.size(), 2u);
    // 100 + 60 pixels centred on 320.
    EXPECT_EQ(sink.texts[0].x, 240);
    EXPECT_EQ(sink.texts[1].text, "  ABCD");
    // The two leading spaces belong to the message, making it 6 bytes or 60 pixels. The pair
    // starts at 320 - 160 / 2 = 240, and the message follows the 100 pixels of the time.
    EXPECT_EQ(sink.texts[1].x, 340);
    EXPECT_EQ(sink.texts[1].colour, 0xFF00C8FFu);
}

TEST_F(MatchWaitDraw, NothingIsDrawnWithoutTheCustomLine)
{
    GetAppCredit().Side(0).state = 0;
    // The state check comes before the credit text is cleared, so a line that the clock does not
    // replace keeps its text.
    GetAppCredit().Side(0).text = "kept";
    const MATCH_WAIT_PANEL p = Clock(60);
    EXPECT_EQ(p.DrawTime(), 0);
    EXPECT_EQ(p.DrawInfo(), 0);
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(GetAppCredit().Side(0).text, "kept");
}

TEST_F(MatchWaitDraw, TheWaitingCharacterIsNamedOnTheFarHalfOverABand)
{
    GetPcInfo(0).chara = 3;
    MATCH_WAIT_PANEL p = Clock(60);
    // words[6] is the waiting character. When it equals the owner's own character, DrawInfo still
    // returns 1 but queues no line.
    p.words[6] = 3;
    EXPECT_EQ(p.DrawInfo(), 1);
    EXPECT_TRUE(sink.texts.empty()) << "training with the waiting character itself";

    p.words[6] = 5;
    GetSidePlayerResult(0).guest = 1;  // no profile: no point line
    EXPECT_EQ(p.DrawInfo(), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    const auto& line = sink.texts[0];
    EXPECT_EQ(line.text.rfind("対戦待ち受けキャラクター：", 0), 0u);
    EXPECT_EQ(line.x, 1248 - 10 * int32_t(line.text.size())) << "right-aligned on the far half";
    EXPECT_EQ(line.y, 106);
    EXPECT_EQ(line.colour, 0xFFFFFFFFu);
    EXPECT_EQ(line.layer, 320);
    ASSERT_EQ(sink.bands.size(), 1u);
    EXPECT_EQ(sink.bands[0].x, line.x - 4);
    // The band reaches 4 pixels beyond the text on the left, right and top: 106 - 4 = 102, and the
    // width grows by 8.
    EXPECT_EQ(sink.bands[0].y, 102);
    EXPECT_EQ(sink.bands[0].text, std::to_string(10 * line.text.size() + 8) + " x 32");
    EXPECT_EQ(sink.bands[0].colour, 0x96000000u);

    // Emptied so that the indexes below refer to the side 1 call alone.
    sink.texts.clear();
    sink.bands.clear();
    GetSidePlayerResult(1).guest = 0;
    GetPcInfo(1).chara = 3;
    p.ownerSide = 1;
    EXPECT_EQ(p.DrawInfo(), 1);
    ASSERT_EQ(sink.texts.size(), 2u) << "a record with a profile adds the point line";
    EXPECT_EQ(sink.texts[0].x, 32);
    EXPECT_EQ(sink.texts[1].x, 32);
    // Lines are 30 pixels apart, so the second text is at 106 + 30 = 136 and its band at 132.
    EXPECT_EQ(sink.texts[1].y, 136);
    EXPECT_EQ(sink.bands[1].y, 132);
    // TearDown does not restore the guest flags or the characters, so the test puts these globals
    // back itself.
    GetSidePlayerResult(0).guest = 0;
    GetPcInfo(0).chara = GetPcInfo(1).chara = -1;
}

}  // namespace
