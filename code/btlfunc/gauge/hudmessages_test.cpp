/*
 * Checks the HUD messages by stepping them update by update and looking at their states, the
 * sprites they queue and their saved bytes. The fixture works on the two shared records, so it
 * initialises them before each test and releases them afterwards. A hook in the draw sink collects
 * sprites in a list instead of drawing them. The expected numbers follow from the timers and
 * layout constants, so a change to those has to be carried over here.
 */
#include "code/btlfunc/gauge/hudmessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/gauge/cockpit.h"

namespace {

struct HudMessagesTest : ::testing::Test {
    BTL_HUD_MESSAGES& m0 = HudMessages()[0];
    BTL_HUD_MESSAGES& m1 = HudMessages()[1];
    std::vector<HUD_SPRITE> sprites;

    HudMessagesTest()
    {
        m0.Init(0);
        m1.Init(1);
        m0.Reset();
        m1.Reset();
        // The hook receives sprites before the texture check, so even those with a null texture
        // are recorded.
        HudDrawSink().sprite = [this](const HUD_SPRITE& s, D3DTEX_ST*) { sprites.push_back(s); };
    }
    ~HudMessagesTest() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        HudDrawSink() = {};
        for (BTL_HUD_MESSAGES& m : HudMessages()) m.Release();
    }
    // Comparing two images compares everything that SaveState writes, without a check per field.
    static std::vector<uint8_t> Image(const BTL_HUD_MESSAGES& m)
    {
        bytes::ByteWriter out;
        m.SaveState(out);
        return out.data();
    }
    static std::vector<int32_t> States(const BTL_HUD_MESSAGES& m)
    {
        std::vector<int32_t> s;
        for (const TEXT_LOG_ENTRY& e : m.log.entries) s.push_back(e.state);
        return s;
    }
};

TEST_F(HudMessagesTest, NoticeTracksPlayTheirKindAndRestart)
{
    CPaniData_Anime* counter = m1.notice.animes.GetCAnime("low_counter");
    CPaniData_Anime* punish = m1.notice.animes.GetCAnime("punish");
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(punish, nullptr);
    // Translation, eight frames, the end tag.
    ASSERT_EQ(counter->tags.size(), 10u);
    // Side 1 is anchored to the right screen edge; side 0 would give 0.
    EXPECT_EQ(counter->tags[0]->GetX(), 1280.0f);
    EXPECT_EQ(counter->tags[0]->GetY(), 355.0f);
    EXPECT_STREQ(counter->tags[1]->GetPatternName(), "C_Counter_2p000");
    EXPECT_STREQ(counter->tags[8]->GetPatternName(), "C_Counter_2p202");
    float seconds = 0.0f;
    for (size_t i = 1; i <= 8; ++i) seconds += counter->tags[i]->GetDuration();
    // The eight frames add up to 5 + 5 + 5 + 60 + 1 + 4 + 4 + 4 = 88 ticks.
    EXPECT_NEAR(seconds * 60.0f, 88.0f, 0.01f);

    m1.notice.Start(HIT_NOTICE::kCounter);
    EXPECT_EQ(std::tuple(counter->GetView(), punish->GetView()), std::tuple(1, 0));
    for (int i = 0; i < 40; ++i) m1.Update();
    EXPECT_EQ(m1.notice.counter, 40);
    m1.notice.Start(HIT_NOTICE::kCounter);
    EXPECT_EQ(m1.notice.counter, 0) << "a second counter restarts the notice";
    m1.notice.Start(2);
    EXPECT_EQ(std::tuple(counter->GetView(), punish->GetView()), std::tuple(0, 0)) << "kind 2 shows no track";
    EXPECT_EQ(m1.notice.active, 1);
    m1.StartKxtBreakNotice();
    EXPECT_EQ(m1.notice.animes.GetCAnime("kxtbreak")->GetView(), 1);
    EXPECT_EQ(m1.notice.reserved0, -1);
}

TEST_F(HudMessagesTest, TextLogTimings)
{
    m0.Post("A", 0);
    m0.Update();
    m0.Post("B", 0);
    m0.Update();
    m0.Post("C", 2);
    EXPECT_EQ(m0.log.entries[0].text, "C");
    EXPECT_EQ(m0.log.entries[1].text, "B");
    EXPECT_EQ(m0.log.entries[2].text, "A");
    // Only the newest line appears; B and A, still sliding from earlier posts, restart their move
    // with a full timer.
    EXPECT_EQ(States(m0), (std::vector<int32_t>{2, 3, 3, 0, 0, 0, 0}));
    for (int i = 0; i < 6; ++i) m0.Update();
    EXPECT_EQ(States(m0), (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0})) << "settled after 6 frames";
    // Shown 90 frames after settling, then 6 frames of fading.
    for (int i = 0; i < 90; ++i) m0.Update();
    EXPECT_EQ(m0.log.entries[0].state, 5);
    for (int i = 0; i < 6; ++i) m0.Update();
    EXPECT_EQ(States(m0), (std::vector<int32_t>(7, 0)));
    m0.Update();
    EXPECT_EQ(m0.log.state, 0) << "an empty log goes idle";

    // Seven shown lines and one more: the oldest moves into place 6 and fades out there.
    for (int i = 0; i < 7; ++i) {
        m0.Post(std::string(1, char('a' + i)), 0);
        for (int k = 0; k < 6; ++k) m0.Update();
    }
    // Line a reached place 6 when g was posted and faded out during the six updates after it. That
    // leaves b in place 5, and h pushes it into 6.
    m0.Post("h", 1);
    EXPECT_EQ(m0.log.entries[6].state, 4);
    EXPECT_EQ(m0.log.entries[6].text, "b");
    for (int k = 0; k < 6; ++k) m0.Update();
    EXPECT_EQ(m0.log.entries[6].state, 0);
}

TEST_F(HudMessagesTest, TextLogBarsOnEachSide)
{
    m1.Post("0123456789", 1);
    // Six updates settle the line, so neither slide offset nor partial alpha enters the numbers
    // below.
    for (int k = 0; k < 6; ++k) m1.Update();
    sprites.clear();
    m1.Render();
    ASSERT_EQ(sprites.size(), 2u) << "no glyph patterns here: the bars only";
    // Ten characters start at 1198 - 180 = 1018, and the bar runs to 1280, hence 262 wide. Its top
    // is 371 + 24 - 8 + 1.
    EXPECT_EQ(std::tuple(sprites[0].x, sprites[0].w, sprites[0].y, sprites[0].h), std::tuple(1018, 262, 371 + 17, 6));
    EXPECT_EQ(sprites[0].diffuse, 0xFF8040C8u);
    EXPECT_EQ(std::tuple(sprites[1].x, sprites[1].w, sprites[1].h), std::tuple(1017, 263, 8));
    // Full alpha times 0.7 is cut to 178, which is 0xB2.
    EXPECT_EQ(sprites[1].diffuse, 0xB2202020u);

    m0.Post("abc", 2);
    sprites.clear();
    m0.Render();  // appearing: 6 frames left, moved 64 pixels outward, transparent
    ASSERT_EQ(sprites.size(), 2u);
    // The text starts at 64 - 64 = 0 and three cells of 18 make 54.
    EXPECT_EQ(std::tuple(sprites[0].x, sprites[0].w), std::tuple(0, 54));
    EXPECT_EQ(sprites[0].diffuse >> 24, 0u);
}

TEST_F(HudMessagesTest, WindowLinesAndTheStateBlock)
{
    m0.window.Open(1);
    m0.lines.push_back({1, 0, -1, 0, 0.0f, "line"});
    m0.Update();
    EXPECT_EQ(std::tuple(m0.lines[0].phase, m0.lines[0].alpha), std::tuple(0, 1.0f));
    // With the update above this makes 102; the switch to phase 100 happens on the 101st.
    for (int i = 0; i < 101; ++i) m0.Update();
    EXPECT_EQ(m0.lines[0].phase, 100);
    // The line is erased on update 113, one before this loop ends.
    for (int i = 0; i < 12; ++i) m0.Update();
    EXPECT_TRUE(m0.lines.empty());
    EXPECT_EQ(m0.window.kind, 2) << "the window closes once its lines are gone";
    EXPECT_EQ(m0.window.animes.GetCAnime("close")->GetView(), 1);

    // Timer and alpha differ from their defaults, so a field lost in the round trip would show.
    m0.lines.push_back({1, 0, 0, 5, 0.5f, "kept"});
    m0.Post("log", 1);
    m0.notice.Start(HIT_NOTICE::kPunish);
    const std::vector<uint8_t> saved = Image(m0);
    // Reset and one Update change the record, so the match below must come from the load.
    m0.Reset();
    m0.Update();
    bytes::ByteReader in(saved);
    EXPECT_EQ(m0.LoadState(in), saved.size());
    EXPECT_EQ(Image(m0), saved);
    ASSERT_EQ(m0.lines.size(), 1u);
    EXPECT_EQ(m0.lines[0].text, "kept");

    // A line count the block cannot hold, and a text running past the end, are refused.
    std::vector<uint8_t> bad = saved;
    // Byte 4 is the top byte of the count, right after the side word: 1 becomes 0x7F000001.
    bad[4] = 0x7F;
    bytes::ByteReader huge(bad);
    EXPECT_EQ(m0.LoadState(huge), 0u);
    // The block ends with the four-byte text length of the empty last log entry, so losing two
    // bytes breaks that word.
    std::vector<uint8_t> cut(saved.begin(), saved.end() - 2);
    bytes::ByteReader shortIn(cut);
    EXPECT_EQ(m0.LoadState(shortIn), 0u);
}

}  // namespace
