// The record texts and grades the player plates share.
#include "code/scene/charaselect/playerplate.h"

#include <gtest/gtest.h>

#include "host/storefront_client.h"
#include "host/storefront_hub.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/npaccount.h"
#include "platform/storefront/onlinecontext.h"

#include <optional>
#include <string>
#include <vector>

#include "code/btlfunc/world/btltables.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/savedata/systemsavedata.h"
#include "code/sysgrpfont/sysstring.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "network/match/matchsession.h"
#include "network/match/netmatchwords.h"
#include "network/profile/networkprofile.h"

namespace {

// Covers both directions of the time conversion: frames split into minutes, seconds and
// hundredths, and the packed word that carries the same three parts. The limits matter most,
// because a value past the top is held at 99:59:99 and a frame count of zero is not shown as
// 0:00:00.
TEST(PlateTime, FramesSplitPackAndUnpack)
{
    int32_t m = 0, s = 0, h = 0;
    // 359999 is the last frame count below 100 minutes: 99 minutes leave 3599 frames, which are 59
    // seconds and 59 frames, and 59 * 100 / 60 gives 98 after truncation. Hundredths of 99
    // therefore come from the cap and not from the division.
    SplitFramesToTime(359999, &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{99, 59, 98}));
    SplitFramesToTime(360000, &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{99, 59, 99}));
    // 3690 frames are one minute and 90 frames, so one second and 30 frames remain, and 30 / 60 of
    // a second is 50 hundredths.
    SplitFramesToTime(3600 + 90, &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{1, 1, 50}));
    // No time at all reads as the longest time.
    UnpackTime(PackFramesToTime(0), &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{99, 59, 99}));
    // The parts 1, 1 and 50 take one byte each from the top down; 50 is 0x32, which gives
    // 0x010132.
    EXPECT_EQ(PackFramesToTime(3600 + 90), 0x010132u);
    // Out-of-range parts are held at their largest values.
    UnpackTime(0x647F7Fu, &m, &s, &h);
    EXPECT_EQ((std::array{m, s, h}), (std::array{99, 59, 99}));
}

// Fixture for tests that format text. The string table and the current language are global state,
// so both are set before each test and put back afterwards; derived fixtures have to call these
// two methods themselves.
class PlateTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/str_jp/sysstring.ini", "[STRINGTABLE]\r\nYES=Yes\r\n");
        LoadSystemStrings();
        // The ids the plates read get plain words whatever the file's keys are.
        const std::pair<int32_t, const char*> words[] = {{94, "Battles"}, {95, "Wins"}, {96, "Rate"}, {97, " "},
                                                         {98, "%"},       {129, "win"}, {130, "wins"}, {176, "PT"}};
        for (const auto& [id, text] : words) SetSysString(id, text);
        // The record line is empty for languages above 8, so the tests start from a language
        // inside the range.
        SetCurrentLanguage(1);
    }
    void TearDown() override
    {
        FreeSysStrings();
        SetCurrentLanguage(0);
    }
    TempDataFolder folder_;
};

// Walks the record line from a full win rate down to its empty cases. The rate is truncated to
// tenths: 1 win in 3 matches gives 333 tenths, shown as 33.3%. Zero matches give 0.0% and do not
// divide by zero, and negative matches empty the line even when wins are given.
TEST_F(PlateTexts, RecordLinesWithTheirRates)
{
    struct Case {
        int32_t matches, wins;
        const char* text;
    };
    const Case cases[] = {
        {10, 10, "10 Battles 10 Wins Rate 100.0%"},
        {3, 1, "3 Battles 1 Wins Rate 33.3%"},
        {0, 0, "0 Battles 0 Wins Rate 0.0%"},
        {5, 0x7FFF, "5 Battles"},  // matches only
        {-1, 3, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatRecordText(c.matches, c.wins), c.text) << c.matches << "/" << c.wins;
    SetCurrentLanguage(9);
    EXPECT_EQ(FormatRecordText(3, 1), "");
    // The win count takes its words as arguments and still produces text under language 9, where
    // the record line above is empty. Zero has its own dashes, and one win takes the singular
    // word.
    EXPECT_EQ(FormatWinRecordText(0, "win", "wins"), "-----");
    EXPECT_EQ(FormatWinRecordText(1, "win", "wins"), "1 win");
    EXPECT_EQ(FormatWinRecordText(4, "win", "wins"), "4 wins");
}

TEST_F(PlateTexts, RankPointLinesAndColours)
{
    EXPECT_EQ(FormatRankPointText(1200, 0, 3), "PT     1200  RANK 3");
    // A non-zero change takes the place of the rank, so rank 3 is not in the text although it was
    // passed. Rank 21 in the next case is past the last rank and leaves the points alone.
    EXPECT_EQ(FormatRankPointText(1200, -15, 3), "PT     1200(-15)");
    EXPECT_EQ(FormatRankPointText(1200, 0, 21), "PT     1200");
    EXPECT_EQ(FormatRankPointText(-1, 0, 3), "");
    // The colour's red, green and blue come from the rank and the alpha from the argument:
    // 0x80FFFFFF keeps its 0x80 and loses its white. Ranks 5 and 6 lie on either side of a colour
    // change.
    EXPECT_EQ(GetRankColor(1, 0x80FFFFFFu), 0x80C896FFu);
    EXPECT_EQ(GetRankColor(5, 0xFF000000u), 0xFF5096FFu);
    EXPECT_EQ(GetRankColor(6, 0xFF000000u), 0xFFFF5050u);
    EXPECT_EQ(GetRankColor(15, 0xFF000000u), 0xFFE18C00u);
    EXPECT_EQ(GetRankColor(20, 0xFF000000u), 0xFFE1E100u);
    // Ranks outside 1..20 return the argument whole, with its own colour parts as well as its
    // alpha.
    for (int32_t rank : {0, -1, 21}) EXPECT_EQ(GetRankColor(rank, 0x12345678u), 0x12345678u);
}

TEST(PlateGrades, ScoreTimeAndSurvivalAgainstTheTable)
{
    // Five thresholds for each grading, best grade first: entries 0..4 are scores, 5..9 are times
    // in frames and 10..14 are survival wins. Scores and wins fall from entry to entry while times
    // rise, because a lower time is better.
    SinglePlayRankTable table{5000, 4000, 3000, 2000, 1000, 600, 1200, 1800, 2400, 3000, 50, 40, 30, 20, 10};
    EXPECT_EQ(GetScoreGrade(table, 5000), 5);
    // 2500 misses the 3000 needed for grade 3 and reaches the 2000 of grade 2. A score equal to a
    // threshold earns its grade, as 5000 does for grade 5.
    EXPECT_EQ(GetScoreGrade(table, 2500), 2);
    EXPECT_EQ(GetScoreGrade(table, 999), 0);
    // The low 32 bits of 1 << 33 are all zero, so a comparison cut to 32 bits would see a score of
    // 0 and give grade 0.
    EXPECT_EQ(GetScoreGrade(table, uint64_t(1) << 33), 5);
    EXPECT_EQ(GetTimeGrade(table, 600), 5);
    // A time may equal its limit but not pass it: 1201 is one frame over the 1200 of grade 4 and
    // falls to grade 3, whose limit is 1800.
    EXPECT_EQ(GetTimeGrade(table, 1201), 3);
    EXPECT_EQ(GetTimeGrade(table, 3001), 0);
    // Zero frames count as no time and get the lowest grade, although 0 is below the 600 frames of
    // grade 5.
    EXPECT_EQ(GetTimeGrade(table, 0), 0);
    EXPECT_EQ(GetSurvivalGrade(table, 35), 3);
    EXPECT_EQ(GetSurvivalGrade(table, 9), 0);
    const SinglePlayRankTable zero{};
    // With an all-zero table the gradings part ways: a score of 0 already reaches a threshold of 0
    // and gets grade 5, while a time of 0 still gets grade 0.
    EXPECT_EQ(GetTimeGrade(zero, 0), 0);
    EXPECT_EQ(GetScoreGrade(zero, 0), 5);
    EXPECT_EQ(GetScoreGrade(zero, 12345), 5);
}

// The table takes the second cell of each row in file order. An empty cell still uses up its
// entry, so B's 30000 lands in entry 2 and not in entry 1, and entries past the last row read as
// 0.
TEST(PlateGrades, RankTableFromItsFileWithEmptyCellsZero)
{
    TempDataFolder folder;
    folder.Write("System/str_jp/SinglePlayRankText.csv", "S,90000\r\nA,\r\nB,30000\r\n");
    ASSERT_TRUE(LoadSinglePlayRankText());
    const auto& table = GetSinglePlayRankTable();
    EXPECT_EQ(table[0], 90000u);
    EXPECT_EQ(table[1], 0u);
    EXPECT_EQ(table[2], 30000u);
    EXPECT_EQ(table[19], 0u);
}


// Records what a plate draws, in order.
struct PlateItem {
    // The sink fills these fields by position, so their order has to match the brace lists in Text
    // and Image; a field inserted in the middle would shift the values after it.
    bool image = false;
    int32_t font = 0, x = 0, y = 0, align = 0, w = 0, h = 0, sy = 0;
    std::string text;
    uint32_t colour = 0;
    int32_t layer = 0;
};
// Stands in for the draw list, so a plate can be drawn without textures or fonts and its output
// read back. The texture pointer and the source x, width and height are dropped; of the source
// rectangle the top edge is kept, which tells atlas and banner rows apart.
class RecordingPlateSink : public IPlateSink {
public:
    void Text(int32_t font, int32_t x, int32_t y, int32_t align, const char* text, uint32_t colour, int32_t layer) override
    {
        items.push_back({false, font, x, y, align, 0, 0, 0, text, colour, layer});
    }
    // A fixed 10 pixels a character makes positions that depend on text width predictable: "Rook"
    // is 40 wide, so centred on 260 it starts at 240.
    int32_t TextWidth(int32_t, const char* text) override { return int32_t(std::string(text).size()) * 10; }
    void Image(D3DTEX_ST*, int32_t x, int32_t y, int32_t w, int32_t h, int32_t, int32_t sy, int32_t, int32_t,
               uint32_t colour, int32_t layer) override
    {
        items.push_back({true, 0, x, y, 0, w, h, sy, "", colour, layer});
    }
    void ResetFontScale() override { ++resets; }
    // The text item that starts with the words, or null.
    const PlateItem* FindText(const std::string& start) const
    {
        // Gives the first match in draw order, and matches at the start of the text, so "PT" does
        // not find "RANK PT". The pointer goes into `items`: clearing the list or drawing again
        // can leave it dangling, so look the text up again after either.
        for (const PlateItem& i : items)
            if (!i.image && i.text.rfind(start, 0) == 0) return &i;
        return nullptr;
    }
    std::vector<PlateItem> items;
    int32_t resets = 0;
};

// A plate of side 1 with a profile, four (never drawn) layers and a record for character 3.
class PlateDrawing : public PlateTexts {
protected:
    // The base set-up runs first because it loads the string table that string 177 is then written
    // into. The sink has to be in place before a test draws.
    void SetUp() override
    {
        PlateTexts::SetUp();
        SetSysString(177, "RANK PT");
        SetPlateSink(&sink);
        CPlayerResult& record = GetSidePlayerResult(1);
        record.inUse = 1;
        record.SetPlayerName("Rook");
        // With 5000 stored points, a change of 1250 means the battle plate starts its count at
        // 3750.
        record.lastRatingChange = 1250;
        PlayerCharaRecord& c = GetSideCharaRecord(1, 3);
        c.matches = 3;
        c.wins = 1;
        // The stored rank counts from 0 while the shown rank counts from 1.
        c.rank = 0;
        c.points = 5000;
        record.SetGuild("Harbour");
        record.SetProfileSlot(3, 2);  // the card base that shows the guild
        plate.owner = 1;
        plate.side = 1;
        plate.chara = 3;
        // The layers need only be non-null for the plate to count as loaded. The recording sink
        // ignores the texture pointer, so the address of the sink itself serves.
        for (D3DTEX_ST*& layer : plate.layers) layer = reinterpret_cast<D3DTEX_ST*>(&sink);
    }
    void TearDown() override
    {
        // The global sink pointer must let go of the member `sink` before the fixture is
        // destroyed. The side record is shared between tests as well, so its fields are put back
        // here, and the base tear-down comes last.
        SetPlateSink(nullptr);
        GetSidePlayerResult(1).inUse = 0;
        GetSidePlayerResult(1).lastRatingChange = 0;
        ResetSideCharaRecords();
        GetSidePlayerResult(1).SetGuild("");
        GetSidePlayerResult(1).SetProfileSlot(3, 0);
        PlateTexts::TearDown();
    }
    RecordingPlateSink sink;
    PLAYER_PLATE plate;
};

TEST_F(PlateDrawing, StandardPlatePlacesNameRecordRankGuildAndLayers)
{
    plate.Draw(100, 200, 0x80, 300);
    const PlateItem* name = sink.FindText("Rook");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ((std::array{name->font, name->x, name->y, name->align, name->layer}), (std::array{4, 260, 250, 1, 301}));
    EXPECT_EQ(name->colour, 0x80FFFFFFu);
    const PlateItem* record = sink.FindText("3 Battles 1 Wins");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((std::array{record->x, record->y}), (std::array{380, 278}));
    EXPECT_NE(record->text.find("33.3"), std::string::npos);
    const PlateItem* rank = sink.FindText("PT");
    ASSERT_NE(rank, nullptr);
    EXPECT_NE(rank->text.find("RANK 1"), std::string::npos) << "rank 0 of the record shows as rank 1";
    EXPECT_EQ((std::array{rank->x, rank->y}), (std::array{380, 298}));
    // The alpha of 0x80 passed to Draw reaches each text colour checked here, while the colour
    // parts come from the rank, the guild or plain white.
    EXPECT_EQ(rank->colour, 0x80C896FFu);
    const PlateItem* guild = sink.FindText("Harbour");
    ASSERT_NE(guild, nullptr);
    EXPECT_EQ((std::array{guild->x, guild->y, guild->layer}), (std::array{356, 320, 301}));
    EXPECT_EQ(guild->colour, 0x8050D2FFu);
    int32_t layers = 0;
    for (const PlateItem& i : sink.items)
        if (i.image && i.x == 100 && i.y == 200 && i.w == 512 && i.h == 176 && i.layer == 300 && i.colour == 0x80FFFFFFu) ++layers;
    EXPECT_EQ(layers, 4);
    EXPECT_EQ(sink.resets, 1);

    // Without an owner, a character or its layers nothing is drawn.
    sink.items.clear();
    // One missing layer out of four is enough to suppress the whole plate, its texts included.
    plate.layers[2] = nullptr;
    plate.Draw(100, 200, 0xFF, 300);
    EXPECT_TRUE(sink.items.empty());
}

TEST_F(PlateDrawing, BattlePlateCountsTheGainInAndWinnerPanelPicksItsBanner)
{
    // Progress 0 is the start of the count: 5000 - 1250 = 3750 points, with the whole gain still
    // shown above them. The points are right-aligned at x + 184, and the y values count from the
    // plate's fixed top at 48: 108 down for the points, 86 for the change and 50 for the name.
    plate.DrawBattlePlate(40, 0xFF, 500, 0);
    const PlateItem* points = sink.FindText("PT");
    ASSERT_NE(points, nullptr);
    EXPECT_NE(points->text.find(" 3750"), std::string::npos) << points->text;
    EXPECT_EQ((std::array{points->x, points->y, points->align}), (std::array{224, 156, 2}));
    const PlateItem* change = sink.FindText("+1,250");
    ASSERT_NE(change, nullptr) << "the whole gain, grouped";
    EXPECT_EQ((std::array{change->x, change->y}), (std::array{224, 134}));
    EXPECT_EQ(change->colour, 0xFFFFFF00u);
    ASSERT_NE(sink.FindText("Rook"), nullptr);
    EXPECT_EQ(sink.FindText("Rook")->y, 98);

    sink.items.clear();
    plate.DrawBattlePlate(40, 0xFF, 500, 1000);
    EXPECT_NE(sink.FindText("PT")->text.find(" 5000"), std::string::npos);
    // A remaining change of zero gives no text at all, neither "+0" nor "-0".
    EXPECT_EQ(sink.FindText("+"), nullptr) << "no change text at the end";
    EXPECT_EQ(sink.FindText("-"), nullptr);

    // A loss shows in red.
    sink.items.clear();
    GetSidePlayerResult(1).lastRatingChange = -40;
    plate.DrawBattlePlate(40, 0xFF, 500, 0);
    ASSERT_NE(sink.FindText("-40"), nullptr);
    EXPECT_EQ(sink.FindText("-40")->colour, 0xFFFF0000u);

    // The win panel shows the panel character's record and the winner or loser banner row.
    for (const int32_t winner : {1, 0}) {
        sink.items.clear();
        // The win panel takes its character from this per-side value and not from the plate's own
        // `chara`: once it is -1 below, nothing is drawn although `plate.chara` is still 3.
        PanelChara(1) = 3;
        plate.DrawWinnerPanel(700, winner);
        ASSERT_NE(sink.FindText("Rook"), nullptr);
        EXPECT_EQ((std::array{sink.FindText("Rook")->x, sink.FindText("Rook")->y}), (std::array{948, 323}));
        bool banner = false;
        for (const PlateItem& i : sink.items)
            banner = banner || (i.image && i.y == 278 && i.w == 256 && i.sy == (winner != 0 ? 0 : 32));
        EXPECT_TRUE(banner) << winner;
    }
    PanelChara(1) = -1;
    sink.items.clear();
    plate.DrawWinnerPanel(700, 1);
    EXPECT_TRUE(sink.items.empty()) << "no panel character, no panel";
}

// The win demo's panels slide in over 30 frames from their screen sides; a side without a character
// or with a guest record shows none.
TEST_F(PlateDrawing, WinDemoPanelsSlideInAndSkipGuestsAndEmptySides)
{
    struct Case {
        int32_t side, frames, x;
    };
    // At frame 15, t is 0.5 and the offset 0.25 * 500 = 125, so side 1 stands at 834 + 125 = 959.
    // Side 0 comes from the left and starts at 16 - 500 = -484. Frame 90 shows that the offset
    // stays at 0 once the slide is over.
    for (const Case c : {Case{1, 0, 1334}, Case{1, 15, 959}, Case{1, 30, 834}, Case{1, 90, 834}, Case{0, 0, -484},
                         Case{0, 30, 16}}) {
        EXPECT_EQ(WinDemoRecordPanelX(c.side, c.frames), c.x) << c.side << " " << c.frames;
    }

    WinDemoRecordPanel panel;
    panel.winnerSide = 0;
    // At 30 frames the slide has ended, so side 1's panel is at x 834 and its name at 834 + 248 =
    // 1082, the same offset as in DrawWinnerPanel.
    panel.frames = 30;
    panel.charas = {-1, 3};
    // The guest flag belongs to the shared side record, so the old value is kept and written back
    // at the end.
    const int32_t savedGuest = GetSidePlayerResult(1).guest;
    GetSidePlayerResult(1).guest = 0;
    EXPECT_TRUE(DrawWinDemoRecordPanel(panel));
    const PlateItem* name = sink.FindText("Rook");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ((std::array{name->x, name->y}), (std::array{1082, 323}));
    ASSERT_NE(sink.FindText("3 Battles 1 Wins"), nullptr);
    EXPECT_EQ(sink.FindText("3 Battles 1 Wins")->y, 356);
    int32_t loserRows = 0, images = 0;
    for (const PlateItem& i : sink.items) {
        images += i.image ? 1 : 0;
        loserRows += i.image && i.y == 278 && i.sy == 32 ? 1 : 0;
        EXPECT_TRUE(!i.image || i.x == 834) << "side 0 has no character";
    }
    // The panel's pictures are left null here, yet their draws reach the sink and are counted.
    EXPECT_EQ(images, 3);
    EXPECT_EQ(loserRows, 1) << "side 1 lost: its bar shows the lower row";

    sink.items.clear();
    GetSidePlayerResult(1).guest = 1;
    EXPECT_FALSE(DrawWinDemoRecordPanel(panel));
    EXPECT_TRUE(sink.items.empty()) << "a guest has no panel";
    GetSidePlayerResult(1).guest = savedGuest;
}

TEST(PlatePoints, ChangeTextsAreSignedAndGrouped)
{
    // The pairs sit around the grouping limit: 999 has no comma and 1000 has one. The sign stands
    // before the first digit and does not count towards a group.
    const std::pair<int32_t, const char*> cases[] = {
        {5, "+5"}, {-5, "-5"}, {999, "+999"}, {1000, "+1,000"}, {-123456, "-123,456"}, {1234567, "+1,234,567"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatPointChange(value), text);
}

TEST(BattlePlate, PointsCountUpWhileTheChangeCountsDown)
{
    struct Case {
        int32_t progress;
        BattlePlatePoints expected;
    };
    // Points and change add up to the new total at each step: 1170 + 30, 1185 + 15, 1200 + 0. At
    // 999 the remaining change is 30 * 1 / 1000, which truncates to 0, so the final points show
    // one step early.
    const Case cases[] = {{0, {1170, 30}}, {500, {1185, 15}}, {1000, {1200, 0}}, {999, {1200, 0}}};
    for (const Case& c : cases) {
        const BattlePlatePoints p = BattlePlatePointsAt(1200, 30, c.progress);
        EXPECT_EQ(p.points, c.expected.points) << c.progress;
        EXPECT_EQ(p.change, c.expected.change) << c.progress;
    }
    // A loss counts the other way.
    EXPECT_EQ(BattlePlatePointsAt(900, -20, 0).points, 920);
}

TEST(BattlePlate, RankGaugeMovesFromTheOldPointsToTheNew)
{
    // Grade and step stay the same while the points go from -100 to 100. That range maps onto a
    // bar of 0 to 106 pixels, so halfway through the 120 frames the points are 0 and the bar is 53
    // wide.
    const RankChangeRecord same{0, 3, 3, 1, 1, -100, 100};
    EXPECT_EQ(RankGaugeBarWidth(same, 10, 0), 0) << "before the flow's state 11: the old points";
    EXPECT_EQ(RankGaugeBarWidth(same, 11, 0), 0);
    EXPECT_EQ(RankGaugeBarWidth(same, 11, 60), 53);
    EXPECT_EQ(RankGaugeBarWidth(same, 11, 120), 106);
    EXPECT_EQ(RankGaugeBarWidth(same, 12, 0), 106);
    // On a promotion the bar runs to full and ignores the new points while it moves; -100 would
    // otherwise empty it. Once state 11 is over it rests at 53, again whatever the new points are.
    const RankChangeRecord up{0, 3, 4, 1, 0, 80, -100};
    EXPECT_EQ(RankGaugeBarWidth(up, 11, 120), 106) << "a higher grade fills the bar";
    EXPECT_EQ(RankGaugeBarWidth(up, 12, 0), 53) << "afterwards it stands at half";
    // Dropping a step empties the bar by the end of the animation, although the new points of 50
    // would put it past the middle.
    const RankChangeRecord stepDown{0, 3, 3, 2, 1, 0, 50};
    EXPECT_EQ(RankGaugeBarWidth(stepDown, 11, 120), 0);
}

}  // namespace

// An online match of a kind for the duration of a test; offline again at the end.
class OnlinePlate : public PlateDrawing {
protected:
    // Marks the match stream as a network battle as well as setting the two match fields. `kind`
    // goes into `onlineMode` and `subKind` into `matchKind`, so read the cases below with that
    // mapping in mind.
    void SetOnline(int32_t kind, int32_t subKind)
    {
        MatchSession& session = GetMatchSession();
        session.stream.SetNetworkBattle();
        session.onlineMode = kind;
        session.matchKind = subKind;
    }
    // Signs the local player in to a storefront of the test's own; the player's account id.
    uint64_t SignInLocally()
    {
        binding_.emplace(context_);
        context_.client = hub_.Connect("local");
        // Starts at 0 so that a failed sign-in can be told from a real account; the callers assert
        // that the result is not 0.
        uint64_t local = 0;
        GetLocalAccountId(&local);
        return local;
    }
    void TearDown() override
    {
        // The session, the stream and the side profile are global, so they return to offline here
        // even when an assertion ended the test early. The base tear-down follows.
        GetMatchSession().onlineMode = GetMatchSession().matchKind = 0;
        GetMatchStream().ClearNetworkBattle();
        ClearSideProfile(1);
        PlateDrawing::TearDown();
    }
    // Members are destroyed in reverse order, so the binding goes before the context it was built
    // on, and the context before the hub its client came from. Keep this order.
    host::store::Hub hub_{host::store::HubOptions{}};
    OnlineContext context_;
    std::optional<OnlineContextBinding> binding_;
};

// Ties the board mode to what the online plate draws: mode 0 leaves the sink empty, while modes 1
// and 2 both give the account name and four layers.
TEST_F(OnlinePlate, BoardModeByMatchKindPicksTheProfilePlate)
{
    EXPECT_EQ(GetPlateBoardMode(), 0) << "offline";
    plate.DrawOnlinePlate(60, 100);
    EXPECT_TRUE(sink.items.empty()) << "offline the online plate draws nothing";

    struct Case {
        int32_t kind, subKind, mode;
    };
    // The plate shows the storefront name of the side's account, not the record's own name.
    const uint64_t account = SignInLocally();
    ASSERT_NE(account, 0u);
    // The online plate looks its name up through this account id, which is why "Rook" from the
    // record must not turn up below.
    GetSidePlayerResult(1).accountId = account;
    const std::string persona = GetPersonaName(account);
    ASSERT_FALSE(persona.empty());
    const Case cases[] = {{1, 1, 2}, {1, 2, 1}, {2, 0, 1}, {1, 0, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        SetOnline(c.kind, c.subKind);
        EXPECT_EQ(GetPlateBoardMode(), c.mode) << c.kind << "/" << c.subKind;
        sink.items.clear();
        plate.DrawOnlinePlate(60, 100);
        if (c.mode == 0) {
            EXPECT_TRUE(sink.items.empty()) << c.kind << "/" << c.subKind;
            continue;
        }
        EXPECT_EQ(sink.FindText("Rook"), nullptr);
        const PlateItem* name = sink.FindText(persona);
        ASSERT_NE(name, nullptr) << c.kind << "/" << c.subKind;
        EXPECT_EQ((std::array{name->x, name->y, name->layer}), (std::array{132, 572, 992})) << "the name beside the card at (x, 520)";
        // Only the top byte is compared, because the name's colour parts come from the online name
        // colours. The alpha of 100 is the 0x64 in the layers' colour.
        EXPECT_EQ(name->colour >> 24, 100u) << "the value is the plate's alpha";
        int32_t layers = 0;
        for (const PlateItem& i : sink.items) {
            // The width picks out the plate layers; other images, such as a rank emblem, are
            // passed over.
            if (!i.image || i.w != 512) continue;
            ++layers;
            EXPECT_EQ((std::array{i.x, i.y, i.h, i.layer}), (std::array{60, 520, 176, 991}));
            EXPECT_EQ(i.colour, 0x64FFFFFFu);
        }
        EXPECT_EQ(layers, 4);
    }
    GetSidePlayerResult(1).accountId = 0;

    // A plate that is not ready (a layer missing) draws nothing in any mode.
    SetOnline(2, 0);
    sink.items.clear();
    // The match kind just set is one that draws, so the missing layer alone accounts for the empty
    // sink.
    plate.layers[0] = nullptr;
    plate.DrawOnlinePlate(60, 100);
    EXPECT_TRUE(sink.items.empty());
}

TEST_F(OnlinePlate, RankIconFollowsTheSideProfileOnlyOnline)
{
    CNetworkPlayerProfile& profile = GetSideProfile(1);
    profile.stored.rank = 3;
    profile.stored.subRank = 2;
    // Recognises an icon by its 32 x 32 size and reads the sink afresh on each call. It returns
    // copies, so the result outlives a later clear of the list.
    const auto icons = [&] {
        std::vector<PlateItem> found;
        for (const PlateItem& i : sink.items)
            if (i.image && i.w == 32 && i.h == 32) found.push_back(i);
        return found;
    };
    plate.Draw(100, 200, 0xFF, 300);
    EXPECT_TRUE(icons().empty()) << "offline no rank icon";

    SetOnline(1, 1);
    sink.items.clear();
    plate.Draw(100, 200, 0xFF, 300);
    ASSERT_EQ(icons().size(), 1u);
    // The name "Rook" is 40 wide in the recording sink: it starts at 260 - 20; the icon stands the
    // online offset (40) left of it and 16 pixels up.
    EXPECT_EQ((std::array{icons()[0].x, icons()[0].y, icons()[0].sy, icons()[0].layer}), (std::array{200, 244, 96, 302}));

    // Grades and steps outside the atlas draw nothing.
    for (const auto& [grade, step] : {std::pair{7, 0}, {-1, 0}, {0, 4}, {0, -1}}) {
        sink.items.clear();
        DrawRankIcon(grade, step, 0, 0, 0xFFFFFFFFu, 1);
        EXPECT_TRUE(sink.items.empty()) << grade << "/" << step;
    }

    // A rank-match side with too many disconnections carries the mark: its select-panel name is red.
    sink.items.clear();
    plate.DrawSelectPanel(400);
    EXPECT_EQ(sink.FindText("Rook")->colour, 0xFFFFFFFFu);
    // 20 disconnections in 50 matches are enough for the mark; setting the count back to 0 further
    // down removes it.
    profile.disconnectCount = 20;
    profile.matchCount = 50;
    sink.items.clear();
    plate.DrawSelectPanel(400);
    EXPECT_EQ(sink.FindText("Rook")->colour, 0xFFFF0000u);
    ASSERT_EQ(icons().size(), 1u);
    // The name is centred on 400 and 40 wide, so it starts at 380, and the icon stands 40 to the
    // left of that.
    EXPECT_EQ((std::array{icons()[0].x, icons()[0].y}), (std::array{340, 486}));

    // The panel knows only the mark: the local player's own side is red too when marked, white
    // when not (the name colours of the battle and result screens do not apply here).
    const uint64_t local = SignInLocally();
    ASSERT_NE(local, 0u);
    // Gives side 1's profile the signed-in account, which makes it the local player's own side.
    profile.accountId = local;
    sink.items.clear();
    plate.DrawSelectPanel(400);
    EXPECT_EQ(sink.FindText("Rook")->colour, 0xFFFF0000u);
    profile.disconnectCount = 0;
    sink.items.clear();
    plate.DrawSelectPanel(400);
    EXPECT_EQ(sink.FindText("Rook")->colour, 0xFFFFFFFFu);
    profile.accountId = 0;
}

// A player match in a room: the standard plate leaves its record lines out, the select panel
// shows the character's match count alone; other matches show the whole record.
TEST_F(OnlinePlate, PlayerMatchShowsNoWinRecord)
{
    // The select panel reads the side's panel character, so it has to be set before that panel is
    // drawn; the last line of the test puts back -1 for the tests that follow.
    plate.SetPanelChara(3);
    SetOnline(2, 0);
    plate.Draw(100, 200, 0xFF, 300);
    EXPECT_EQ(sink.FindText("3 Battles"), nullptr);
    EXPECT_EQ(sink.FindText("PT"), nullptr);
    ASSERT_NE(sink.FindText("Harbour"), nullptr) << "the guild text stays";
    sink.items.clear();
    plate.DrawSelectPanel(400);
    const PlateItem* record = sink.FindText("3 Battles");
    ASSERT_NE(record, nullptr);
    // The whole text is compared because the search matches beginnings and would also accept "3
    // Battles 1 Wins".
    EXPECT_EQ(record->text, "3 Battles");
    EXPECT_EQ((std::array{record->x, record->y, record->layer}), (std::array{400, 524, 451}));

    SetOnline(1, 1);
    sink.items.clear();
    plate.DrawSelectPanel(400);
    ASSERT_NE(sink.FindText("3 Battles 1 Wins"), nullptr);
    sink.items.clear();
    plate.Draw(100, 200, 0xFF, 300);
    ASSERT_NE(sink.FindText("3 Battles 1 Wins"), nullptr);
    PanelChara(1) = -1;
}

TEST(PlatePoints, ShownPointsRampInFromFrame150)
{
    const std::array<int32_t, 2> stored{1200, -600};
    struct Case {
        int32_t frames;
        std::array<int32_t, 2> shown;
    };
    // The share shown is (frames - 150) / 120: frame 210 gives half, and frame 269 gives 119 / 120
    // of 1200, which is 1190. Negative points ramp in the same way, and from frame 270 the stored
    // values stand.
    const Case cases[] = {{149, {-1, -1}}, {150, {0, 0}}, {210, {600, -300}}, {269, {1190, -595}}, {270, {1200, -600}}, {900, {1200, -600}}};
    for (const Case& c : cases) {
        // -1 is a start value the ramp does not produce in these cases, so at frame 149 it shows
        // that nothing was written, while at frame 150 a real 0 was.
        DisplayedPlayerPoints(0) = DisplayedPlayerPoints(1) = -1;
        RampPlayerPointDisplay({1, false, true, true, c.frames}, stored);
        EXPECT_EQ((std::array{DisplayedPlayerPoints(0), DisplayedPlayerPoints(1)}), c.shown) << c.frames;
    }
    // Outside a versus battle with records, in a demo, with the flow stopped or the display off: untouched.
    const PointRampState idle[] = {{0, false, true, true, 200}, {1, true, true, true, 200}, {2, false, false, true, 200}, {2, false, true, false, 200}};
    // At frame 200 a running ramp would write 1200 * 50 / 120 = 500, so a value still at -1 means
    // the call returned without touching it.
    for (const PointRampState& s : idle) {
        DisplayedPlayerPoints(0) = -1;
        RampPlayerPointDisplay(s, stored);
        EXPECT_EQ(DisplayedPlayerPoints(0), -1) << s.battleMode;
    }
}
