/*
 * Checks the command-line parser against a table of lines, the joining of arguments, and the life
 * of the run-state record. Only the record test touches global state, and it deletes the record at
 * its end.
 */
#include "code/main/apprunstate.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, LobbyAndToolMode)
{
    struct Case {
        const char* line;
        uint64_t lobby;
        bool tool;
    };
    const Case cases[] = {
        {"", 0, false},
        {"+connect_lobby 109775241021392385", 109775241021392385ull, false},
        {"-x +connect_lobby 42 +connect_lobby 7", 42, false},  // the first one counts
        {"+connect_lobby", 0, false},                          // last token: no id
        {"+connect_lobby abc", 0, false},                      // not a number
        {"+connect_lobby  42", 0, false},                      // two blanks: an empty token follows
        {"+CONNECT_LOBBY 42", 0, false},                       // case-sensitive
        {"+connect_lobby 18446744073709551615", 18446744073709551615ull, false},
        {"/T", 0, true},
        {"/Tool +connect_lobby 5", 5, true},
        {" /T", 0, false},  // a leading blank is no tool mode
        {"/t", 0, false},
    };
    for (const Case& c : cases) {
        const CommandLineRequest request = ParseCommandLine(c.line);
        EXPECT_EQ(request.lobbyId, c.lobby) << '"' << c.line << '"';
        EXPECT_EQ(request.toolMode, c.tool) << '"' << c.line << '"';
    }
    // Null returns a default request before any text is read.
    EXPECT_EQ(ParseCommandLine(nullptr).lobbyId, 0u);
    EXPECT_TRUE(ParseCommandLine("+connect_lobby 5 -netlog").networkLog);
    // Tokens are compared whole, so a longer word that begins with "-netlog" does not count.
    EXPECT_FALSE(ParseCommandLine("-netlogs").networkLog);
    EXPECT_FALSE(ParseCommandLine("").networkLog);
}

TEST(CommandLine, ArgumentsJoinWithSingleBlanks)
{
    const char* argv[] = {"zarvenhold", "+connect_lobby", "12", "/T"};
    // The program name is dropped. "/T" stays in its place at the end, where the parser would not
    // take it for tool mode.
    EXPECT_EQ(JoinCommandLine(4, argv), "+connect_lobby 12 /T");
    EXPECT_EQ(JoinCommandLine(1, argv), "");
}

TEST(AppRunState, HoldFollowsTheToolModeAtCreation)
{
    CreateAppRunState(1);
    ASSERT_NE(GetAppRunState(), nullptr);
    EXPECT_TRUE(IsAppHold());
    // Replaces the existing record with no delete in between; the new one starts with hold 0.
    CreateAppRunState(0);
    EXPECT_FALSE(IsAppHold());
    DeleteAppRunState();
    EXPECT_EQ(GetAppRunState(), nullptr);
    // Without a record the answer is false, so callers need no null test of their own.
    EXPECT_FALSE(IsAppHold());
}

}  // namespace
