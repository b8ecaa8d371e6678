#include "code/talk/talkbattlecast.h"

#include "code/talk/talkhosthooks.h"
#include "code/talk/talkplayer.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

void CTalkBattleCast::Clear()
{
    battleBg = -1;
    stageLoadPending = 0;
    ClearPatternWait();
    npcRequest = NpcRequest{};
    npcLoadPending = 0;
}

void CTalkBattleCast::SetPatternWait(int32_t slot, int32_t pattern)
{
    patternWait.slot = slot >= 0 && slot <= 7 ? slot : 0;
    patternWait.pattern = pattern;
    patternWait.active = true;
}

bool CTalkBattleCast::IsPatternWaitOver()
{
    if (!patternWait.active || TalkRecorderExists()) return true;
    const auto pattern = GetTalkHostHooks().battleCharas.pattern;
    // A slot without a battle character has no pattern to reach: the wait is over.
    const int32_t current = pattern != nullptr ? pattern(patternWait.slot) : -1;
    if (current >= 0 && current != patternWait.pattern) return false;
    ClearPatternWait();
    return true;
}

void CTalkBattleCast::SetNpc(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t facing)
{
    if (slot < 4 || slot > 10) {
        LogDataError(__func__, __LINE__, "talk: battle slot %d is not a talk character's slot; nothing loaded", slot);
        return;
    }
    npcRequest = NpcRequest{slot, chara, kNpcDefaultColour, x, y, facing};
    if (chara >= -1) {
        if (const auto request = GetTalkHostHooks().npcSlots.request) request(slot, chara, kNpcDefaultColour);
        if (chara >= 0) npcLoadPending = 1;
        return;
    }
    PlaceNpc();
}

void CTalkBattleCast::LoadNpc() const
{
    if (const auto load = GetTalkHostHooks().npcSlots.load) load(npcRequest.slot);
}

void CTalkBattleCast::PlaceNpc() const
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    if (hooks.npcSlots.place != nullptr) hooks.npcSlots.place(npcRequest.slot, npcRequest.x, npcRequest.y, npcRequest.facing);
}

void CTalkBattleCast::FinishNpc()
{
    PlaceNpc();
    if (const auto move = GetTalkHostHooks().battleCharas.setMove) move(npcRequest.slot, "TalkMv_Neutral");
    npcLoadPending = 0;
}

void CTalkBattleCast::RequestStage(int32_t stage)
{
    const TalkHostHooks& hooks = GetTalkHostHooks();
    const int32_t loaded = hooks.loadedStage != nullptr ? hooks.loadedStage() : -1;
    if (stage != battleBg && stage != loaded) {
        // The stage behind the talk goes now; the new one loads behind the now-loading animation.
        if (hooks.stageRelease != nullptr) hooks.stageRelease();
        stageLoadPending = 1;
    }
    battleBg = stage;
    // The host changes to the stage asked for when the talk is over, if it is not in place yet.
    TalkStageRequest() = stage;
}

void CTalkBattleCast::LoadStageScene()
{
    const auto load = GetTalkHostHooks().stageSceneLoad;
    // Without a scene loader the host loads the whole stage when the task finishes.
    stageSceneLoaded_ = load == nullptr || load(battleBg) != 0;
}

void CTalkBattleCast::FinishStage()
{
    if (const auto load = GetTalkHostHooks().stageLoad; load != nullptr && stageSceneLoaded_) load(battleBg);
    stageLoadPending = 0;
}
