#include "network/match/onlineflags.h"

#include "network/match/matchstream.h"

namespace {
OnlineMatchState g_match;
OnlineReturnFlags g_return;
bool g_lobbyJoinPending = false;
NetworkBattleSettings g_settings;
int32_t g_applied = 0;
}  // namespace

OnlineMatchState& GetOnlineMatchState() { return g_match; }
bool IsNetworkMatchSet() { return GetMatchStream().networkBattle != 0; }
OnlineReturnFlags& GetOnlineReturnFlags() { return g_return; }
bool& LobbyJoinRequestPendingWord() { return g_lobbyJoinPending; }
NetworkBattleSettings& GetNetworkBattleSettings() { return g_settings; }

void ApplyNetworkBattleSettings()
{
    ++g_applied;
}

int32_t GetNetworkBattleSettingsApplied() { return g_applied; }
