#include "code/btlfunc/objects/btlstatusstack.h"

namespace {
// Built before the program runs (the stack starts empty), so the hand-out below needs no guard
// on each of the many pushes a frame makes.
constinit CBtlStatusStack g_battleStatusStack;
}  // namespace

CBtlStatusStack& BattleStatusStack() { return g_battleStatusStack; }
