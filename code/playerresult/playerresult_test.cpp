// The record block: its check word, the files it is read from and written to, and the statistics
// kept in it.
#include "code/playerresult/playerresult.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

namespace rb = record_block;

// Builds a record of the named kind. Reset comes last and leaves the kind and the file key
// standing, which the tests rely on when they load or save straight afterwards.
CPlayerResult NamedRecord(const char* key)
{
    CPlayerResult r;
    r.kind = 0;
    r.fileKey = key;
    r.Reset();
    return r;
}

TEST(PlayerRecordBlock, CheckWordAndVerify)
{
    CPlayerResult r;
    r.block.fill(0);
    r.block[4] = 2;
    EXPECT_EQ(r.CalcCheckWord(), 0x000202AAu) << "seals to AA 02 02 00";

    r.Reset();
    EXPECT_EQ(r.Verify(), 1);
    const uint32_t sealed = r.Word(0);
    r.block[5000] ^= 0x01;
    EXPECT_NE((r.CalcCheckWord() >> 8) & 0xFF, (sealed >> 8) & 0xFF) << "a byte at 4 or later changes the byte sum";
    r.block[5000] ^= 0x01;
    // Damages the stored check word itself, where the flip at 5000 damaged the data it covers. The
    // title shows that Verify clears the contents as well as answering -1.
    r.block[2] ^= 0x10;
    r.SetTitle("kept?");
    EXPECT_EQ(r.Verify(), -1) << "a changed check word fails and resets";
    EXPECT_STREQ(r.GetTitle(), "");

    r.Reset();
    r.SetWord(rb::kVersion, 7);
    // Sealing again after each version edit keeps the check word right, so the version alone
    // decides the result of Verify.
    r.SetWord(0, r.CalcCheckWord());
    EXPECT_EQ(r.Verify(), 1) << "any non-zero version passes";
    r.SetWord(rb::kVersion, 0);
    r.SetWord(0, r.CalcCheckWord());
    EXPECT_EQ(r.Verify(), -1) << "a zero version word fails";
    EXPECT_EQ(r.block[4], 2);
}

TEST(PlayerRecordBlock, ResetDefaultsKeepTheOutsideIdentity)
{
    CPlayerResult r;
    r.ownerIndex = 1;
    r.SetPlayerName("Side two");
    r.hasAccount = 1;
    r.accountId = 77;
    // Reset clears the account fields but not the shown name or the owner index, and the owner
    // index picks the default selected character.
    r.Reset();
    EXPECT_EQ(r.block[rb::kSelectedChara], 1) << "the second owner selects 1";
    EXPECT_EQ(r.charaListIndex[27], -1);
    EXPECT_EQ(r.hasAccount, 0);
    EXPECT_EQ(r.accountId, 0u);
    EXPECT_STREQ(r.displayName, "Side two");
    EXPECT_NE(r.Word(rb::kTimeStamp), 0u);
}

TEST(PlayerRecordFiles, ShortDatReplacesOnlyItsBytesAndTheCheckDecides)
{
    TempDataFolder folder;
    CPlayerResult source = NamedRecord("");
    source.kind = 1;
    source.SetTitle("from the file");
    source.SetWord(0, source.CalcCheckWord());
    folder.WriteBytes("winsave/PlayerResult.dat", std::vector<uint8_t>(source.block.begin(), source.block.end()));

    CPlayerResult whole;
    whole.kind = 1;
    EXPECT_TRUE(whole.Load());
    EXPECT_STREQ(whole.GetTitle(), "from the file");

    // A 100-byte file over a block whose bytes 100.. match the file's: the mixed block verifies.
    CPlayerResult mixed = source;
    mixed.SetTitle("from the file");
    std::vector<uint8_t> head(source.block.begin(), source.block.begin() + 100);
    folder.WriteBytes("winsave/PlayerResult.dat", head);
    // Load overwrites the first 100 bytes, the check word at 0 included. The title at 104 lies
    // past them, so it must come from memory, and the joined block still matches the file's check
    // word.
    mixed.block[50] = 0x55;  // within the 100 bytes: the file's value comes back
    EXPECT_TRUE(mixed.Load());
    EXPECT_EQ(mixed.block[50], source.block[50]);
    EXPECT_STREQ(mixed.GetTitle(), "from the file") << "bytes 100.. kept their values";

    // The same 100 bytes over a different remainder fail the check: the record is reset.
    CPlayerResult other;
    other.kind = 1;
    other.Reset();
    // The comment starts at offset 168, beyond the 100 bytes read, so the file's check word no
    // longer fits the joined block. Load still answers true, since that reports that the file was
    // read, not that its contents were valid.
    other.SetComment("different remainder");
    EXPECT_TRUE(other.Load());
    EXPECT_STREQ(other.GetComment(), "");

    CPlayerResult missing = NamedRecord("nobody");
    missing.SetTitle("x");
    EXPECT_FALSE(missing.Load());
    EXPECT_STREQ(missing.GetTitle(), "");
}

TEST(PlayerRecordFiles, ProfileIniValuesAreCutToTheirFields)
{
    TempDataFolder folder;
    CPlayerResult base = NamedRecord("alice");
    // SetCharaRating does nothing on a record that is not in use, so without this the 777 would
    // never reach the file.
    base.inUse = 1;
    base.SetCharaRating(5, 777);
    folder.WriteBytes("winsave/userdata/alice.dat", std::vector<uint8_t>(base.block.begin(), base.block.end()));
    const std::string longName(40, 'n');
    const std::string longComment(200, 'c');
    folder.Write("winsave/userdata/alice.ini", "[data]\r\nplayername=" + longName + "\r\ncomment=" + longComment +
                                                   "\r\ntitle=Champion\r\nRIP_05=0\r\nRIP_06=1234\r\n");
    CPlayerResult r = NamedRecord("alice");
    EXPECT_TRUE(r.Load());
    EXPECT_EQ(std::string(r.displayName), std::string(32, 'n'));
    EXPECT_EQ(std::string(r.GetComment()), std::string(127, 'c'));
    EXPECT_STREQ(r.GetTitle(), "Champion");
    EXPECT_EQ(r.GetCharaRating(5), 777) << "RIP 0 leaves the rating";
    // This record was never put in use, yet the rating from the ini arrives: loading is not held
    // back by the rule that stops SetCharaRating.
    EXPECT_EQ(r.GetCharaRating(6), 1234);
    EXPECT_EQ(r.Verify(), 1) << "re-sealed after the ini values";

    CPlayerResult noIni = NamedRecord("bob");
    folder.WriteBytes("winsave/userdata/bob.dat", std::vector<uint8_t>(base.block.begin(), base.block.end()));
    EXPECT_FALSE(noIni.Load()) << "a named profile needs its ini";
}

TEST(PlayerRecordFiles, SaveWritesBlockAndIniUnderAPlainKeyOnly)
{
    TempDataFolder folder;
    // Creates the folder the later saves need. Save does not make it, as the last step of this
    // test shows by removing it.
    folder.Write("winsave/userdata/.keep", "");
    CPlayerResult r = NamedRecord("");
    r.SetTitle("t");
    const uint32_t before = r.Word(0);
    r.block[rb::kTimeStamp] ^= 0xFF;
    EXPECT_FALSE(r.Save()) << "an empty key writes nothing";
    EXPECT_NE(r.Word(0), before ^ 0u) << "but the record is stamped and sealed";
    EXPECT_EQ(r.Verify(), 1);

    r.fileKey = "../escape";
    EXPECT_FALSE(r.Save()) << "a key naming another folder is refused";
    EXPECT_FALSE(folder.Exists("winsave/escape.dat"));

    r.fileKey = "carol";
    r.SetGuild("Guild");
    // Card part id 3 is 1 here, and the guild goes out only when it is 2, so the text set above
    // must be absent from the ini.
    r.SetProfileSlot(3, 1);
    EXPECT_TRUE(r.Save());
    EXPECT_EQ(folder.Read("winsave/userdata/carol.dat").size(), CPlayerResult::kBlockSize);
    const std::string ini = folder.Read("winsave/userdata/carol.ini");
    EXPECT_NE(ini.find("playername"), std::string::npos) << ini;
    EXPECT_NE(ini.find("carol"), std::string::npos);
    EXPECT_EQ(ini.find("Guild"), std::string::npos) << "the guild is saved only with base part 2";

    // An ini that already holds a player name keeps it through a save.
    folder.Write("winsave/userdata/carol.ini", "[data]\r\nplayername=Kept\r\n");
    EXPECT_TRUE(r.Save());
    EXPECT_NE(folder.Read("winsave/userdata/carol.ini").find("Kept"), std::string::npos);

    // Files that cannot be written (no profile folder) make the save fail.
    std::filesystem::remove_all(folder.path() / "winsave");
    EXPECT_FALSE(r.Save());
    EXPECT_FALSE(folder.Exists("winsave/userdata/carol.dat"));
}

TEST(PlayerRecordStats, RatingsMatchesStreaksAndBands)
{
    CPlayerResult r;
    r.Reset();
    r.SetCharaRating(3, 50);
    EXPECT_EQ(r.GetCharaRating(3), 0) << "nothing while not in use";
    r.RecordWinStreak(4, 3);
    EXPECT_EQ(r.GetWinStreak(4), 3) << "the current streak is stored even when not in use";
    EXPECT_EQ(r.GetBestWinStreak(4), 0);

    r.inUse = 1;
    r.SetWord(rb::kMainChara, 9);
    r.SetCharaRating(2, -5);
    EXPECT_EQ(r.Word(rb::kMainChara), 9u) << "no rating above 0 keeps the main character";
    r.SetCharaRating(2, 100);
    r.SetCharaRating(7, 100);
    EXPECT_EQ(r.Word(rb::kMainChara), 2u) << "first index on ties";

    // Each result also feeds slot 27 on both axes: 1 against 2 and 1 against 3 give character 1
    // two matches, while 1 against 2 and 4 against 2 give two against opponent 2. The grand total
    // sits where both are 27: 616 + 128 x 27 + 8 + 2 x 27 = 4134.
    r.AddMatchResult(1, 2, true);
    r.AddMatchResult(1, 3, false);
    r.AddMatchResult(4, 2, true);
    EXPECT_EQ(r.GetMatches(1, 27), 2);
    EXPECT_EQ(r.GetWins(1, 27), 1);
    EXPECT_EQ(r.GetMatches(27, 2), 2);
    EXPECT_EQ(r.Half(4134), 3) << "grand total of matches";
    EXPECT_EQ(r.Half(4190), 2) << "grand total of wins";
    r.SetHalf(616 + 128 * 1 + 8 + 2 * 2, 0xFFFF);
    r.AddMatchResult(1, 2, false);
    EXPECT_EQ(r.GetMatches(1, 2), 0) << "u16 counters wrap";

    r.RecordWinStreak(4, 5);
    r.RecordWinStreak(4, 2);
    EXPECT_EQ(r.GetBestWinStreak(4), 5);
    EXPECT_EQ(r.GetBestWinStreak(27), 5);

    r.MarkCharaDecision();
    r.MarkCharaDecision();
    EXPECT_EQ(r.Word(rb::kDecisionHistory), 123456u);
    EXPECT_EQ(r.Word(rb::kDecisionHistory + 4), 0u) << "marked once";

    // Hour 20 gives band 3 its first play. Hour 6 makes bands 0 and 3 equal, and 13 adds band 1 to
    // the tie, so 0 leads both times. Hour 14 falls in band 1 too, whose second play breaks the
    // tie.
    const std::pair<int32_t, uint32_t> plays[] = {{20, 3}, {6, 0}, {13, 0}, {14, 1}};  // ties keep the first band
    for (const auto& [hour, busiest] : plays) {
        r.CountPlayTimeBandAt(hour);
        EXPECT_EQ(r.Word(rb::kBusiestBand), busiest) << hour;
    }
}

TEST(PlayerRecordStats, ColourAvailabilityAndTimeStamp)
{
    CPlayerResult r;
    r.Reset();
    // Bit 5 of the mask stands for colour 15, so 16 stays locked; 9 and 42 lie outside 10-41 and
    // need no bit.
    r.SetWord(rb::kColourMasks + 4 * 2, 1u << 5);
    EXPECT_TRUE(IsRecordColourAvailable(r, 2, 9));
    EXPECT_TRUE(IsRecordColourAvailable(r, 2, 15));
    EXPECT_FALSE(IsRecordColourAvailable(r, 2, 16));
    EXPECT_TRUE(IsRecordColourAvailable(r, 2, 42));
    EXPECT_EQ(MakeLocalTimeStamp().size(), 14u);
}

}  // namespace
