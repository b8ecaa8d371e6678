/*
 * Runs the page build and the row filter on small ini texts kept in the file and compares the
 * resulting ids, colours, texts and values. The first test fills the shared training command list
 * and setting before it calls Build, because Build reads the one and changes the other. It then
 * builds the same object again with arcade rules, which also shows that old rows do not linger.
 * The other tests cover the failing inputs and the filter on its own.
 */
#include "code/scene/trainingmenu/trainingmenudef.h"

#include <gtest/gtest.h>

#include "code/btlfunc/training/trainingcmdlist.h"
#include "code/savedata/trainingsetting.h"
#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

// The three entries cover a missing DLC key, DLC 2 and DLC 1, so the values 3 and 9 remain.
const char* const kBgm = "[00]\nname=Stage Theme\nnum=3\n[01]\nname=Extra\nnum=7\nDLC=2\n[02]\nname=Bonus\nnum=9\nDLC=1\n";

// Many sections of the page table are left out on purpose of the checks below, since a missing
// section must give no row. CHARA_GAUGE announces 2 gauges but only section 00 exists, and
// DUMMYSLOT_01 has an empty word.
const char* const kDefinition = R"([DATA]
MenuWord_DefaultColorR=300
MenuWord_DefaultColorG=-5
[TITLE01]
type=-1
word=General
[RESTART]
word=Restart
[EXIT]
word=Exit
without_win=1
[CASUALMATCHEXIT]
word=Leave casual
[NETEXIT]
word=Leave ranked
[TOMISSIONMODE]
word=Missions
[SOUNDSETTING]
word=Sound
without_ac=1
[TITLE07]
type=-1
word=Characters
[CHANGECHARA_1P]
type=1
word=Player
[CHANGECHARA_BGM]
type=1
word=Music
[CHARA_GAUGE]
value=2
[CHARA_GAUGE00_]
type=2
word=Gauge
max=100
count=1000000
word00=Empty
value00=40
gaugeval00=-123456
[TITLE02]
type=-1
word=Life
[LIFE1P]
type=1
word=Life 1P
colR=300
colG=-5
info=help line
info_ac=arcade help
[LIFE1P00]
word=Full
value=0
[LIFE1P01]
word=Half
value=5
without_ac=1
[TITLE05]
type=-1
word=Recording
[DUMMYSLOT_00]
word=Slot 1
[DUMMYSLOT_01]
word=
[TITLE08]
type=-1
word=Recovery
[BOUNDRECOVERYMV]
type=1
word=Move 1
[WORD_CHANGEDELAYFRAME]
word=Delay
[WORD_NODUMMY]
word=(empty)
)";

// Definition files are Windows text files: lines end in CR LF.
std::string Crlf(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    return out;
}

const std::string kDef = Crlf(kDefinition);
const std::string kBgmList = Crlf(kBgm);

// Comparing the whole list checks the order of the rows as well as their selection.
std::vector<int32_t> Ids(const CSceneDlgItemList& page)
{
    std::vector<int32_t> ids;
    for (const auto& r : page.items) ids.push_back(r->id);
    return ids;
}

} // namespace

TEST(TrainingMenuDefinition, VariantsColoursAndGeneratedRows)
{
    // The list is shared by the whole process, so it is reset before the two entries go in.
    GetTrainingCommandList() = {};
    GetTrainingCommandList().entries = {{0, "Nothing", -1, 0}, {3, "Rise", 6, 2}};
    TRAINING_MENU_FACTS facts;
    facts.characters = {{0, "First"}, {2, "Second"}};
    facts.slotFrames = [](int32_t slot) { return slot == 0 ? 40 : 0; };
    // Set to 1 beforehand so that the clearing can be seen: slot 1 reports 0 frames, and Build
    // must turn this back to 0.
    GetTrainingSetting().words[TRAINING_SETTING::kPlaybackEnables + 1] = 1;

    TRAINING_MENU_PAGES pages;
    ASSERT_EQ(pages.Build(kDef.c_str(), kBgmList.c_str(), facts), 1);
    EXPECT_EQ(Ids(pages.pages[0]), (std::vector<int32_t>{103, 1, 5, 9}));  // EXIT left out, net exits filtered
    // 92 and 93 are absent because their sections are; 37 is tried since the count is 2, but
    // CHARA_GAUGE01_ does not exist.
    EXPECT_EQ(Ids(pages.pages[1]), (std::vector<int32_t>{101, 91, 95, 36}));
    EXPECT_EQ(pages.colours[0], int32_t(0xFFFF00FFu));  // red 300 -> 255, green -5 -> 0
    EXPECT_EQ(pages.colours[1], -1);  // all three keys missing: 255 each
    CSceneDlgItem* life = pages.FindRow(12);
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(uint32_t(life->colour), 0xFFFF00FFu);
    EXPECT_STREQ(life->subText.get(), "help line");
    ASSERT_EQ(life->children.size(), 2u);
    // The child's id carries the value= number of LIFE1P01.
    EXPECT_EQ(life->children[1]->id, 5);
    // BGM: DLC 2 is not listed.
    const CSceneDlgItem* bgm = pages.FindRow(95);
    ASSERT_EQ(bgm->children.size(), 2u);
    EXPECT_EQ(bgm->children[1]->id, 9);
    EXPECT_EQ(pages.FindRow(91)->children.size(), 2u);
    // The gauge row: a count of a million reads at most 100 entries; -123456 means the value.
    const CSceneDlgItem* gauge = pages.FindRow(36);
    // Only entry 00 has keys. The other 99 are still added with default values.
    EXPECT_EQ(gauge->children.size(), 100u);
    EXPECT_EQ(gauge->children[0]->reserved, 40);
    // Recovery moves: command 0 is never offered; 3/6/2 gives 307002.
    const CSceneDlgItem* move = pages.FindRow(30);
    ASSERT_EQ(move->children.size(), 1u);
    EXPECT_EQ(move->children[0]->id, 307002);
    EXPECT_EQ(pages.delayTitle, "Delay");
    // Dummy slots: only sections with a word; empty recordings lose their playback switch.
    EXPECT_NE(pages.FindRow(72), nullptr);
    EXPECT_EQ(pages.FindRow(73), nullptr);
    EXPECT_EQ(pages.emptySlotText, "(empty)");
    EXPECT_EQ(GetTrainingSetting().words[TRAINING_SETTING::kPlaybackEnables + 1], 0);
    // TITLE01, 07, 02, 05 and 08 are defined; two of the seven pages stay without a title.
    EXPECT_EQ(pages.titles.size(), 5u);

    facts.arcadeRules = true;
    ASSERT_EQ(pages.Build(kDef.c_str(), kBgmList.c_str(), facts), 1);
    EXPECT_EQ(Ids(pages.pages[0]), (std::vector<int32_t>{103, 1, 9}));  // no sound page, no exit row
    EXPECT_EQ(pages.FindRow(91), nullptr);  // the arcade variant reads CHANGECHARA_PC
    EXPECT_STREQ(pages.FindRow(12)->subText.get(), "arcade help");
    // LIFE1P01 carries without_ac, so only the first choice is left.
    EXPECT_EQ(pages.FindRow(12)->children.size(), 1u);
}

TEST(TrainingMenuDefinition, MissingTextsAndTitlesFailTheBuild)
{
    TRAINING_MENU_FACTS facts;
    TRAINING_MENU_PAGES pages;
    EXPECT_EQ(pages.Build(nullptr, kBgmList.c_str(), facts), 0);
    EXPECT_EQ(pages.Build(kDef.c_str(), nullptr, facts), 0);
    // The text is valid and even yields a row, but without a title no page can be reached.
    EXPECT_EQ(pages.Build(Crlf("[RESTART]\nword=Restart\n").c_str(), kBgmList.c_str(), facts), 0);  // no page titles
}

TEST(TrainingMenuDefinition, RowFilter)
{
    // The lists hold the ids worth checking for each case, not the complete menu; what goes into
    // the failure message names the case.
    struct Case {
        const char* what;
        TRAINING_MENU_FACTS facts;
        std::vector<int32_t> offered, refused;
    };
    TRAINING_MENU_FACTS kind1, kind2, room, arcade;
    kind1.onlineMatch = kind2.onlineMatch = true;
    kind1.matchKind = 1;
    kind2.matchKind = 2;
    room.roomTraining = true;
    arcade.arcadeRules = true;
    const Case cases[] = {
        {"offline", {}, {87, 9, 5, 70}, {88, 89, 90, 84, 116, 117, 118}},
        {"online kind 1", kind1, {89, 84}, {87, 88, 90, 9}},
        {"online kind 2", kind2, {88, 84}, {87, 89, 90, 9}},
        {"room training", room, {90}, {87, 88, 89, 9, 84}},
        {"arcade rules", arcade, {116, 117, 118, 9}, {5, 6, 7, 10, 70, 87}},
    };
    for (const Case& c : cases) {
        for (int32_t id : c.offered) EXPECT_TRUE(IsTrainingRowOffered(id, c.facts)) << c.what << " " << id;
        for (int32_t id : c.refused) EXPECT_FALSE(IsTrainingRowOffered(id, c.facts)) << c.what << " " << id;
    }
}
