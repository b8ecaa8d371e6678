#include "code/btlfunc/world/btlupdate.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "code/btlfunc/camera/btldrawprio.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/input/btlinputdist.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/motion/btlmove.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/hits/btlpressure.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"
#include "code/btlfunc/effects/btllineprim.h"

// ---- character list ----

bool CHARA_LIST::Append(ObjectId object, uint8_t flags)
{
    if (count >= kCharaListCapacity) return false;
    entries[size_t(count)] = {object, flags};
    NoteEntry(count++, Battle());
    return true;
}

void CHARA_LIST::NoteEntry(int index, CBattleWorld& world)
{
    const ObjectId id = entries[size_t(index)].object;
    const CHARA_DATA* o = world.Object(id);
    const bool fighter = (id >= 1 && id <= ObjectId(kFighterSlots)) || (o && o->IsFighter());
    if (fighter && fighterCount_ < kCharaListCapacity) fighterEntries_[size_t(fighterCount_++)] = int16_t(index);
}

void CHARA_LIST::IndexFighters(CBattleWorld& world)
{
    fighterCount_ = 0;
    for (int i = 0; i < count; ++i) NoteEntry(i, world);
}

namespace {

// With the battle's list filter on, only the objects of player slots 4-10 are listed.
bool PassesFilter(bool filtered, int slot)
{
    return !filtered || (slot >= 4 && slot <= 10);
}

} // namespace

void CHARA_LIST::Build()
{
    // Fighters on stage, standby fighters, then effects in effect-list order; every listed object
    // is in use. The list is made as Compact would leave it (objects of the fighter class first,
    // each group in that order), in the one pass that lists them.
    CBattleWorld& w = Battle();
    // Listing runs no script: the filter is read once.
    const bool filtered = w.g.ListFilter != 0;
    int fighters = 0, others = 0;
    const auto list = [&](const CHARA_DATA& o) {
        if (fighters + others >= kCharaListCapacity) return;
        const CHARA_LIST_ENTRY e{o.id, 0};
        if (o.IsFighter()) entries[size_t(fighters++)] = e;
        else compactScratch_[size_t(others++)] = e;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int slot = 0; slot < kFighterSlots; ++slot) {
            PLAYER_DATA& p = w.Player(slot);
            const bool standby = (p.playerFlags & 4) != 0;
            if (p.inUse && PassesFilter(filtered, slot) && standby == (pass == 1)) list(p);
        }
    }
    // The effect list holds pool objects only: of the others, those listed so far are the only
    // ones that can hold a fighter-slot object.
    const int othersFromSlots = others;
    for (int i = 0; i < w.effectList.count; ++i) {
        PL_EFFECT* e = w.effectList.At(i, w);
        if (e && e->inUse && PassesFilter(filtered, e->ownerSlot)) list(*e);
    }
    PlaceAfterFighters(fighters, others, othersFromSlots);
}

void CHARA_LIST::Compact()
{
    // Keeps the entries of active objects, fighters first, each group in list order. Every entry
    // is resolved once: fighters move down in place (never past the entry being read), the others
    // wait in the scratch until the fighters are placed.
    CBattleWorld& w = Battle();
    int fighters = 0, others = 0;
    for (int i = 0; i < count; ++i) {
        const CHARA_LIST_ENTRY e = entries[size_t(i)];
        const CHARA_DATA* o = w.ActiveObject(e.object);
        if (!o) continue;
        if (o->IsFighter()) entries[size_t(fighters++)] = e;
        else compactScratch_[size_t(others++)] = e;
    }
    const int kept = fighters + others;
    std::fill(entries.begin() + kept, entries.begin() + std::max(kept, count), CHARA_LIST_ENTRY{});
    PlaceAfterFighters(fighters, others, others);
}

void CHARA_LIST::PlaceAfterFighters(int fighters, int others, int othersToIndex)
{
    std::copy_n(compactScratch_.begin(), others, entries.begin() + fighters);
    count = fighters + others;
    // The fighter entries as IndexFighters finds them, from what the pass already knows: every
    // entry placed as a fighter, then those of the others that hold a fighter-slot object (only
    // the first `othersToIndex` of them can).
    fighterCount_ = 0;
    for (int i = 0; i < fighters; ++i) fighterEntries_[size_t(fighterCount_++)] = int16_t(i);
    for (int k = 0; k < othersToIndex; ++k) {
        const ObjectId id = compactScratch_[size_t(k)].object;
        if (id >= 1 && id <= ObjectId(kFighterSlots)) fighterEntries_[size_t(fighterCount_++)] = int16_t(fighters + k);
    }
}

// ---- per-object steps ----

namespace chara {

namespace {

PLAYER_DATA* UpdateOwningPlayer(CHARA_DATA& o)
{
    if (PLAYER_DATA* p = o.GetRootPlayer()) return p;
    return KindOf(o) == 1 ? static_cast<PLAYER_DATA*>(&o) : nullptr;
}

} // namespace

bool BeginFrame(CBattleWorld& w, CHARA_DATA& o)
{
    if (o.hitShakeTime) --o.hitShakeTime;
    if (o.boundEffectFrames) --o.boundEffectFrames;
    o.HeldFrames() = o.held ? o.HeldFrames() + 1 : 0;
    if (o.contactFlags) ++o.ContactFrames();
    o.frameCounter = AddWrap32(o.frameCounter, 1);
    o.frameUpdateCalls = 0;
    if (IsStoppedNow(w, o)) return false;
    if (o.IsFighter() && KindOf(o) == 1) {
        if (PC_EXTRA_DATA* aura = static_cast<PLAYER_DATA&>(o).aura) aura->Update();
    }
    StepBoundState(o);
    RunUpdateEvent(w, o, true);
    return true;
}

void StepHitStop(CHARA_DATA& o)
{
    uint8_t m = 1;
    if (o.hitStop > 0) {
        m = 0;
        if (o.hitStopDelay > 0) {
            m = 255;
            --o.hitStopDelay;
        } else if (o.hitStopDelay < 0) {
            ++o.hitStopDelay;
        } else {
            if (o.hitStop == 1) m = 1;
            --o.hitStop;
        }
    }
    if (o.hitStop == 0) {
        o.overrides.hitThrough = 0;
        o.hitStopDelay = 0;
    }
    if (o.vguardTime) --o.vguardTime;
    // Most objects have no invincibility running: the four timers are tested together first.
    const auto& inv = o.invincibility;
    if ((inv[0] | inv[1] | inv[2] | inv[3]) != 0 && !Battle().stopList.IsStopped(kFullStopId, 1)) {
        for (uint8_t& t : o.invincibility) {
            if (t != 0 && t != 255) --t;
        }
    }
    o.moveState = m;
    if (o.IsFighter() && KindOf(o) == 1) static_cast<PLAYER_DATA&>(o).afterImage.Capture();
}

bool PreUpdate(CBattleWorld& w, CHARA_DATA& o)
{
    return PreUpdateAmong(w, o, nullptr);
}

bool PreUpdateAmong(CBattleWorld& w, CHARA_DATA& o, const ENEMY_CANDIDATES* enemies)
{
    if (IsStoppedNow(w, o)) return false;
    StepHitStop(o);
    TurnToward(o, enemies ? NearestEnemyAmong(*enemies, o) : FindNearestEnemy(o, 0, 0));
    // The hit-stop step and the turn run no script and only read the stop list: the object is
    // still not stopped.
    if (!CanUpdateUnstopped(o)) return false;
    TickOverrides(o);
    return true;
}

bool ChangesOnlyItselfBeforeUpdate(const CHARA_DATA& o)
{
    return KindOf(o) == 2;
}

int32_t ReductionDecayStep(int32_t v)
{
    static constexpr struct { int32_t from, step; } kSteps[] = {
        {9001, 25}, {8001, 32}, {7001, 35}, {6001, 38}, {5001, 40},
        {4001, 42}, {3001, 45}, {2001, 55}, {1001, 60}, {1, 70},
    };
    for (const auto& s : kSteps) {
        if (v >= s.from) return s.step;
    }
    return 0;
}

void EndOfFrameStep(CHARA_DATA& o)
{
    EndOfFrameStep(Battle(), o);
}

void EndOfFrameStep(CBattleWorld& w, CHARA_DATA& o)
{
    if (o.IsFighter()) {
        if (PLAYER_DATA* p = UpdateOwningPlayer(o)) {
            if (p->reductionDelay > 0) --p->reductionDelay;
            if (p->reductionDelay == 0 && p->reductionValue != 0) {
                p->reductionValue = std::max(0, p->reductionValue - ReductionDecayStep(p->reductionValue));
            }
        }
    }
    // Only the two parent-relative kinds follow their parent: the kind is tested here, where the
    // whole list passes every frame, before the call to the drawing module.
    if (o.priorityKind == kCharaPrioAboveParent || o.priorityKind == kCharaPrioBelowParent) FollowParentPrio(o);
    if (!IsStoppedNow(w, o)) {
        o.updateCounters[1] = AddWrap32(o.updateCounters[1], 1);
    }
}

} // namespace chara

using namespace chara;

void UpdateCharaData_Func(CHARA_DATA& o)
{
    for (int pass = 1;; ++pass) {
        Chara_FrameUpdate(o);
        if (o.moveState == 255) {
            if (CHARA_DATA* linked = Battle().Object(o.linked)) {
                linked->baseX = o.posX + o.baseX;
                linked->baseY = o.posY + o.baseY;
            }
            FollowParentMove(o);
        } else {
            MoveStep(o);
        }
        // The wall bound is for objects outside the effect classes and the screen clamp for
        // fighter records: the tests each step begins with are made here, where every effect
        // passes, before the call.
        if (!o.IsEffect()) CheckWallBound(o);
        if (KindOf(o) == 1) ClampToScreen(o, true);
        if (!IsLive(o) || !o.landed) break;
        if (pass >= kLoopGuardPasses) {
            RecoverFromLoop(o, "UpdateCharaData_Func() が無限ループしてそうです");
            break;
        }
    }
    // The linked object and the ribbon are looked up in place: most objects have neither (no
    // linked object: no look-up of the battle).
    if (o.linked != 0) {
        if (CHARA_DATA* linked = Battle().Object(o.linked)) MoveStep(*linked);
    }
    if (o.ribbon && IsLive(o)) StepLinePrim(o);
}

void UpdateFighterFrame(CHARA_DATA& f, bool stopped)
{
    CBattleWorld& w = Battle();
    PLAYER_DATA* p = UpdateOwningPlayer(f);
    if (!stopped) {
        CheckAirRecover(f);
        if (p) {
            const bool press = (CHARA_INPUT::Buttons(f.input.pressed) & 0xF) != 0;
            int32_t& win = p->PressWindow();
            int32_t& cool = p->PressCooldown();
            int32_t& contact = p->PressContact();
            if (win < 1) {
                if (cool < 1) {
                    if (press) {
                        win = 4;
                        cool = 0;
                    }
                } else if (--cool == 0) {
                    win = 0;
                }
            } else if (contact == 0) {
                if (--win < 1) {
                    cool = 6;
                    win = 0;
                }
            } else {
                win = cool = 0;
                if (press) win = 4;
            }
            contact = 0;
        }
        if (w.g.CharaMoveMode == kCharaMoveModeEnable && w.roundFlow.state == 0 && w.roundFlow.koDelay == 0 &&
            !w.stopList.IsStopped(kFullStopId, 0)) {
            if (f.regenDelay > 0) {
                --f.regenDelay;
            } else if (f.health < f.recoverableHealth) {
                const CHARA_DEFINITION* def = f.GetCharaDef();
                const int32_t amount = def ? def->regenAmount : 0;
                f.health = std::min(f.recoverableHealth, f.health + amount);
            }
        }
        if (p && IsParentChainMoving(f) && p->ContactTimer() != 0) {
            if (++p->ContactDelay() > 6) ++p->ContactTimer();
            if (p->ContactTimer() > 99) p->ContactTimer() = p->ContactDelay() = 0;
        }
    }
    // The fighter's own per-frame step runs every frame, stopped or not.
    if (KindOf(f) == 1) StepChordDetectors(static_cast<PLAYER_DATA&>(f));
    UpdatePressure(PressureRecords()[f.side & 1], f);
    if (p) {
        ++p->FramesSinceSkill();
        if (p->SkillWindowState() == 1) ++p->SkillWindowCounter();
    }
    if (!stopped) {
        if (p && (p->playerFlags & 4) && IsMoveAble(f)) SetPrio(f, kCharaPrioFar, 0);
        RunSkillCheckAndUpdate(f, false);
        if (p) {
            p->lastSkillCount = 0;
            for (auto& name : p->lastSkillNames) name.fill(0);
        }
    }
}

bool RunSkillCheckAndUpdate(CHARA_DATA& f, bool secondPass)
{
    // The last-skill name ring keeps, for this frame's move-name tests, the move a started skill
    // left (two at most); a check that starts nothing drops its entry again.
    PLAYER_DATA* p = f.GetRootPlayer();
    std::array<char, 64>* remembered = nullptr;
    if (p && p->lastSkillCount >= 0 && p->lastSkillCount < int32_t(p->lastSkillNames.size())) {
        remembered = &p->lastSkillNames[size_t(p->lastSkillCount)];
        remembered->fill(0);
        f.currentMove.name.copy(remembered->data(), remembered->size() - 1);
        ++p->lastSkillCount;
    }
    bool started = false;
    if ((secondPass || IsMoveAble(f)) && !IsStopFlaggedFighter(f)) started = RunFighterSkillCheck(f);
    if (remembered && !started) {
        remembered->fill(0);
        --p->lastSkillCount;
    }
    if (f.IsFighter() && started && secondPass) UpdateCharaData_Func(f);
    return started;
}

namespace {

template <class Fn>
void ForEachValid(CBattleWorld& w, Fn&& fn)
{
    // The count is read again after every object: objects created during the walk are visited.
    for (int i = 0; i < w.charaList.count; ++i) {
        if (CHARA_DATA* o = w.charaList.Valid(i, w)) fn(*o, w.charaList.entries[size_t(i)]);
    }
}

// A stop with boundErase ends when its fighter is seized, or knocked back without guarding.
bool StopEndsByBound(CBattleWorld& w, const BTL_STOP_ENTRY& entry)
{
    for (int i = 0; i < w.charaList.count; ++i) {
        CHARA_DATA* o = w.charaList.Valid(i, w);
        if (!o || !o->IsFighter()) continue;
        if (int16_t(o->stopKey) != entry.stopId && o->ownerSlot != entry.ownerSlot) continue;
        if (const PLAYER_DATA* p = o->GetRootPlayer(); p && (p->roundEndFlags & 2)) continue;
        const bool knockedBack = IsInKnockBack(*o) && o->guardFlag == 0;
        if (o->held || knockedBack) return true;
    }
    return false;
}

} // namespace

// Walks every listed object several times a frame: flattened, so the per-object steps of this
// file (the frame start, the turn to the enemy, the update, the end of frame) are made in place
// rather than called once per object and walk.
__attribute__((flatten)) void UpdateBattleCharacters()
{
    CBattleWorld& w = Battle();
    if (w.g.TalkPause) return;
    w.charaList.Build();
    const bool halted = w.g.NetworkStop || w.g.PauseFlag;
    if (!halted) {
        ForEachValid(w, [&w](CHARA_DATA& o, CHARA_LIST_ENTRY& e) {
            if ((e.flags & kCharaListAdded) && !o.pendingMove.name.empty()) RunUpdateEvent(w, o, true);
            BeginFrame(w, o);
            e.flags &= uint8_t(~kCharaListAdded);
        });
        // The enemies the objects turn to are found once for a run of effects (their steps change
        // no fighter) and again after any other object's step.
        ENEMY_CANDIDATES enemies;
        bool enemiesKnown = false;
        ForEachValid(w, [&](CHARA_DATA& o, CHARA_LIST_ENTRY&) {
            if (!ChangesOnlyItselfBeforeUpdate(o)) {
                PreUpdate(w, o);
                enemiesKnown = false;
                return;
            }
            if (!enemiesKnown) enemies = FindEnemyCandidates();
            enemiesKnown = true;
            PreUpdateAmong(w, o, &enemies);
        });
        w.stopList.Step([&w](const BTL_STOP_ENTRY& e) { return StopEndsByBound(w, e); });
    }
    const bool training = (w.status.battleMode == 0 && w.status.playKind == 1) || w.status.battleMode == 3;
    if (!training || w.status.inputDelay >= 9) w.status.inputDelay = 0;
    if (w.g.SequencerState != 0 && w.status.frameAdvanced && !w.g.NetworkStop &&
        w.g.CharaMoveMode == kCharaMoveModeEnable) {
        StepInputPairPlayback();
    }
    ReadAndDistributeInput();

    ForEachValid(w, [&](CHARA_DATA& o, CHARA_LIST_ENTRY& e) {
        if (e.flags & kCharaListAdded) {
            BeginFrame(w, o);
            PreUpdate(w, o);
            e.flags &= uint8_t(~kCharaListAdded);
        }
        const bool stopped = IsStoppedNow(w, o);
        const bool fighter = o.IsFighter();
        if (fighter) UpdateFighterFrame(o, stopped);
        if (!stopped) {
            // A fighter's step runs its skill check, which may stop it; for the others nothing ran
            // since the stop test.
            if (fighter ? CanUpdate(w, o) : CanUpdateUnstopped(o)) UpdateCharaData_Func(o);
            // Only a fighter can be stuck (the release step returns at once for the others).
            if (fighter) StepStuckRelease(o);
        }
    });
    ApplyPendingMoves(false);
    ForEachValid(w, [&](CHARA_DATA& o, CHARA_LIST_ENTRY& e) {
        if (!o.IsFighter()) {
            if (!(e.flags & kCharaListAdded)) return;
            PreUpdate(w, o);
            if (!IsStoppedNow(w, o)) {
                if (CanUpdate(w, o)) UpdateCharaData_Func(o);
                StepStuckRelease(o);
            }
        } else if (!IsStoppedNow(w, o)) {
            if (CanUpdateUnstopped(o) && IsMoveAble(o)) RunSkillCheckAndUpdate(o, true);
            StepStuckRelease(o);
        }
    });
    ApplyPendingMoves(true);
    // Every entry leaves the frame without its added mark, and every valid one takes its end of
    // frame step, in one walk: the step adds no object, and the validity test does not read the
    // mark.
    for (int i = 0; i < w.charaList.count; ++i) {
        w.charaList.entries[size_t(i)].flags &= uint8_t(~kCharaListAdded);
        if (CHARA_DATA* o = w.charaList.Valid(i, w)) EndOfFrameStep(w, *o);
    }
}
