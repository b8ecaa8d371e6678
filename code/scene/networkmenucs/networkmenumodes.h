// The mode processes the online menu opens from its top menu, in their least form until each is
// built: the top menu (lobby-match mode) leaves with the disconnect notice on cancel and with the
// leave results on a connection problem; matching goes back to the top menu; the ranking lists go
// back with their back byte.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkbgmselectwindow.h"
#include "code/scene/networkmenucs/playermatch/playermatchmode.h"

// The online top menu: button 8 opens the BGM select window over it; cancel asks whether to leave
// the online service.
class CLobbyMatchModeWrapper {
public:
    void Open(int32_t argument);
    // True while busy; the result word then says what the top menu chose.
    bool Update();
    void Draw() const;
    void Reset();

    int32_t result = 0;    // 1 running, 2-18 the choices
    int32_t modeWord = 0;  // 1 opened, 2 returned, 4 handing over to another mode
    uint8_t running = 0;
    int32_t frames = 0;
    // 1 while the leave question is open.
    uint8_t leaveAsked = 0;
    CNetworkBgmSelectWindow bgmWindow;

private:
    void AskLeave();
    void StepLeaveQuestion();
};

class CNetworkMatchingMode {
public:
    void Open(int32_t kind);
    bool Update();
    void Reset();
    int32_t kind = 0;
    int32_t result = -1;
    uint8_t running = 0;
};

class CNetworkRankingMode {
public:
    void Open(int32_t group);
    bool Update();
    void Draw() const {}
    void Reset();
    int32_t group = 0;
    int32_t state = 0;     // 7: a replay of the list is to be watched
    uint8_t backByte = 0;  // 1: back to the top menu
};
