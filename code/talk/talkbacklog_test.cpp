#include "code/talk/talkbacklog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "code/talk/talkconfig.h"
#include "code/talk/talkscriptfile.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/fontmanage.h"
#include "tools/fntwriter.h"
#include "tools/sample_stage.h"

namespace {

constexpr int32_t kLineHeight = 40;

std::vector<std::string> Lines(int32_t count) { return std::vector<std::string>(size_t(count), "line"); }

// `count` one-line entries, every one spoken by a named speaker.
void Fill(CTalkBackLog& log, int32_t count)
{
    log.Setup(kLineHeight, 0);
    for (int32_t i = 0; i < count; ++i) {
        log.SetPendingName("speaker");
        log.AddEntry(Lines(1), {});
    }
}

// Opens the view and steps it through its ten opening frames.
void OpenFully(CTalkBackLog& log)
{
    log.Open();
    for (int i = 0; i < 10; ++i) log.Update({});
    ASSERT_EQ(log.GetState(), CTalkBackLog::Shown);
}

TEST(TalkBackLog, EntriesTakeANameRowTheirLinesAndAnEmptyRow)
{
    CTalkBackLog log;
    log.Setup(kLineHeight, 0);
    log.AddEntry({}, {});
    EXPECT_TRUE(log.Entries().empty()) << "a page without lines is not kept";

    log.SetPendingName("sample");
    log.AddEntry(Lines(3), {});
    log.AddEntry(Lines(2), {});
    log.SetPendingName("other");
    log.AddEntry(Lines(1), {});
    const struct {
        int32_t firstRow, textRow, height;
        const char* name;
    } expected[] = {
        {0, 0, 4 * kLineHeight, "sample"},  // name, three lines, empty: rows 0-4
        {5, 6, 2 * kLineHeight, ""},        // the name is not carried over; text still on first + 1
        {9, 9, 2 * kLineHeight, "other"},
    };
    ASSERT_EQ(log.Entries().size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.Entries()[size_t(i)].firstRow, expected[i].firstRow);
        EXPECT_EQ(log.TextRow(i), expected[i].textRow);
        EXPECT_EQ(log.EntryHeight(i), expected[i].height);
        EXPECT_EQ(log.Entries()[size_t(i)].name, expected[i].name);
    }
    EXPECT_EQ(log.GetSelected(), 2) << "the newest page is selected";
    EXPECT_EQ(log.GetSelectionY(), 9 * kLineHeight);
}

TEST(TalkBackLog, TheOldestEntryGivesWayAndTheRestMoveUp)
{
    CTalkBackLog log;
    Fill(log, CTalkBackLog::kMaxEntries);
    log.SetPendingName("last");
    log.AddEntry(Lines(2), {});
    ASSERT_EQ(log.Entries().size(), size_t(CTalkBackLog::kMaxEntries));
    EXPECT_EQ(log.Entries().front().firstRow, 0) << "the second entry now starts the grid";
    EXPECT_EQ(log.Entries().back().name, "last");
    EXPECT_EQ(log.Entries().back().firstRow, (CTalkBackLog::kMaxEntries - 1) * 3);
    EXPECT_EQ(log.GetScroll(), log.LowestScroll());
}

TEST(TalkBackLog, AShortListSitsAtTheBottomAndDoesNotScroll)
{
    CTalkBackLog log;
    Fill(log, 2);
    EXPECT_FALSE(log.Overflows());
    EXPECT_EQ(log.LowestScroll(), log.HighestScroll());
    // Two entries of name + line + empty row; the last one's text ends at the bottom.
    EXPECT_EQ(log.GetScroll(), 720 - (3 * kLineHeight + 2 * kLineHeight));
    OpenFully(log);
    TalkBackLogInput up;
    up.upHeld = up.fast = true;
    log.Update(up);
    EXPECT_EQ(log.GetSelected(), 0);
    EXPECT_EQ(log.GetScroll(), log.LowestScroll()) << "the list stays where it is";

    CTalkBackLog longList;
    Fill(longList, 20);
    EXPECT_TRUE(longList.Overflows());
    EXPECT_EQ(longList.HighestScroll(), 100);
}

TEST(TalkBackLog, HeldUpRepeatsAfterTwentyFramesAndTheGlidePausesTheCount)
{
    const struct {
        bool fast;
        std::vector<int> moves;
    } cases[] = {{true, {1, 21, 24, 27, 30}}, {false, {1, 24, 30}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fast);
        CTalkBackLog log;
        Fill(log, 20);
        OpenFully(log);
        TalkBackLogInput up;
        up.upHeld = true;
        up.fast = c.fast;
        std::vector<int> moves;
        for (int frame = 1; frame <= 30; ++frame) {
            const int32_t before = log.GetSelected();
            log.Update(up);
            if (log.GetSelected() != before) moves.push_back(frame);
        }
        EXPECT_EQ(moves, c.moves);
        // The selection, gliding or not, ends on its entry and the list follows it up.
        for (int i = 0; i < 4; ++i) log.Update({});
        EXPECT_EQ(log.GetSelectionY(), log.TextRow(log.GetSelected()) * kLineHeight);
        EXPECT_GE(log.GetScroll() + log.GetSelectionY(), 100);
    }
}

TEST(TalkBackLog, AGlideTakesFourFrames)
{
    CTalkBackLog log;
    Fill(log, 5);
    OpenFully(log);
    TalkBackLogInput up;
    up.upHeld = true;
    const int32_t from = log.GetSelectionY();
    const int32_t step = 3 * kLineHeight / 4;
    log.Update(up);
    EXPECT_EQ(log.GetSelectionY(), from - step);
    log.Update({});
    log.Update({});
    EXPECT_EQ(log.GetSelectionY(), from - 3 * step);
    log.Update({});
    EXPECT_EQ(log.GetSelectionY(), from - 3 * kLineHeight);
}

TEST(TalkBackLog, OpensAndClosesInTenFramesAndSeesCancelOnlyWhenOpen)
{
    CTalkBackLog log;
    Fill(log, 3);
    TalkBackLogInput cancel;
    cancel.cancel = true;
    log.Open();
    for (int i = 1; i <= 9; ++i) {
        EXPECT_TRUE(log.Update(cancel));
        EXPECT_EQ(log.GetState(), CTalkBackLog::Opening) << i;
    }
    log.Update(cancel);
    EXPECT_EQ(log.GetState(), CTalkBackLog::Shown);
    EXPECT_EQ(log.GetAlpha(), 100);

    log.Update(cancel);
    EXPECT_EQ(log.GetState(), CTalkBackLog::Closing);
    int frames = 0;
    while (log.GetState() == CTalkBackLog::Closing && frames < 20) {
        EXPECT_TRUE(log.Update({}));
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_FALSE(log.Update({})) << "a closed view reports it";
    EXPECT_EQ(log.Entries().size(), 3u) << "the pages stay for the next opening";
}

}  // namespace

namespace {

// The rows in view go into the text texture at their row numbers, names into plates.
// The back-log drawn into its textures with a grid font of 20 pixels.
class TalkBackLogOnScreen : public testing::Test {
protected:
    void SetUp() override
    {
        const auto font = WriteFnt(MakeGridFntDesc(20, {}, "page.png"));
        folder.Write("grid.fnt", std::string(font.begin(), font.end()));
        LoadBMFontSlot("grid.fnt", 0, 0, 0);
        InitGlyphDrawList();
    }
    void TearDown() override
    {
        ReleaseGlyphDrawList();
        ReleaseAllBMFontSlots();
    }

    TempDataFolder folder;
    RecordingGraphics graphics;
};

TEST_F(TalkBackLogOnScreen, RendersTheRowsInViewAndAPlatePerNamedEntry)
{
    // The talk sheet: header, selection frame cells and voice mark.
    const std::vector<uint8_t> sheet = WriteTga(1024, 128, std::vector<uint32_t>(1024 * 128, 0xFF203040u));
    folder.Write("BattleRes/talk/st_grp/talk00.tga", std::string(sheet.begin(), sheet.end()));
    {
        CTalkBackLog log;
        Fill(log, 30);  // entry i on rows 3i (name), 3i + 1 (line), 3i + 2 (empty)
        OpenFully(log);
        // Bottom-aligned at scroll 720 - (87 x 40 + 80): rows 72-89 lie between the header and
        // the screen's bottom, one spare row above.
        ASSERT_EQ(log.GetScroll(), -2840);
        EXPECT_EQ(log.RenderedFirstRow(), 72);
        EXPECT_EQ(log.RenderedLastRow(), 89);
        ASSERT_TRUE(log.TextTexture().HasTexture());
        const std::vector<int>& widths = log.TextTexture().texture().GetLineWidths();
        ASSERT_EQ(widths.size(), 90u);
        for (int32_t row = 0; row < 90; ++row) {
            EXPECT_EQ(widths[size_t(row)] > 0, row >= 72 && row % 3 == 1) << "row " << row;
        }
        for (int32_t plate = 0; plate < CTalkBackLog::kNamePlates; ++plate) {
            EXPECT_EQ(log.PlateEntry(plate), plate < 6 ? 24 + plate : -1) << "plate " << plate;
        }
        EXPECT_GT(log.Plate(0).GetWidestLine(), 0);

        // The host's scroll bar spans the list area (620 pixels of the 3,560 the list takes, no
        // name missing above), its thumb at the bottom of the list.
        static std::vector<int32_t> bar;
        TalkMenuDrawers drawers;
        drawers.scrollBar = [](int32_t x, int32_t y, int32_t first, int32_t visible, int32_t total, int32_t height,
                               uint32_t alpha, int32_t layer) { bar = {x, y, first, visible, total, height, int32_t(alpha), layer}; };
        // The selection frame: the sheet's cells 41-49 around the last entry (name row 87).
        static std::vector<int32_t> frame;
        drawers.nineCellFrame = [](int32_t y, int32_t width, int32_t height, D3DTEX_ST* texture, const int32_t (&cells)[9],
                                   uint32_t colour) {
            frame = {y, width, height, texture != nullptr ? 1 : 0, int32_t(colour >> 24)};
            frame.insert(frame.end(), std::begin(cells), std::end(cells));
        };
        log.Draw("", drawers);
        EXPECT_EQ(bar, (std::vector<int32_t>{1251, 100, 100 + 2840, 620, 3560, 620, 255, 800}));
        ASSERT_EQ(frame.size(), 14u) << "the frame is drawn from the sheet";
        EXPECT_EQ(frame[0], -2840 + 87 * kLineHeight - 29);
        EXPECT_EQ(frame[1], 1248);
        EXPECT_GT(frame[2], 63);
        EXPECT_EQ(frame[3], 1);
        EXPECT_EQ(frame[4], 255);
        EXPECT_EQ(std::vector<int32_t>(frame.begin() + 5, frame.end()),
                  (std::vector<int32_t>{41, 42, 43, 44, 45, 46, 47, 48, 49}));

        // Scrolling to the top renders the first rows instead.
        for (int i = 0; i < 200; ++i) log.Update({.upHeld = true, .fast = true});
        EXPECT_EQ(log.GetSelected(), 0);
        EXPECT_EQ(log.RenderedFirstRow(), 0);
        EXPECT_EQ(log.PlateEntry(0), 0);
        log.Reset();
        EXPECT_FALSE(log.TextTexture().HasTexture()) << "a reset talk frees the back-log's textures";
    }
}

TEST_F(TalkBackLogOnScreen, RowsTakeTheTalkTextGlyphScales)
{
    folder.Write("layout.ini", "[BACKLOG]\r\nNORMAL_FONT_H = 24\r\n");
    ASSERT_TRUE(LoadTalkMessageConfig("layout.ini"));
    // The width of the first entry's line row, with the font metrics as they stand.
    const auto lineWidth = [] {
        CTalkBackLog log;
        Fill(log, 1);
        OpenFully(log);
        const std::vector<int>& widths = log.TextTexture().texture().GetLineWidths();
        const int width = widths.size() > 1 ? widths[1] : -1;
        log.Reset();
        return width;
    };
    const int unscaled = lineWidth();
    EXPECT_GT(unscaled, 0);
    // Rows 4 and 5 of the font metrics: half as wide, as tall.
    folder.Write("BattleRes/talk/script/talk_font_draw_info.csv", "jp,24\r\n,11\r\n,5\r\n,-4\r\n,50\r\n,100\r\n");
    ASSERT_TRUE(LoadTalkFontDrawInfoForLanguage(0));
    const int scaled = lineWidth();
    EXPECT_GT(scaled, 0);
    EXPECT_LT(scaled, unscaled);
    std::filesystem::remove(folder.host_path("BattleRes/talk/script/talk_font_draw_info.csv"));
    EXPECT_FALSE(LoadTalkFontDrawInfoForLanguage(0)) << "the metrics back at their defaults";
    UnloadTalkMessageConfigs();
}

}  // namespace
