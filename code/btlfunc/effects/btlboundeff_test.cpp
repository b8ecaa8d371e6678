/*
 * Checks how a character's numbered texts are read and looked up, how the bound effect table loads
 * and drives a fighter, and how a text is stored in a state image. The text tests write a real
 * file and load it by path, while the table tests feed a fake source. The effect tests set the
 * fighter's frame counters by hand instead of stepping a battle, so each expected value follows
 * from the numbers beside it.
 */
#include "code/btlfunc/effects/btlboundeff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "code/btlfunc/world/battlefixture.h"
#include "code/loadcharaset/tablesource.h"

namespace {

using namespace battletest;
namespace fs = std::filesystem;

// Owns a text file in the working folder for the length of one test. The random part of the name
// keeps runs that share the folder apart.
class StringFile {
public:
    explicit StringFile(const std::string& text)
    {
        // The file layer reads paths relative to the working folder.
        path_ = fs::path("zv-pcstring-" + std::to_string(std::random_device{}()) + ".txt");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test loads it. Binary mode keeps the \r\n line ends exactly as given.
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~StringFile() { fs::remove(path_); }
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

TEST(CharaStrings, FileNumbersReferencesAndCuts)
{
    // Longer than kMaxText, so the loaded value must come back cut to that length.
    const std::string longValue(600, 'x');
    StringFile file("[data]\r\n001=first\r\n004=abc  // comment\r\n007=" + longValue + "\r\n");
    CBtlPcString s;
    s.LoadFile(file.Path().c_str());
    // The size is the highest number plus one, 7 + 1 = 8, although the file has only three
    // entries. The gaps, such as 2, read as empty texts.
    EXPECT_EQ(s.Size(), 8u);
    EXPECT_EQ(s.Get(1), "first");
    EXPECT_EQ(s.Get(2), "");
    EXPECT_EQ(s.Get(4), "abc");
    EXPECT_EQ(s.Get(7).size(), CBtlPcString::kMaxText);
    // Numbers below zero or beyond the end read as empty rather than failing.
    EXPECT_EQ(s.Get(-1), "");
    EXPECT_EQ(s.Get(900), "");

    // Resolve keeps two cases apart: nullopt means the text is no reference at all, while an empty
    // string means a well-formed reference to a number without a text. A number too large for 32
    // bits still counts as a reference and resolves to empty.
    const struct {
        const char* text;
        std::optional<std::string> resolved;
    } refs[] = {
        {"@C4", "abc"}, {"@C9", ""}, {"@X4", std::nullopt}, {"@C-1", std::nullopt}, {"plain", std::nullopt},
        {"@C", std::nullopt}, {"@C99999999999", ""},
    };
    for (const auto& r : refs) EXPECT_EQ(s.Resolve(r.text), r.resolved) << r.text;

    // Setting a number past the end grows the list from 8 to 11 entries.
    s.Set(10, "ten");
    EXPECT_EQ(s.Size(), 11u);
    EXPECT_EQ(s.Get(10), "ten");

    CBtlPcString missing;
    missing.LoadFile("./no/such/_string.txt");
    EXPECT_EQ(missing.Size(), 0u);
}

TEST(CharaStrings, FilePathFromTheShortName)
{
    EXPECT_EQ(CharaStringFilePath("hero"), "./data/Hero/_string.txt");
    // A name that could leave the data folder gives no path.
    for (const char* bad : {"", "../x", "a/b", "a\\b", "c:x"}) EXPECT_EQ(CharaStringFilePath(bad), "") << bad;
}

CTableValue BoundEffectEntry(std::vector<std::pair<std::string, CTableValue>> slots)
{
    return CTableValue::Table(std::move(slots));
}

TEST(BoundEffects, TableLoading)
{
    CFakeTableSource vm;
    vm.AddFile("./data/BoundEff.txt",
               {{"Chara_BoundEff_Table",
                 BoundEffectEntry({{"Status",
                         CTableValue::Array({CTableValue(),
                                             BoundEffectEntry({{"times", CTableValue::Int(0x114)},
                                                    {"effinterval", CTableValue::Int(4)},
                                                    {"color", CTableValue::Array({CTableValue::Int(0xFF0000),
                                                                                  CTableValue()})}})})}})}});
    BOUND_EFF_TABLE t;
    ASSERT_TRUE(t.Load(vm));
    // The null at index 0 still takes a slot, so numbers match the positions in the table and
    // Entry(0) is null.
    EXPECT_EQ(t.Size(), 2u);
    EXPECT_EQ(t.Entry(0), nullptr);
    ASSERT_NE(t.Entry(1), nullptr);
    // The entry has no effpos, so the default stays.
    EXPECT_EQ(t.Entry(1)->effpos, -1);
    EXPECT_EQ(t.Entry(1)->colorCount, 2);
    EXPECT_EQ(t.Entry(1)->colors[1], -1) << "a null colour reads -1";

    SyntheticBattle b;
    // 0x114 is 276, and the frame counter takes only its low byte, 0x14 or 20 frames.
    t.Start(b.P(0), 1);
    EXPECT_EQ(b.P(0).boundEffectFrames, 0x14) << "the low byte of times";
    t.Start(b.P(0), 5);
    EXPECT_EQ(b.P(0).boundEffectNumber, 1) << "a number beyond the table changes nothing";

    CFakeTableSource disabled;
    disabled.AddFile("./data/BoundEff.txt", {{"Chara_BoundEff_Table", BoundEffectEntry({{"NotUse", CTableValue::Int(0)}})}});
    BOUND_EFF_TABLE off;
    EXPECT_FALSE(off.Load(disabled)) << "NotUse 0 is not null: the file is disabled";
    EXPECT_FALSE(off.loaded);

    CFakeTableSource none;
    BOUND_EFF_TABLE empty;
    EXPECT_FALSE(empty.Load(none));
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(BoundEffects, SpawnIntervalAndColourBlend)
{
    SyntheticBattle b;
    CJudraDataPtr common = MakeData({{2, {FrameDef{60, 3}}}});
    // The pointer refers to data that is destroyed before the battle, because it is declared after
    // it. The test therefore clears the pointer again at its end.
    b.world.CommonEffectPlayer().patternTable = common.get();
    BOUND_EFF_ENTRY e;
    e.effinterval = 4;
    e.effpos = 2;
    std::vector<int> spawnedAt;
    // Counts the remaining frames down by hand. With an interval of 4 an effect is due when the
    // remaining count is a multiple of 4, so 20 is the first and 4 the last.
    for (int left = 20; left >= 1; --left) {
        b.P(0).boundEffectFrames = uint8_t(left);
        // A spawn shows only as a larger effect count after Update.
        const int32_t before = b.world.effectList.count;
        e.Update(b.P(0));
        if (b.world.effectList.count > before) spawnedAt.push_back(left);
    }
    EXPECT_EQ(spawnedAt, (std::vector<int>{20, 16, 12, 8, 4}));
    // Every spawn lies inside the fighter's boxes.
    PL_EFFECT* last = b.world.effectList.At(b.world.effectList.count - 1);
    ASSERT_NE(last, nullptr);
    // The position is random, so only its range can be checked: 12 * 128 units either side of the
    // fighter, with the upper edge excluded.
    EXPECT_GE(chara::WorldX(*last), b.P(0).posX - 12 * 128);
    EXPECT_LT(chara::WorldX(*last), b.P(0).posX + 12 * 128);

    BOUND_EFF_ENTRY c;
    c.colorinterval = 10;
    c.colortype = 2;
    c.colorCount = 2;
    c.colors = {0xFF0000, 0x0000FF};
    b.P(0).boundEffectNumber = 1;
    b.P(0).boundEffectFrames = 5;
    // 15 is 5 frames into an interval of 10, so each channel is half of 255, cut to 127 or 0x7F,
    // and the top byte is always 0xFF here.
    b.P(0).updateCounters[0] = 15;
    EXPECT_EQ(uint32_t(c.GetColor(b.P(0))), 0xFF7F007Fu) << "halfway from red to blue";
    b.P(0).updateCounters[0] = 25;
    EXPECT_EQ(uint32_t(c.GetColor(b.P(0))), 0xFF7F007Fu) << "halfway from blue back to red";
    // An exact multiple of the interval gives an unmixed colour: 10 / 10 = 1, the second entry,
    // blue.
    b.P(0).updateCounters[0] = 10;
    EXPECT_EQ(uint32_t(c.GetColor(b.P(0))), 0xFF0000FFu);
    // The effect number is still 1, so it is the frame count reaching 0 that ends the colour.
    b.P(0).boundEffectFrames = 0;
    EXPECT_EQ(c.GetColor(b.P(0)), -1);
    b.world.CommonEffectPlayer().patternTable = nullptr;
}

TEST(StateStrings, LengthThenBytes)
{
    bytes::ByteWriter out;
    EXPECT_EQ(WriteStateString(out, "abc"), 7u);
    EXPECT_EQ(out.data(), (std::vector<uint8_t>{0, 0, 0, 3, 'a', 'b', 'c'}));
    std::string text = "keep";
    bytes::ByteReader in(out.data());
    EXPECT_EQ(ReadStateString(text, in), 7u);
    EXPECT_EQ(text, "abc");
    // The length claims 9 bytes but one follows, so the read must fail and leave the earlier text
    // in place.
    const std::vector<uint8_t> tooLong{0, 0, 0, 9, 'a'};
    bytes::ByteReader shortIn(tooLong);
    EXPECT_EQ(ReadStateString(text, shortIn), 0u);
    EXPECT_EQ(text, "abc");
}

} // namespace
