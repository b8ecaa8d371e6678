/*
 * Carries the hit application's requests to the effect, sound and cockpit code of the running
 * battle. The link holds no state of its own, so one static object is enough for ConnectBattleHits
 * to hand over. Spawning and counting marks are tied together by the move name alone, which both
 * build through MarkMoveName.
 */
#include "code/btlfunc/hits/btlhitlink.h"

#include "code/btlfunc/effects/btlboundeff.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/world/btlglobals.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {
std::string MarkMoveName(const std::string& name) { return "Mv_" + name; }
}  // namespace

// The mark plays the common effect pattern of its name at the point (pixels from the parent,
// mirrored by its facing), faces as the parent does and runs the mark's script move.
void CBattleHitLink::SpawnHitMark(CHARA_DATA& parent, const std::string& name, int32_t x, int32_t y)
{
    const int32_t pattern = chara::FindPatternByName(Battle().CommonEffectPlayer(), name);
    if (pattern < 0) return;
    // One pixel is 128 world units and only x is mirrored: x = 10 with facing 1 gives dx = -10,
    // which is -1280 units from the parent.
    const int32_t dx = parent.facing == 1 ? -x : x;
    PL_EFFECT* e = SpawnCommonEffectAt(parent, pattern, chara::WorldX(parent) + dx * 128, chara::WorldY(parent) + y * 128);
    if (e == nullptr) return;
    e->facing = parent.facing;
    chara::RequestMove(*e, MarkMoveName(name).c_str(), 0);
}

int32_t CBattleHitLink::CountHitMarks(const std::string& name)
{
    const std::string move = MarkMoveName(name);
    CBattleWorld& w = Battle();
    int32_t count = 0;
    for (int i = 0; i < w.effectList.count; ++i) {
        const PL_EFFECT* e = w.effectList.At(i, w);
        // The pending name is compared too, so a mark whose move is requested but not yet current
        // counts; matching both names still adds one.
        if (e != nullptr && e->IsActive() && (e->currentMove.name == move || e->pendingMove.name == move)) ++count;
    }
    return count;
}

void CBattleHitLink::StartBoundEffect(CHARA_DATA& target, int32_t number) { BoundEffStart(target, number); }

void CBattleHitLink::PlaySystemSound(int32_t number)
{
    Battle().Services().sound->PlayListSound(CSoundEffect_Manager::kSystemList, number);
}

void CBattleHitLink::StopSystemSound(int32_t number)
{
    CSoundEffect_Manager::FadeOutList(CSoundEffect_Manager::FindList(CSoundEffect_Manager::kSystemList), number, 0);
}

void CBattleHitLink::SetGaugeShake(int side, int32_t frames)
{
    // Without an active cockpit the request is dropped, not kept for later.
    if (CBattleCockpit* cockpit = GetBattleCockpit(); cockpit != nullptr && cockpit->active) cockpit->CharaGrp(side).SetShake(frames);
}

void ConnectBattleHits(CBattleWorld& battle)
{
    // Static, so the link outlives this call and repeated calls connect the same object.
    static CBattleHitLink link;
    battle.ConnectServices(link);
}
