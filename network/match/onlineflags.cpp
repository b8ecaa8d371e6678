#include "network/match/onlineflags.h"

#include "network/match/matchstream.h"

// The match layer's words, the battle settings and their count are the match session context's
// (matchcontextrecords.cpp); the return words are the room's session client's
// (sessionclientcontext.cpp).
namespace {
// Set by the storefront's lobby join callback, which names no match: one word for the program.
bool g_lobbyJoinPending = false;
}  // namespace

bool IsNetworkMatchSet() { return GetMatchStream().networkBattle != 0; }
bool& LobbyJoinRequestPendingWord() { return g_lobbyJoinPending; }
