// The character-select layer: its slot table file, draw priorities by delay, the time digits, the
// colour-window arrows and the cursors of both sides on one slot.
#include "code/scene/charaselect/cselanim.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_charaselect.h"
#include "tools/sampledata.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/frontend/frontend.h"
#include "tools/sample_battledata.h"

namespace {

// Parses the text as an ini held in memory, so the table tests need no file on disk. A failed
// parse is reported with EXPECT, because gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::vector<CSelAnimEntry> ReadTable(const std::string& text)
{
    CIniFile ini;
    EXPECT_TRUE(ini.LoadFromMemory(text.c_str()));
    return ReadCSelAnimTable(ini);
}

// The number is zero-padded to three digits: 3 gives "[003]" and 99 gives "[099]". The body
// follows unchanged, so each key in it must bring its own line end.
std::string Section(int n, const std::string& body = "")
{
    char head[16];
    std::snprintf(head, sizeof head, "[%03d]\r\n", n);
    return head + body;
}

TEST(CSelAnimTable, AGapEndsTheTableWithTheRandomSection)
{
    // Number 2 is left out on purpose. Reading stops at that gap, so the icon "never" of section 3
    // must not turn up, and section 99 becomes the third entry.
    const std::string file = Section(0, "icon=csel_a\r\nposition_x=-100\r\nposition_y=-200\r\ndelay=4\r\n") +
                             Section(1, "position_x=20\r\n") + Section(3, "icon=never\r\n") +
                             Section(99, "icon=csel_ran\r\nicon_animation_allpattern=2\r\n");
    const auto entries = ReadTable(file);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].icon, "csel_a");
    EXPECT_EQ(entries[0].x, -100);
    EXPECT_EQ(entries[0].y, -200);
    // Section 0 names no pattern count, so 5 is the default; section 99 below sets 2 itself.
    EXPECT_EQ(entries[0].iconPatternCount, 5);
    // A section without an icon reuses the previous one's.
    EXPECT_EQ(entries[1].icon, "csel_a");
    EXPECT_EQ(entries[1].hiddenIcon, "csel_a");
    EXPECT_EQ(entries[1].x, 20);
    EXPECT_EQ(entries[2].icon, "csel_ran");
    EXPECT_EQ(entries[2].iconPatternCount, 2);
}

TEST(CSelAnimTable, ThirtyTwoSectionsLeaveTheRandomSectionUnreadAndLongTextsAreCut)
{
    std::string file;
    // Numbers 0 to 31 fill the table, so section 99 added after them must not appear as a 33rd
    // entry. The 40-character icon names are expected back with 31 characters.
    for (int n = 0; n < 32; ++n) file += Section(n, "icon=" + std::string(40, 'x') + "\r\n");
    file += Section(99, "icon=csel_ran\r\n");
    const auto entries = ReadTable(file);
    ASSERT_EQ(entries.size(), 32u);
    EXPECT_EQ(entries[31].icon, std::string(31, 'x'));
    // Without "099" a missing number is only skipped.
    EXPECT_EQ(ReadTable(Section(0) + Section(2)).size(), 2u);
}

class CSelAnimLayer : public ::testing::Test {
protected:
    // The order matters: the sample files are written and finished first, then the character table
    // is loaded, and only then is the layer built. TearDown goes the other way and destroys the
    // layer before the table is released.
    void SetUp() override
    {
        CSampleDataBuilder data(folder_.path().string());
        AddCoreSampleData(data);
        AddBattleDataSampleData(data);
        AddCharaSelectSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
        ASSERT_TRUE(LoadBtlCharaTable());
        anim_ = std::make_unique<CSel_PAni>();
        ASSERT_TRUE(anim_->HasCommonData());
    }
    void TearDown() override
    {
        anim_.reset();
        GetBtlCharaTable().Release();
    }
    // False for a hidden sprite and also for a name the layer does not have, so a false result
    // alone does not prove that the sprite exists.
    bool Shown(const char* name) { return anim_->Find(name) != nullptr && anim_->Find(name)->GetView() != 0; }
    TempDataFolder folder_;
    std::unique_ptr<CSel_PAni> anim_;
};

TEST_F(CSelAnimLayer, SampleSetHasTheCharacterAndTheRandomSlot)
{
    ASSERT_EQ(anim_->Entries().size(), 2u);
    EXPECT_TRUE(anim_->HasCharaData(0));
    EXPECT_NE(anim_->Find("faceThumb000"), nullptr);
    EXPECT_NE(anim_->Find("face_1p_000"), nullptr);
    EXPECT_NE(anim_->Find("name_chr0002p"), nullptr);
    // Entry, then the random record, in each of the three lists.
    for (int list = 0; list < 3; ++list) EXPECT_EQ(anim_->IconList(list).size(), 3u);
    // The smallest delay gets 521; the rank counts smaller delays.
    EXPECT_EQ(anim_->Find("faceThumb000")->priority, 520 + anim_->DelayRank(0));
    EXPECT_EQ(anim_->DelayRank(0), 1);
}

TEST_F(CSelAnimLayer, TimeDigitsAndTheirBlink)
{
    struct Case {
        float time;
        int tens, ones;  // -1: nothing; -2 the infinity mark
        uint32_t rgb;
    };
    // Times are rounded up to whole seconds: 8.4 shows 09 and 98.5 shows 99. 7.5 and 7.54 both
    // show 08 but differ in colour, which pins the blink to the fraction of the second. 99.0 is
    // the first value that shows nothing, and -1 brings the infinity mark.
    const Case cases[] = {
        {8.4f, 0, 9, 0xFFFFFF}, {7.5f, 0, 8, 0xFF8080}, {7.54f, 0, 8, 0xFFFFFF}, {0.0f, 0, 0, 0xFFFFFF},
        {98.5f, 9, 9, 0xFFFFFF}, {99.0f, -1, -1, 0}, {-1.0f, -2, -2, 0},
    };
    for (const Case& c : cases) {
        anim_->time = c.time;
        anim_->UpdateTimeDigits();
        int shownDigits = 0;
        // Looks at all twenty digit sprites, ten for each place, so a digit left over from the
        // previous case would be counted. The cases share one layer, which makes this possible.
        for (int d = 0; d < 10; ++d) {
            char a[16], b[16];
            std::snprintf(a, sizeof a, "TM_01_%d", d);
            std::snprintf(b, sizeof b, "TM_10_%d", d);
            shownDigits += Shown(a) + Shown(b);
        }
        SCOPED_TRACE(c.time);
        if (c.tens == -1) {
            EXPECT_EQ(shownDigits, 0);
            EXPECT_FALSE(Shown("TimeNum_Infinity"));
        } else if (c.tens == -2) {
            EXPECT_EQ(shownDigits, 0);
            EXPECT_TRUE(Shown("TimeNum_Infinity"));
        } else {
            char ones[16], tens[16];
            std::snprintf(ones, sizeof ones, "TM_01_%d", c.ones);
            std::snprintf(tens, sizeof tens, "TM_10_%d", c.tens);
            EXPECT_TRUE(Shown(ones));
            EXPECT_TRUE(Shown(tens));
            // The top byte is masked off, so the alpha has no part in the comparison.
            EXPECT_EQ(anim_->Find(ones)->colour & 0xFFFFFFu, c.rgb);
        }
    }
}

TEST_F(CSelAnimLayer, ColourWindowOpensLoopsAndArrowsFollowTheStep)
{
    CSelSideAnimState& side = anim_->Side(0);
    // State 1 together with the flag asks for the window to open. The layer clears the flag in
    // Update, as checked below, so the request is acted on once.
    side.windowState = 1;
    side.windowFlag = 1;
    anim_->Update();
    EXPECT_TRUE(Shown("1p_color_win_open"));
    EXPECT_EQ(side.windowFlag, 0);
    // The limit of 30 updates turns an opening that never reaches state 3 into a failed assertion
    // instead of an endless loop.
    for (int i = 0; i < 30 && side.windowState != 3; ++i) anim_->Update();
    ASSERT_EQ(side.windowState, 3);
    anim_->Update();
    EXPECT_TRUE(Shown("1p_color_win_loop"));
    EXPECT_FALSE(Shown("1p_color_win_open"));
    struct Step {
        int from, to;
        const char* arrow;
    };
    // The first two rows wrap round the ends: 0 to 5 counts as a step left and 5 to 0 as a step
    // right. The other two are plain neighbours.
    const Step steps[] = {{0, 5, "1p_arrow_flash_l"}, {5, 0, "1p_arrow_flash_r"}, {1, 0, "1p_arrow_flash_l"},
                          {3, 4, "1p_arrow_flash_r"}};
    for (const Step& s : steps) {
        side.colorIndex = s.from;
        // This update makes the layer take the starting index as its last known one. Both arrows
        // are then hidden, so an arrow seen after the second update can only come from the step
        // under test.
        anim_->Update();
        anim_->Show("1p_arrow_flash_l", false);
        anim_->Show("1p_arrow_flash_r", false);
        side.colorIndex = s.to;
        anim_->Update();
        EXPECT_TRUE(Shown(s.arrow)) << s.from << " -> " << s.to;
        EXPECT_EQ(anim_->Find(s.arrow)->GetY(), 178);
    }
    EXPECT_EQ(anim_->Find("1p_arrow_flash_l")->GetX(), -612);
    side.windowState = 0;
    anim_->Update();
    EXPECT_TRUE(Shown("1p_color_win_close"));
}

TEST_F(CSelAnimLayer, BothSidesOnOneSlotShowBothCursorsAndTheSharedOne)
{
    for (int s = 0; s < 2; ++s) {
        anim_->Side(s).cursorChara = 0;
        anim_->Side(s).cursorVisible = 1;
    }
    anim_->Update();
    // List 2 holds the shared cursor, which needs both sides on the slot; lists 0 and 1 belong to
    // the sides.
    for (int list = 0; list < 3; ++list) EXPECT_EQ(anim_->IconList(list)[0].cursor->GetView(), 1) << list;
    EXPECT_EQ(anim_->IconList(0)[0].face->GetView(), 1);
    // One side moves to the random slot: the shared cursor goes.
    anim_->Side(1).cursorChara = 99;
    anim_->Side(1).onRandom = 1;
    anim_->Update();
    EXPECT_EQ(anim_->IconList(2)[0].cursor->GetView(), 0);
    // Index 2 is the random record, which follows the two table entries in each list.
    EXPECT_EQ(anim_->IconList(1)[2].cursor->GetView(), 1);
    EXPECT_EQ(anim_->IconList(1)[2].face->GetView(), 1);
}

}  // namespace
