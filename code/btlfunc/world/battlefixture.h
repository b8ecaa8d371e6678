// A small battle for tests and benchmarks: an in-memory hit-box data set, two fighters built from
// it, effects spawned from the pool, and a recording stand-in for the neighbouring services.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/padinput/padinput.h"

namespace battletest {

// Releases every pad of the main pad input: a test battle starts with none held, whatever an
// earlier test pressed (the replay controls and the menus read the pads).
// Both pad inputs the battle reads (the secondary one through the players' pads) start with no
// button held, whatever a test before this one left pressed.
inline void ReleaseAllPads()
{
    for (CPadInput_Windows* input : {&GetMainPadInput(), &GetSecondaryPadInput()}) {
        for (int pad = 0; pad < 4; ++pad) {
            input->Block(pad) = PadBlock{};
            input->Block(pad).pad = pad;
        }
    }
}

struct FrameDef {
    uint16_t duration = 0;
    uint8_t endCode = 1;  // 0 jump to pattern, 1 next frame, 2 loop, 3 end
    uint8_t endFlags = 0;
    int16_t jumpFrame = 0, jumpPattern = 0, loopCount = 0, loopFrame = 0;
    uint8_t moveable = 0;
    uint8_t hits = 0;
    uint8_t posStatus = 0;
    bool attackBox = false;
    int16_t prioKind = 0;
    int16_t speed = 0;
};

inline CJudraDataPtr MakeData(const std::vector<std::pair<int, std::vector<FrameDef>>>& patterns)
{
    CJudraDataPtr data(NewJudraData());
    for (const auto& [number, frames] : patterns) {
        auto pattern = std::make_unique<CJudraPattern>();
        for (const FrameDef& d : frames) {
            auto f = std::make_unique<CJudraFrame>();
            f->own = std::make_unique<CJudraRecordStore>();
            f->duration = d.duration;
            f->endCode = d.endCode;
            f->endFlags = d.endFlags;
            f->jumpFrame = d.jumpFrame;
            f->jumpPattern = d.jumpPattern;
            f->loopCount = d.loopCount;
            f->loopFrame = d.loopFrame;
            f->afpr = d.prioKind;
            f->afid = d.speed;
            CJudraState& s = f->own->states.emplace_back();
            s.asmv = d.moveable;
            s.asaa = d.hits;
            s.asss = d.posStatus;
            f->state = &s;
            f->bodySlots.push_back(&f->own->boxes.emplace_back(CJudraBox{-10, -80, 10, 0, 0}));
            f->bodySlots.push_back(&f->own->boxes.emplace_back(CJudraBox{-12, -90, 12, 0, 0}));
            if (d.attackBox) f->attackSlots.push_back(&f->own->boxes.emplace_back(CJudraBox{0, -60, 40, -40, 0}));
            f->effectSlots.push_back(&f->own->effects.emplace_back(CJudraEffect{5, number, {}}));
            pattern->frames.push_back(std::move(f));
        }
        data->patterns[number] = std::move(pattern);
    }
    return data;
}

// Pattern 0: a moveable stand loop of two frames; 1: a three-frame attack ending (end code 3);
// 2: 32 frames that never settle; 3: jumps to pattern 0; 4: an effect's loop.
inline CJudraDataPtr MakeStandardData()
{
    FrameDef stand{3, 1};
    stand.moveable = 1;
    FrameDef standLast{3, 2};
    standLast.moveable = 1;
    standLast.jumpFrame = 0;
    FrameDef attack{2, 1};
    attack.hits = 1;
    attack.attackBox = true;
    FrameDef recovery{2, 1};
    FrameDef end{1, 3};
    // 32 frames of duration 0 that each move on at once: playback never settles within a frame.
    const std::vector<FrameDef> racing(32, FrameDef{0, 1});
    FrameDef toStand{2, 0};
    toStand.jumpFrame = 0;
    FrameDef effect{1, 2};
    effect.jumpFrame = 0;
    return MakeData({{0, {stand, standLast}}, {1, {attack, recovery, end}}, {2, racing}, {3, {toStand}},
                     {4, {effect}}});
}

inline void SetupFighter(CBattleWorld& w, int slot, const CJudraData* data, uint8_t side, int32_t x)
{
    PLAYER_DATA& p = w.Player(slot);
    p.ResetState(kObjClassFighter);
    p.inUse = 1;
    p.playerLink = p.id;
    p.side = side;
    p.ownerSlot = uint8_t(slot);
    p.posX = x;
    p.facing = side;
    p.scaleX = p.scaleY = 1.0f;
    p.health = p.recoverableHealth = 10000;
    p.drawPriority = 128;
    p.player.data = data;
    p.patternTable = data;
    chara::ChangePattern(p, 0, 0);
}

inline PL_EFFECT* SpawnEffect(CBattleWorld& w, CHARA_DATA& parent, const CJudraData* data, int pattern,
                              bool duringFrame)
{
    PL_EFFECT* e = w.AcquireEffect();
    if (!e) return nullptr;
    e->ResetState(kObjClassEffect);
    e->inUse = 1;
    w.effectList.Append(*e);
    e->owner = parent.IsFighter() ? parent.id : parent.owner;
    e->parent = parent.id;
    e->root = e->owner;
    e->ownerSlot = parent.ownerSlot;
    e->side = parent.side;
    e->posX = parent.posX;
    e->drawPriority = 100;
    e->scaleX = e->scaleY = 1.0f;
    e->player.data = data;
    e->patternTable = data;
    e->stopKeyByte = 1;
    chara::ChangePattern(*e, pattern, 0);
    if (duringFrame) w.charaList.Append(e->id, kCharaListAdded);
    return e;
}

// Records the services the frame step calls, by name, in order. It stands in for every neighbour
// at once: connect it with CBattleWorld::ConnectServices.
class RecordingServices : public IBattleCoreServices,
                          public IBattleSceneServices,
                          public IBattleSoundServices,
                          public IBattleHudServices,
                          public IBattleStageServices,
                          public IBattleSequencerServices,
                          public IBattleReplayServices,
                          public IBattleLessonServices,
                          public IBattleOnlineServices,
                          public IBattleSystemFrameServices {
public:
    std::vector<std::string> calls;
    std::vector<std::string> logLines;
    bool recordObjects = false;

    void Note(const std::string& name) { calls.push_back(name); }
    void WriteBattleLogLine(std::string_view text, bool) override { logLines.emplace_back(text); }
    void EndOfFrameWork() override { Note("EndOfFrameWork"); }
    void InitBattleRound() override { Note("InitBattleRound"); }
    void ResetRttProbeRing() override { Note("ResetRttProbeRing"); }
    void BattleSystemFrame() override { Note("BattleSystemFrame"); }
    void SequencerStep(bool logic, bool draw) override
    {
        Note(std::string("SequencerStep") + (logic ? "L" : "") + (draw ? "D" : ""));
    }
    void StageFrame() override { Note("StageFrame"); }
    void VisualStep(bool logic, bool draw, CHARA_DATA& o) override
    {
        if (recordObjects) Note(std::string("VisualStep") + (logic ? "L" : "") + (draw ? "D" : "") + ":" + std::to_string(o.id));
    }
    void LessonStep(bool, bool) override { Note("LessonStep"); }
    void DrawScreenFade(uint32_t) override { Note("DrawScreenFade"); }
    void DrawStage() override { Note("DrawStage"); }
    void DrawMatchOverlays() override { Note("DrawMatchOverlays"); }
    void BattleEndDispatch() override { Note("BattleEndDispatch"); }
    void SpectatorStep(bool, bool) override { Note("SpectatorStep"); }
    void OnlineMenusStep() override { Note("OnlineMenusStep"); }
    void FinalOverlays() override { Note("FinalOverlays"); }
};

// A script host that records the events it is asked for and can run a hook on each.
class ScriptedHost : public IBattleScriptHost {
public:
    std::vector<std::string> events;
    std::function<void(CHARA_DATA&, std::string_view)> onEvent;

    bool CallMoveEvent(CHARA_DATA& o, std::string_view event) override
    {
        events.push_back(std::string(event) + ":" + std::to_string(o.id));
        if (onEvent) onEvent(o, event);
        return true;
    }
    int32_t CallRootEvent(std::string_view, std::string_view, int32_t fallback) override { return fallback; }
    int32_t ReadTableInt(std::string_view, std::string_view, int32_t fallback) override { return fallback; }

    // Scripted move-list functions: a function answers only when it has an entry here.
    std::map<std::string, int32_t, std::less<>> intFunctions;
    std::map<std::string, std::string, std::less<>> stringFunctions;
    std::set<std::string, std::less<>> argFunctions;
    std::set<std::string, std::less<>> moves;
    // "function:id:kind" per call with an argument, with ":value" for the interrupt info.
    std::vector<std::string> argCalls;

    bool CallMoveFunctionWithArg(CHARA_DATA& o, std::string_view function, ScriptArgKind kind, void* argument) override
    {
        if (!argFunctions.contains(function)) return false;
        std::string call = std::string(function) + ":" + std::to_string(o.id) + ":" + std::to_string(int(kind));
        if (kind == ScriptArgKind::InterruptInfo && argument)
            call += ":" + std::to_string(*static_cast<const int32_t*>(argument));
        argCalls.push_back(call);
        return true;
    }
    std::optional<int32_t> CallMoveFunctionInt(CHARA_DATA&, std::string_view function) override
    {
        const auto it = intFunctions.find(function);
        if (it == intFunctions.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> CallMoveFunctionString(CHARA_DATA&, std::string_view function) override
    {
        const auto it = stringFunctions.find(function);
        if (it == stringFunctions.end()) return std::nullopt;
        return it->second;
    }
    bool HasMove(CHARA_DATA&, std::string_view name) override { return moves.contains(name); }
    std::set<std::string, std::less<>> rootTables;
    bool HasRootTable(std::string_view name) override { return rootTables.contains(name); }
};

// Two fighters facing each other, the sequencer running, the fight enabled.
struct SyntheticBattle {
    CBattleWorld world;
    CBattleScope scope{world};
    CJudraDataPtr data = MakeStandardData();

    SyntheticBattle()
    {
        ReleaseAllPads();
        world.random.Seed(1234);
        SetupFighter(world, 0, data.get(), 0, -20000);
        SetupFighter(world, 1, data.get(), 1, 20000);
        world.g.SequencerState = 2;
        world.g.CharaMoveMode = kCharaMoveModeEnable;
        // The list as the previous frame's update pass left it.
        world.charaList.Build();
        world.charaList.Compact();
    }

    PLAYER_DATA& P(int slot) { return world.Player(slot); }
};

} // namespace battletest
