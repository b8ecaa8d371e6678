#include "code/talk/talkmessagedraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Records what the text asks of the talk player; knows one command, "@STAGE@<n>".
class RecordingOwner : public ITalkMessageOwner {
public:
    void SetSpeakerName(const char* name, int32_t value1, int32_t) override
    {
        speaker = name;
        speakerValue = value1;
    }
    void SetCloseAfterKey() override { closeAfterKey = true; }
    const char* RunTalkCommand(const char* text, const char* end) override
    {
        if (std::strncmp(text, "@STAGE@", 7) != 0) return nullptr;
        ++commands;
        const char* close = std::find(text, end, '>');
        return close == end ? end : close + 1;
    }
    std::string speaker;
    int32_t speakerValue = 0;
    bool closeAfterKey = false;
    int32_t commands = 0;
};

class TalkText : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write(CTalkCharaNameTable::kPath, "key,name,v1,v2\r\nab,Abel,4,0\r\n");
        ASSERT_TRUE(draw.LoadCharaNameTable(1));
        draw.Attach(&owner);
    }
    // Reads the text from the start up to its first break.
    void Run(const std::string& script)
    {
        text = script;
        draw.SetupMessage(text.c_str(), uint32_t(text.size()), 0);
        draw.RunText();
    }
    // The page's lines joined with "|".
    std::string Page() const
    {
        std::string joined;
        for (const std::string& line : draw.GetLines()) joined += (joined.empty() ? "" : "|") + line;
        return joined;
    }

    TempDataFolder folder;
    CD3DXTalkMessageDraw draw;
    RecordingOwner owner;
    std::string text;
};

TEST_F(TalkText, BlankLineBreaksAfterBothLineEnds)
{
    Run("one\r\n\r\ntwo\\k");
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_KeyWait);
    EXPECT_EQ(draw.GetOffset(), 7u) << "after both CR LF pairs";
    EXPECT_EQ(Page(), "one");
    EXPECT_EQ(draw.GetLineRecords(), std::vector<int32_t>{3});
    draw.BeginMessage();
    draw.RunText();
    EXPECT_EQ(Page(), "two") << "the next page starts fresh";
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_KeyWait);

    // Line feeds alone never end a page; leading ones are not drawn.
    Run("\n\none\n\ntwo");
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_End);
    EXPECT_EQ(Page(), "one|two");
    EXPECT_EQ(draw.GetLineRecords(), (std::vector<int32_t>{3, 3}));

    // A key wait on the next line ends the line itself: no empty row first.
    Run("one\r\n\\kthree");
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_KeyWait);
    EXPECT_EQ(Page(), "one");
    EXPECT_EQ(draw.GetOffset(), 7u);
}

TEST_F(TalkText, EscapesAndTheirBreaks)
{
    struct Case {
        const char* script;
        TalkBreakCode code;
        int32_t argument1, argument2;
        const char* page;
        const char* rest;
    };
    const Case cases[] = {
        {"a\\w<0>b", TalkBreak_TimedWait, 0, 0, "a", "b"},
        {"a\\wk<-2>b", TalkBreak_TimedWait, 1, -2, "a", "b"},
        {"a\\w b>c\\p", TalkBreak_KeyWaitKeep, 0, 0, "ac", ""},
        {"\\sqw< 1 2 >x", TalkBreak_ScriptWait, 12, 0, "", "x"},
        {"\\sqw<3", TalkBreak_ScriptWait, 3, 0, "", ""},
        {"\\awx2x", TalkBreak_ObjectWait, 2, 0, "", "x"},
        {"\\aw!x", TalkBreak_ObjectWait, 0, 0, "", "!x"},
        {"\\bgmw1", TalkBreak_BgmWait, 1, 0, "", ""},
        {"\\vpw0\\spw2", TalkBreak_VoiceWait, 0, 0, "", "\\spw2"},
        {"a\\eb", TalkBreak_End, 0, 0, "a", ""},
        {"a\\{\\@STAGE@<1>b\\}c\\k", TalkBreak_KeyWait, 0, 0, "ac", ""},
        {"\\\\k", TalkBreak_KeyWait, 0, 0, "", ""},
        {"\\zq\\v\\}", TalkBreak_End, 0, 0, "zqv", ""},
        {"a\\nb", TalkBreak_End, 0, 0, "a|b", ""},
        {"\\@NONE@<1>", TalkBreak_End, 0, 0, "@NONE@<1>", ""},
        {"\\@COLOR@<255,0,0>red", TalkBreak_End, 0, 0, "\\@COLOR@<255,0,0>red", ""},
        {"a\\@COLOR@<1,2,3>b\\nc", TalkBreak_End, 0, 0, "a\\@COLOR@<1,2,3>b|\\@COLOR@<1,2,3>c", ""},
        {"x\\'-'y", TalkBreak_End, 0, 0, "x\x81\x5cy", ""},
        {"a\\sf012b\\sx", TalkBreak_End, 0, 0, "a\\sf012bsx", ""},
        {"a\\sf1", TalkBreak_End, 0, 0, "a\\sf1", ""},
    };
    for (const Case& c : cases) {
        Run(c.script);
        EXPECT_EQ(draw.GetBreakCode(), c.code) << c.script;
        EXPECT_EQ(draw.GetBreakArgument1(), c.argument1) << c.script;
        EXPECT_EQ(draw.GetBreakArgument2(), c.argument2) << c.script;
        EXPECT_EQ(Page(), c.page) << c.script;
        EXPECT_EQ(text.substr(draw.GetOffset()), c.rest) << c.script;
    }
    EXPECT_EQ(owner.commands, 0) << "a skipped block runs none of its commands";
    Run("a\\sf012b");
    EXPECT_EQ(draw.GetCharCount(), 3) << "a picture glyph is one character of the page";
    EXPECT_EQ(draw.GetLineRecords(), std::vector<int32_t>{3});
    Run("\\@STAGE@<2>\\l");
    EXPECT_EQ(owner.commands, 1);
    EXPECT_TRUE(owner.closeAfterKey);

    // An argument longer than 255 bytes is cut, and reading stops at the end of the text.
    Run("\\w<" + std::string(300, '1') + "\\k");
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_TimedWait);
    EXPECT_EQ(draw.GetOffset(), text.size());
}

TEST_F(TalkText, CommentsLabelsAndLiterals)
{
    Run("/* a /* nested */ still */x// line\r\ny:\"LABEL\"\r\n$/$:$[$$z[\"Cid\"]w");
    EXPECT_EQ(Page(), "x|y|/:[$zw");
    EXPECT_EQ(owner.speaker, "Cid");
    Run("/* never closed");
    EXPECT_EQ(Page(), "");
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_End);
}

TEST_F(TalkText, SpeakerLines)
{
    // The key alone shows the table's name; "Shown@key" shows its own; an unknown key is text.
    Run("ab\r\nHello\\k");
    EXPECT_EQ(owner.speaker, "Abel");
    EXPECT_EQ(owner.speakerValue, 4);
    EXPECT_EQ(Page(), "Hello");
    EXPECT_TRUE(draw.GetNameTaken());

    owner.speaker.clear();
    Run("Stranger@ab\r\nHi\\k");
    EXPECT_EQ(owner.speaker, "Stranger");
    EXPECT_EQ(Page(), "Hi");

    owner.speaker.clear();
    Run("cd\r\nHi\\k");
    EXPECT_EQ(owner.speaker, "");
    EXPECT_EQ(Page(), "cd|Hi");

    // A name alone before a blank line ends the page there.
    Run("ab\r\n\r\nnext");
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_KeyWait);
    EXPECT_EQ(Page(), "");

    // A line too long to be a speaker line is drawn as text.
    const std::string longLine(3000, 'x');
    Run(longLine + "@ab\\k");
    EXPECT_EQ(draw.GetLines()[0].size(), longLine.size() + 3);
}

TEST_F(TalkText, TwoByteCharactersStayWhole)
{
    // A lead byte takes the next byte with it, even a backslash or a line feed.
    Run("\x83\x5c\x83\x0a!\\k");
    EXPECT_EQ(draw.GetCharCount(), 3);
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_KeyWait);
    // A lead byte at the very end is drawn alone.
    Run("a\x83");
    EXPECT_EQ(draw.GetCharCount(), 2);
    EXPECT_EQ(draw.GetBreakCode(), TalkBreak_End);
}

}  // namespace
