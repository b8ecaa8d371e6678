// The battle's HUD state: the cockpit with its parts, the combo displays and messages. It belongs to the battle world (every battle
// has one, also headless) and travels in the whole-battle image. The HUD step feeds the cockpit
// from the battle every logic frame and runs its update; the draw step draws it one draw late.
#pragma once

#include <cstddef>

#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/gauge/cockpit.h"
#include "code/btlfunc/gauge/hudmessages.h"
#include "code/btlfunc/gauge/kxtgauge.h"
#include "base/bytestream.h"

class CBattleWorld;
struct LESSON_TIMER;

struct BATTLE_HUD {
    CBattleCockpit cockpit;
    // The two sides' combo displays and message sets (their block has its own place in the
    // whole-battle image).
    COMBO_MANAGER combo;
    KXT_JUDGE kxt;
    // The round-state gauge's effect animations (its loaded side; their state travels too).
    CPaniData kxtData;
    CPaniData_AnimeManager kxtAnimes;

    CPaniData_Anime* FindKxtAnimation(const char* name);
    // Rewinds and shows one; a missing one is skipped.
    void StartKxtAnimation(const char* name);
    // Places the set at (640, 680 + slide) and advances every animation one tick.
    void StepKxtAnimations(int32_t slideOffset);
};

BATTLE_HUD& BattleHud(CBattleWorld& w);

// The HUD's block of the whole-battle image; the load answers false for a block that does not
// read whole (the HUD then keeps its state).
void SaveBattleHudState(bytes::ByteWriter& out, CBattleWorld& w);
bool LoadBattleHudState(bytes::ByteReader& in, CBattleWorld& w);

// The logic step's HUD part: the best-combo records and limit-combo marks, the combo counters
// (unless the battle is held or the frame is dropped by slow motion), then the cockpit feed.
void FeedBattleHud();
// The cockpit feed: the round and clock; then, unless the battle is held, the training rules, the
// survival gauge, each side's plates and gauges (while the cockpit is shown), the cockpit's own
// frame and the round-state gauges.
void FeedCockpit();
// The clock a lesson shows: with a time limit of a second or more, the whole seconds left of it,
// rounded up (0 once it has run out); without one, the round clock's seconds as they are.
int32_t LessonClockSeconds(const LESSON_TIMER& timer, int32_t roundSeconds);
// Every logic frame, for each fighter slot in use: the side's best combo hits and damage of the
// match follow its running combo, and the root's limit-combo mark is raised while the side's combo
// has hits and dropped (with the slot's convert count and minimum correction) while it has none.
void UpdateComboRecords();
// Survival from the fortieth win on: the opponent's special gauge gains max(10, maximum / 256)
// each logic frame of the fight.
void RegenSurvivalOpponentGauge();
// The battle's HUD graphics: the cockpit's textures and animations, the combo data and the
// message tracks (once per battle, after the battle exists).
void LoadBattleHud();
// The round set-up's HUD part: the cockpit hidden for its appear animation, the round-state
// gauges and judge reset, the messages and combo records cleared.
void StartBattleHudRound();
// The cockpit exists, is shown and its view is not the hidden one (1); the reduced view (2)
// counts only with `allowViewTwo`.
bool IsCockpitShown(bool allowViewTwo);
// The draw step's HUD part: the cockpit, then the messages and combo counters (while the cockpit is
// shown) and the fighters' speech balloons.
void DrawBattleHud();
// The drawer of a side's name plate that the screens above install; the HUD's draw step calls it
// for sides 0 and 1 every frame (nothing while none is installed).
void SetBattleNamePlateDrawer(bool (*drawer)(int32_t side));

// A hit that did damage to a fighter of `side`: the health bar's hit byte and the face's shake.
void MarkCockpitHit(int side);
// The side's hit notice (HIT_NOTICE kinds), started the way the battle starts it.
void StartHitNotice(int side, int32_t kind);

// The draw step's round-state part: the slide offset and draw counters (every frame with a
// cockpit), then the bar, the indicators, the marks and the judge dial (an active cockpit in view).
void PrepareKxtDraw();
void DrawKxtGauges();
// The round-state bar's slot positions, relative to (640, 656 + slide).
int32_t KxtSlotX(int slot);
int32_t KxtSlotY(int slot);
