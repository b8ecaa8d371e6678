/*
 * Holds the single hook table that the setter replaces whole.
 */
#include "code/talk/talkhosthooks.h"

namespace {
TalkHostHooks g_hooks;
}

void SetTalkHostHooks(const TalkHostHooks& hooks) { g_hooks = hooks; }
const TalkHostHooks& GetTalkHostHooks() { return g_hooks; }
