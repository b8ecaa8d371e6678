#include "code/btlfunc/objects/btltagswitch.h"

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/info/btlpcinfo.h"

namespace {
// The side record's member word that names the member in play (0 or 1).
constexpr size_t kActiveMemberWord = 4;
}  // namespace

int32_t& TagChangeOverTimer(PLAYER_DATA& player) { return player.playerWord2; }

int32_t SwitchTagCharacter(PLAYER_DATA& active, PLAYER_DATA& partner)
{
    if (&active == &partner || active.side != partner.side) return 0;
    if ((active.playerFlags & kPlayerWaiting) != 0 || (partner.playerFlags & kPlayerWaiting) == 0) return 0;
    partner.playerFlags &= ~kPlayerWaiting;
    active.playerFlags |= kPlayerWaiting;
    TagChangeOverTimer(partner) = TagChangeOverTimer(active) = kTagChangeOverFrames;
    const int side = active.side & 1;
    int32_t& member = GetPcInfo(side).memberConfig[kActiveMemberWord];
    member = member == 0 ? 1 : 0;
    SideTeamInfo(side).activeMember = member;

    // The partner carries on from where the fighter in play was.
    partner.posX = active.posX;
    partner.posY = active.posY;
    partner.posZ = active.posZ;
    partner.baseX = active.baseX;
    partner.baseY = active.baseY;
    // The playback position, over the partner's own data set (its frame resolves from it).
    const CJudraData* ownData = partner.player.data;
    partner.player = active.player;
    partner.player.data = ownData;
    partner.facing = active.facing;
    partner.requestedFacing = active.requestedFacing;
    partner.enemyFacing = active.enemyFacing;
    partner.ownMotion = active.ownMotion;
    partner.knockMotion = active.knockMotion;
    partner.decayMotion = active.decayMotion;
    partner.pendingDx = active.pendingDx;
    partner.pendingDy = active.pendingDy;
    partner.gauge.CopyStateFrom(active.gauge);
    partner.valueTable = active.valueTable;
    partner.secondSkillCheck = active.secondSkillCheck;
    return 1;
}
