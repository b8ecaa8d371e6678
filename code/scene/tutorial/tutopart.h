// What the lesson manager's files share: the size of a character's result block and the checks
// on fighters its judgement and its frame in the battle both make. Internal to the lesson manager
// (code/scene/tutorial/tutomanager.cpp, tutoresults.cpp, tutojudgement.cpp, tutobattle.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"

namespace tutopart {

// One character's block of the result area.
inline constexpr size_t kCharaBlockSize = 1024;

// Whether one of the character's move names is in the list; "@" first matches every move.
inline bool InList(const std::vector<std::string>& list, const MOVE_NAMES& names)
{
    if (list.empty()) return false;
    if (list.front() == "@") return true;
    for (int i = 0; i < names.count && i < int(names.names.size()); ++i) {
        if (std::find(list.begin(), list.end(), names.names[size_t(i)]) != list.end()) return true;
    }
    return false;
}

inline MOVE_NAMES MoveNamesOf(const CHARA_DATA& c)
{
    MOVE_NAMES names;
    chara::GetMoveNames(c, names);
    return names;
}

inline std::string CurrentMoveName(const CHARA_DATA* c) { return c ? c->currentMove.name : std::string(); }

inline bool InHitState(const CHARA_DATA& c) { return c.boundFlag != 0 || c.knockState.words[0] != 0; }
inline bool HasReactionFlag(const CHARA_DATA& c) { return c.hitsTakenThisFrame != 0; }

inline bool IsMainCharacter(const PLAYER_DATA& p) { return p.inUse && IsSideActivePlayer(p); }

inline bool IsPaused(const CBattleWorld& w) { return w.g.PauseFlag != 0 || w.g.BattleHalted != 0; }
inline bool RoundEnding(const CBattleWorld& w) { return w.roundFlow.state != kFlowFighting; }

}  // namespace tutopart
