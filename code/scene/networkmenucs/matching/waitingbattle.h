// The waiting battle: a battle played while the matching's search goes on in the background. The
// matching process starts it and keeps its words; the battle's notices and the error dialogs ask
// whether one runs.
#pragma once

#include <cstdint>

struct WaitingBattleWords {
    uint8_t active = 0;
    int32_t state = 0;        // 1 once started
    int32_t noticeState = 0;  // 0 not shown, 1 the found notice open, 2 answered
    int32_t counter = 0;
};
WaitingBattleWords& GetWaitingBattleWords();
[[nodiscard]] inline bool IsWaitingBattleRunning() { return GetWaitingBattleWords().active != 0; }
