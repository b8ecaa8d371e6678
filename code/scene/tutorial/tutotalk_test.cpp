/*
 * Checks ParseTutorialTalk on short scripts written into the tests. A double backslash and a tag
 * such as @WAIT@ begin a command, and the parsed talk's items are examined by kind and by concrete
 * class. The first test covers commands that carry numbers, the second covers texts, voices,
 * comments, unknown tags, Japanese bytes and length limits.
 */
#include "code/scene/tutorial/tutotalk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kTutorialTalkEnglish = 1;
constexpr int kTutorialTalkJapanese = 0;

std::unique_ptr<CTutorialTalk> Parse(const std::string& text, int language = kTutorialTalkEnglish)
{
    std::unique_ptr<CTutorialTalk> talk;
    EXPECT_EQ(ParseTutorialTalk(text.c_str(), talk, language), 1);
    return talk;
}

// Both at() and the reference cast throw, on a missing item or one of another class, so a wrong
// parse ends the test instead of reading unrelated memory.
const CTutorialTalk_ItemValues& Values(const CTutorialTalk& t, size_t i)
{
    return dynamic_cast<const CTutorialTalk_ItemValues&>(*t.items.at(i));
}

}  // namespace

TEST(TutorialTalk, NumericCommands)
{
    struct Case {
        const char* script;
        int32_t kind;
        std::array<int32_t, 6> values;
    };
    // Values left out of a brace list are zero, so comparing the whole array also checks that
    // numbers missing from the script read as 0: <1 , 2> must give 1, 2, 0, 0, 0, 0.
    const Case cases[] = {
        {"\\\\@WAIT@<30>", kTalkWait, {30}},
        {"\\\\@BOXVIEW@<1,3,100,200,300,40>", kTalkBoxView, {1, 3, 100, 200, 300, 40}},
        {"\\\\@BOXVIEW@<1 , 2>", kTalkBoxView, {1, 2}},
        {"\\\\@GAUGEVIEW@< 1 >", kTalkGaugeView, {1}},
        {"\\\\@MESSAGE_OUT@<1>", kTalkMessageOut, {1}},
        {"\\\\@WAIT@<1 2>", kTalkWait, {12}},  // blanks inside a value are ignored
        {"\\\\@WAIT@<-4", kTalkWait, {-4}},   // no ">": the list runs to the end
    };
    for (const Case& c : cases) {
        auto t = Parse(c.script);
        ASSERT_EQ(t->items.size(), 1u) << c.script;
        EXPECT_EQ(t->items[0]->kind, c.kind) << c.script;
        EXPECT_EQ(Values(*t, 0).values, c.values) << c.script;
    }
    // Without "<" no command, and the parser skips to after the next ">".
    auto t = Parse("\\\\@WAIT@30 \\\\@GAUGEVIEW@<1> \\\\@WAIT@<5>");
    // The skip from WAIT@30 ends after the ">" of GAUGEVIEW's <1> and swallows that command too,
    // which leaves the wait of 5.
    ASSERT_EQ(t->items.size(), 1u);
    EXPECT_EQ(Values(*t, 0).values[0], 5);
}

TEST(TutorialTalk, TextsVoicesCommentsAndUnknownTags)
{
    auto t = Parse("intro text is ignored\r\n\\\\@TALK@\r\nfirst line\r\nsecond line\\k\r\n"
                   "\\\\@VOICE_PLAY@<0,  voice_01.ogg  ,0>\r\n"
                   "\\\\@VOICE_PLAY@<0, no_third>\r\n"
                   "\\\\@UNKNOWN@<3>\r\n"
                   "//\\\\@WAIT@<9>\r\n"
                   "// a comment line\r\n"
                   "\\\\@MESSAGE@\rplain\\k\\\\@MESSAGE@\r\nno end mark");
    // The four are TALK, the three-part VOICE_PLAY and both MESSAGEs. The voice without a third
    // part, the unknown tag and the commented-out wait leave no item.
    ASSERT_EQ(t->items.size(), 4u);
    EXPECT_EQ(t->items[0]->kind, kTalkTalk);
    EXPECT_EQ(dynamic_cast<CTutorialTalk_ItemText&>(*t->items[0]).text, "first linesecond line");
    EXPECT_EQ(t->items[1]->kind, kTalkVoicePlay);
    EXPECT_EQ(dynamic_cast<CTutorialTalk_ItemVOICE_PLAY&>(*t->items[1]).name, "voice_01.ogg");
    EXPECT_EQ(dynamic_cast<CTutorialTalk_ItemText&>(*t->items[2]).text, "plain");
    EXPECT_EQ(t->items[3]->kind, kTalkMessage);
    EXPECT_EQ(dynamic_cast<CTutorialTalk_ItemText&>(*t->items[3]).text, "no end mark");

    // No double backslash: no commands; a missing text: no talk.
    EXPECT_TRUE(Parse("just words \\ and / slashes")->items.empty());
    // An empty script still parses, with the result 1 and a talk without items, while a null
    // pointer gives 0 and no talk.
    EXPECT_TRUE(Parse("")->items.empty());
    std::unique_ptr<CTutorialTalk> none;
    EXPECT_EQ(ParseTutorialTalk(nullptr, none, kTutorialTalkEnglish), 0);
    EXPECT_EQ(none, nullptr);

    // A double-byte character whose trail byte is a backslash stays whole in Japanese.
    const std::string sjis = std::string("\\\\@TALK@\r\n") + "\x83\x5C" + "\\\\k\\\\@WAIT@<2>";
    auto j = Parse(sjis, kTutorialTalkJapanese);
    ASSERT_GE(j->items.size(), 1u);
    EXPECT_EQ(dynamic_cast<CTutorialTalk_ItemText&>(*j->items[0]).text.substr(0, 2), "\x83\x5C");

    // Texts are cut at 1,023 bytes, voice names at 259.
    auto l = Parse("\\\\@TALK@" + std::string(2000, 'x') + "\\k\\\\@VOICE_PLAY@<0," + std::string(400, 'v') + ",0>");
    // The cut shortens only the stored text: the voice command behind the 2,000 bytes is still
    // found.
    ASSERT_EQ(l->items.size(), 2u);
    EXPECT_EQ(dynamic_cast<CTutorialTalk_ItemText&>(*l->items[0]).text.size(), 1023u);
    EXPECT_EQ(dynamic_cast<CTutorialTalk_ItemVOICE_PLAY&>(*l->items[1]).name.size(), 259u);
}
