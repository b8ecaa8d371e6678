// The matching's setting menu in its least form: the eight condition values with their defaults
// and the choice of how to match (0 automatic search, 1 room list, 2 waiting battle). Up and down
// move the choice, confirm or start decides (answer 2), cancel leaves (answer 4); an owner's close
// request answers 4 as well. The window is shown in its states 1-7 and closed in state 8.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/matchconditions.h"

class CNetworkConfigMenu {
public:
    enum : int32_t { kAnswerNone = 0, kAnswerDecided = 2, kAnswerSecond = 3, kAnswerCancel = 4 };
    static constexpr int32_t kChoices = 3;
    static constexpr int32_t kClosed = 8;

    void Reset();
    // Opens the menu on a choice with the setting kind of the own class.
    void Setup(int32_t choice, int32_t settingKind);
    // One frame of input: the answer word once decided.
    int32_t Update(bool acceptInput);
    void RequestClose() { closeRequest = 1; }
    void Draw(int32_t alpha) const;

    int32_t state = 0;        // 1 opening, 4 shown, 8 closed
    int32_t answer = kAnswerNone;
    int32_t choice = 0;
    int32_t settingKind = -1;
    int32_t infoWindowState = 4;  // 1-3 shown, 4 closed
    int32_t fade = 0;
    uint8_t closeRequest = 0;
    MatchConditionValues values;

private:
    uint32_t lastDirection_ = 0;
    void Answer(int32_t word);
};
