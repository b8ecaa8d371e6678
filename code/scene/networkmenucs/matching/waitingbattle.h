// The waiting battle: a battle played while the matching's search goes on in the background. The
// matching process starts it and raises its flag; the battle's notices and the error dialogs ask
// whether one runs. Its state, notice and counters are the background match notice's record.
#pragma once

#include <cstdint>

struct WaitingBattleWords {
    uint8_t active = 0;
};
WaitingBattleWords& GetWaitingBattleWords();
[[nodiscard]] inline bool IsWaitingBattleRunning() { return GetWaitingBattleWords().active != 0; }
