// Which battle a thread works on: the one bound to it (CBattleScope), else the program's own. A
// thread started to work on its starter's battle (a loader) binds the starter's, so a test that
// runs a battle of its own has its loaders work on that one, never on the program's.
#pragma once

#include <utility>

#include "platform/system/threadboundcontext.h"

class CBattleWorld;

using BattleBinding = ThreadBoundContext<CBattleWorld>;
// Makes a battle the calling thread's current battle for a scope and restores the previous one;
// a null battle binds nothing.
using CBattleScope = BattleBinding::Binding;

// The routine of a thread the calling thread starts, run with the calling thread's battle bound
// (none when it has none bound), and the match it belongs to (its travelling contexts): a loader
// reads the match's words and profiles as its starter would.
template <class Routine>
auto OnStartersBattle(Routine routine)
{
    return OnStartersContexts([battle = BattleBinding::Bound(), routine = std::move(routine)]() mutable {
        CBattleScope scope(battle);
        routine();
    });
}
