// The character update pass: once per battle frame every battle object gets its start-of-frame
// bookkeeping, its fighter input, its pattern playback and movement, in character-list order,
// with loop guards that keep a script from locking the frame.
#pragma once

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlstopquery.h"

void UpdateBattleCharacters();
void UpdateFighterFrame(CHARA_DATA& fighter, bool stopped);
bool RunSkillCheckAndUpdate(CHARA_DATA& fighter, bool secondPass);
void UpdateCharaData_Func(CHARA_DATA& o);

namespace chara {

// The per-object steps of the update pass take the battle the pass holds (`w` is Battle()), so
// that they do not look it up again for every object.
bool BeginFrame(CBattleWorld& w, CHARA_DATA& o);
bool PreUpdate(CBattleWorld& w, CHARA_DATA& o);
// PreUpdate with the enemies an effect turns to already found (null: found for it).
bool PreUpdateAmong(CBattleWorld& w, CHARA_DATA& o, const ENEMY_CANDIDATES* enemies);
// An effect: its steps before the data update change only the effect itself.
bool ChangesOnlyItselfBeforeUpdate(const CHARA_DATA& o);
void StepHitStop(CHARA_DATA& o);

void EndOfFrameStep(CBattleWorld& w, CHARA_DATA& o);
void EndOfFrameStep(CHARA_DATA& o);
// The reduction value's decay step for a value v.
int32_t ReductionDecayStep(int32_t v);

} // namespace chara
