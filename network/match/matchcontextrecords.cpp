// The match records that belong to the match session context: each is made by its own type on
// first use and kept by the context of the calling thread. They are reached through the getters their
// own headers declare; the getters live here so that those units need not include the context.
#include "network/match/matchflowrecords.h"
#include "network/match/matchsessioncontext.h"
#include "network/match/netmatchwords.h"
#include "network/match/sessionsearch.h"
#include "network/rollback/deferredachievement.h"

CMatchSideSlots& GetMatchSideSlots()
{
    return MatchSessionContext().sideSlots.Get([] { return new CMatchSideSlots; });
}

CMatchSelfInfo& GetMatchSelfInfo()
{
    return MatchSessionContext().selfInfo.Get([] { return new CMatchSelfInfo; });
}

CRankMatchSearchSettings& GetRankMatchSearchSettings()
{
    return MatchSessionContext().rankSearchSettings.Get([] { return new CRankMatchSearchSettings; });
}

CRoomSettingDraft& GetRoomSettingDraft()
{
    return MatchSessionContext().roomSettingDraft.Get([] { return new CRoomSettingDraft; });
}

NetMatchWords& GetNetMatchWords()
{
    return MatchSessionContext().words.Get([] { return new NetMatchWords; });
}

CDeferredAchievementQueue& DeferredAchievements()
{
    return MatchSessionContext().deferredAchievements.Get([] { return new CDeferredAchievementQueue; });
}
