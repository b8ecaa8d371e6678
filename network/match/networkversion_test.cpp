/*
 * Checks the version number read from a file, the filtered copy of a name and the record of one
 * requester. The data folder, the word filter and the wanted match are shared by the whole
 * program, so the tests reset them before they end.
 */
#include "network/match/networkversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "code/toolfunc/wordfilter.h"
#include "host/file.h"

TEST(NetworkVersion, FirstFieldOfTheVersionFile)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zvver_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "grpdat/Network/csv");
    const std::string previous = host::GetDataFolder();
    host::SetDataFolder(folder.string());
    struct Case {
        const char* text;
        int32_t expected;
    };
    // In "12,99" the field ends at the comma, giving 12. In "\r\n7\r\n" the line end comes first,
    // so the field is empty and the 7 after it is never reached.
    const Case cases[] = {{"12\r\n", 12}, {"12,99\r\n", 12}, {"", -1}, {"\r\n7\r\n", -1}, {"7", 7}};
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the load reads it.
        std::ofstream(folder / "grpdat/Network/csv/ver.csv", std::ios::binary) << c.text;
        LoadNetworkVersion();
        EXPECT_EQ(GetNetworkVersion(), c.expected) << c.text;
    }
    // The last row left the version at 7, so -1 here shows that a missing file resets the number
    // instead of keeping the old one.
    std::filesystem::remove(folder / "grpdat/Network/csv/ver.csv");
    LoadNetworkVersion();
    EXPECT_EQ(GetNetworkVersion(), -1);
    host::SetDataFolder(previous);
    std::filesystem::remove_all(folder);

    char name[64];
    EXPECT_TRUE(CopyFilteredName(name, "Ann"));
    EXPECT_STREQ(name, "Ann");
    // 64 characters need 65 bytes with the terminator, so the copy is refused and the earlier name
    // stays.
    EXPECT_FALSE(CopyFilteredName(name, std::string(64, 'x').c_str()));
    EXPECT_STREQ(name, "Ann");
}

TEST(NetworkVersion, CopiedNamesHaveTheFilterWordsMasked)
{
    CWordFilter& filter = GetWordFilter();
    filter.SetCodePageType(0);
    ASSERT_TRUE(filter.LoadBannedWordsFromText("bad\r\n"));
    filter.NormalizeBannedWords();
    char name[64];
    // The match ignores case, and the mask has one star for each of the three letters, so the
    // length stays the same.
    EXPECT_TRUE(CopyFilteredName(name, "so BaD guy"));
    EXPECT_STREQ(name, "so *** guy");
    EXPECT_TRUE(CopyFilteredName(name, "good"));
    EXPECT_STREQ(name, "good");
    ASSERT_TRUE(filter.LoadBannedWordsFromText(""));
    filter.NormalizeBannedWords();
    EXPECT_TRUE(CopyFilteredName(name, "so bad"));
    EXPECT_STREQ(name, "so bad");
    filter.SetCodePageType(-1);
}

TEST(NetworkVersion, WantedPlayerMatchHoldsOneRequester)
{
    CNetworkWantPlayerMatch& wanted = GetWantPlayerMatch();
    CConnectSessionMember requester;
    // The account and peer state are non-zero, so the zeros after Clear prove that the record was
    // emptied.
    requester.Fill(CSessionAccountEntry{0x1122334455667788ull, 1, 99}, CNpOnlineId());
    requester.SetPeerState(1);
    wanted.Set(requester);
    EXPECT_EQ(wanted.member.accountId, 0x1122334455667788ull);
    EXPECT_EQ(wanted.member.serial, requester.serial);
    EXPECT_EQ(wanted.member.peerInfo.peerState, 1);
    wanted.Clear();
    EXPECT_EQ(wanted.member.accountId, 0u);
    EXPECT_EQ(wanted.member.serial, 0);
    EXPECT_EQ(wanted.member.peerInfo.peerState, 0);
}
