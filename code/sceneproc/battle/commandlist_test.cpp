/*
 * Checks the move lists from single text values up to whole loads, with ini files, scripts and a
 * character table written to a temporary data folder. The loading tests follow the real order:
 * write the files, load the definitions, reload the lists, then look at entries by id. The lists,
 * forced sides and battle record are process-wide, so the fixture frees the lists around each test
 * and the last test puts back what it changed.
 */
#include "code/sceneproc/battle/commandlist.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/sceneproc/modes/playrecords.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/toolfunc/exstringlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class CommandLists : public ::testing::Test {
protected:
    void SetUp() override { FreeCommandViewLists(); }
    void TearDown() override { FreeCommandViewLists(); }

    // Writes a table of two characters: id 0 is "kai", id 1 takes the given name, and both stand
    // in the select table. The assertion leaves only this helper, so after a failed load the
    // calling test still goes on.
    static void WriteCharaTable(TempDataFolder& folder, const char* secondName)
    {
        folder.Write("System/BtlCharaTbl.txt",
                     std::string("Chara_Table <- { Status = [\n"
                                 "  { name_short = \"kai\", name_long = \"Kai\", name_str = \"Kai\" },\n"
                                 "  { name_short = \"") +
                         secondName +
                         "\", name_long = \"B\", name_str = \"B\" },\n"
                         "], SelectTable = [ [0, 1] ] };\n");
        ASSERT_TRUE(LoadBtlCharaTable());
    }

    static std::vector<std::string> Texts(int32_t id)
    {
        std::vector<std::string> out;
        for (const auto& e : GetCommandList(id)->entries) out.emplace_back(e->GetText());
        return out;
    }
};

TEST_F(CommandLists, PaletteValuesReadUpperCaseHexOnly)
{
    // In "ff8000" the lower-case letters count 0 but keep their places, giving 0x008000;
    // "0A0B0C0D" is cut after six characters.
    struct Case { const char* text; uint32_t value; } cases[] = {
        {"FF8000", 0xFF8000}, {"F80", 0x000F80}, {"ff8000", 0x008000}, {"12G4", 0x001204}, {"", 0}, {"0A0B0C0D", 0x0A0B0C},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCommandPaletteValue(c.text), c.value) << c.text;
}

TEST_F(CommandLists, KeyReferencesExpandThroughTheKeyList)
{
    CExStringKeyList keys;
    keys.Set("A", "Slash");
    keys.Set("B", " Kick");
    struct Case { const char* text; const char* out; } cases[] = {
        {"/A", "Slash"}, {"/A/B", "Slash Kick"}, {"/A/unknown/B", "Slash Kick"}, {"A", ""}, {"/A/", "Slash"}, {"", ""},
    };
    for (const Case& c : cases) {
        // Starting from old content shows that the result replaces it, even when the text holds no
        // references.
        std::string out = "stale";
        EXPECT_TRUE(ExpandCommandKeys(out, c.text, keys)) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
    std::string out;
    EXPECT_FALSE(ExpandCommandKeys(out, nullptr, keys));
}

TEST_F(CommandLists, DefinitionsAndScriptsBecomeEntriesWithExpandedTextsAndPaletteColours)
{
    TempDataFolder folder;
    WriteCharaTable(folder, "bea");
    // "A" and "I" are in the shared section, "K" in the character's own and "N" only in the name
    // file, so "/K/N" needs keys from both files.
    folder.Write("grpdat/command/cmddef.ini",
                 "[color]\r\n03=FF8000\r\n04=ff8000\r\n[data]\r\nA=Slash\r\nI=Info text\r\n[kai]\r\nK=Kai move\r\n");
    folder.Write("grpdat/command/cmddef_name.ini", "[kai]\r\nN=Named\r\n");
    // Six elements give three entries: the two of type -100 only change the colour and type 7 is
    // skipped. "raw" has no leading slash, so its text ends up empty.
    folder.Write("grpdat/command/cmd_basic.txt",
                 "CmdList <- [\n"
                 "  { type = 1, text = \"/A\", cmd = \"/A/A\", info = \"/I\" },\n"
                 "  { type = -100, color = 3 },\n"
                 "  { type = 1, text = \"raw\" },\n"
                 "  { type = 7, text = \"skipped\" },\n"
                 "  { type = -100, color = 0xFF00FF00 },\n"
                 "  { type = 1, text = \"/A\" },\n"
                 "];\n");
    folder.Write("grpdat/command/cmd_kai.txt", "CmdList <- [ { type = 1, text = \"/K/N\" } ];\n");
    // The second character's list is no array: its list stays empty.
    folder.Write("grpdat/command/cmd_bea.txt", "CmdList <- { type = 1 };\n");

    ASSERT_TRUE(LoadCommandDefinitions());
    // The first pass alone fills the palette; index 5 is not in the file and keeps the default.
    EXPECT_EQ(CommandPalette()[3], 0xFF8000u);
    EXPECT_EQ(CommandPalette()[4], 0x008000u);
    EXPECT_EQ(CommandPalette()[5], 0x808080u);
    ASSERT_TRUE(ReloadCommandLists());

    EXPECT_EQ(Texts(100), (std::vector<std::string>{"Slash", "", "Slash"}));
    const auto& basic = GetCommandList(100)->entries;
    EXPECT_STREQ(basic[0]->GetCommand(), "SlashSlash");
    EXPECT_STREQ(GetCommandInfo(100, 0), "Info text");
    EXPECT_STREQ(GetCommandInfo(100, 1), "");
    EXPECT_EQ(uint32_t(basic[0]->GetColour()), 0xFF787878u);
    // Index 3 became its palette colour with full alpha, while 0xFF00FF00 below is no index and
    // stays as written.
    EXPECT_EQ(uint32_t(basic[1]->GetColour()), 0xFFFF8000u);
    EXPECT_EQ(uint32_t(basic[2]->GetColour()), 0xFF00FF00u);
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"Kai moveNamed"}));
    EXPECT_TRUE(GetCommandList(1)->entries.empty());

    // Parsing again without a new load lists every entry twice (the key lists are gone: the raw
    // texts stay).
    ReloadCommandLists();
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"Kai moveNamed", "/K/N"}));
}

TEST_F(CommandLists, MissingFilesAndBadIdsLeaveEmptyListsAndNulls)
{
    TempDataFolder folder;
    // A name that would leave the command folder is not used as a file name.
    WriteCharaTable(folder, "../x");
    // The script breaks off inside its second element, so it does not compile and the complete
    // first element is not listed either.
    folder.Write("grpdat/command/cmd_basic.txt", "CmdList <- [ { type = 1, text = \"/A\" }, { type = 1, ");
    ASSERT_TRUE(LoadCommandDefinitions());
    ReloadCommandLists();
    EXPECT_TRUE(GetCommandList(100)->entries.empty());
    EXPECT_EQ(GetCommandList(0)->size, 0u);
    EXPECT_EQ(GetCharaTableName(1), nullptr);
    EXPECT_STREQ(GetCharaTableName(0), "kai");

    CmdListFile& basic = *GetCommandList(100);
    basic.SetText("CmdList <- [ { type = 1, text = \"/A\" } ];");
    LoadCommandListFile(basic);
    // No definitions file: the texts keep their raw references.
    EXPECT_STREQ(basic.entries[0]->GetText(), "/A");
    for (int32_t id : {-1, 101, 1000}) EXPECT_EQ(GetCommandList(id), nullptr) << id;
    EXPECT_EQ(GetCommandInfo(-1, 0), nullptr);
    EXPECT_EQ(GetCommandInfo(100, -1), nullptr);
    EXPECT_EQ(GetCommandInfo(100, 1), nullptr);
    // An entry without an info line gives an empty text, not null.
    EXPECT_NE(GetCommandInfo(100, 0), nullptr);
}

TEST_F(CommandLists, SideCharactersComeFromTheBattleRecordUnlessForced)
{
    GetBattleRecordWords().sideCharacter[0] = 4;
    GetBattleRecordWords().sideCharacter[1] = -1;
    int32_t out[2] = {};
    GetSideCharacters(out);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], -1);
    SetForcedSideCharacter(1, 7);
    GetSideCharacters(out);
    EXPECT_EQ(out[1], 7);
    // Clearing the forced id brings back the record's own value, which is also -1 here.
    SetForcedSideCharacter(1, -1);
    GetSideCharacters(out);
    EXPECT_EQ(out[1], -1);
    GetBattleRecordWords().sideCharacter[0] = -1;
}

} // namespace
