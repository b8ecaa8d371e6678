// The accessors of the records the running battle holds. Each record's own module declares its
// accessor and works through it; the battle, which holds every record, defines them here, so
// those modules build without the battle's header and the battle's header includes theirs only.
#include "code/btlfunc/world/btlglobals.h"

#include "code/btlfunc/camera/battlelight.h"
#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/effects/btlafterimage.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/btlstatus.h"
#include "code/btlfunc/input/btlinput.h"
#include "code/btlfunc/input/btlinputstate.h"
#include "code/btlfunc/objects/btlscriptwords.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/rounds/btlroundintro.h"

int32_t& StageLightingSwitch() { return Battle().light.stageLightingSwitch; }

int32_t* GetBattleLightState() { return Battle().light.state; }
// Keeps the pointer and copies nothing, so the words it points to must outlive their use by the
// battle.
void SetBattleLightState(int32_t* state) { Battle().light.state = state; }

float GetBattleCameraZoom() { return Battle().light.cameraZoom; }
void SetBattleCameraZoom(float zoom) { Battle().light.cameraZoom = zoom; }

size_t SaveObjectRenderState(std::span<uint8_t> out) { return Battle().scriptWords.renderMode.Save(out); }

size_t LoadObjectRenderState(std::span<const uint8_t> in) { return Battle().scriptWords.renderMode.Load(in); }

BTL_STATUS& GetBtlStatus() { return Battle().status; }

BATTLE_INPUT_STATE& BattleInput() { return Battle().input; }

BATTLE_PC_INFO& GetPcInfo(int32_t side)
{
    // Side 1 takes the second record and every other value the first, so an odd side number such
    // as -1 cannot index outside the two.
    return Battle().pcInfo[side == 1 ? 1 : 0];
}

DIRECTION_TABLES& BattleDirectionTables() { return Battle().directionTables; }

CBtlAnnounce& GetBtlAnnounce() { return Battle().announce; }
CBtlAnnounce_Ko& GetBtlAnnounceKo() { return Battle().announceKo; }
CBtlAnnounce_Winner& GetBtlAnnounceWinner() { return Battle().announceWinner; }

void EndBattleFastForward()
{
    // Does nothing when no battle is current, so it may be called outside one.
    if (CBattleWorld* w = CurrentBattle()) w->g.BattleFastForward = 0;
}

CHARA_DATA* ResolveObject(ObjectId id)
{
    return Battle().Object(id);
}

PLAYER_DATA* ResolvePlayer(ObjectId id)
{
    return Battle().PlayerObject(id);
}

CBtlCamera& GetBattleCamera()
{
    return Battle().camera;
}

// Only the lowest bit of the side counts: 2 gives record 0 and 3 gives record 1. Side -1 gives
// record 1 here, while GetPcInfo gives its record 0.
COMBO_SUMMARY& SideComboSummary(int side) { return ComboManager().records[size_t(side & 1)].summary; }
COMBO_SUMMARY& SideComboSummary(const CHARA_DATA& o) { return SideComboSummary(o.side); }

COMBO_MANAGER& ComboManager() { return BattleHud(Battle()).combo; }

CBattleCockpit* GetBattleCockpit()
{
    CBattleWorld* w = CurrentBattle();
    // Returns null when no battle is current, so callers must test the result; the accessors
    // returning references offer no such answer.
    return w ? &BattleHud(*w).cockpit : nullptr;
}

KXT_JUDGE& KxtJudge() { return BattleHud(Battle()).kxt; }
