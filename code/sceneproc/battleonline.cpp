#include "code/sceneproc/battleonline.h"

#include "code/btlfunc/btlglobals.h"
#include "network/matchresultreport.h"
#include "network/matchsession.h"

bool CBattleOnlineLink::IsNetworkBattle() { return GetMatchStream().networkBattle != 0; }

int32_t CBattleOnlineLink::LobbyKind() { return GetMatchSession().onlineMode; }

void CBattleOnlineLink::ReportMatchResult(int32_t winner, int32_t chara0, int32_t chara1)
{
    ::ReportMatchResult(winner, chara0, chara1);
}

void ConnectBattleOnline(CBattleWorld& battle)
{
    static CBattleOnlineLink link;
    battle.ConnectServices(link);
}
