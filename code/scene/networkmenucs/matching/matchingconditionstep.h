// The matching's condition step: runs the setting menu as one step of the matching, turns the
// player's answer into a step result, and ends in order when the owner forces it or a lobby
// invitation arrives (the menu is asked to close and its answer awaited first).
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkrankmatchprocess.h"

// The holder of the setting menu: its initial item, whether it runs or has answered, and the answer.
// The rank form runs the rank match's root menu with the setting menu behind it: the way of looking
// for an opponent is chosen there first, and a cancel in the setting menu goes back to it. The
// other form runs the setting menu alone.
class CMatchingConditionMenu {
public:
    enum : int32_t { kIdle = 0, kRunning = 1, kAnswered = 2 };

    void Reset();
    void Open(int32_t initialItem);
    // One frame of the running menu: true while it runs or has just answered; false outside state 1.
    bool Poll(bool acceptInput = true);
    void RequestClose();
    // The root menu (rank form) and the setting menu on screen.
    void Draw();
    [[nodiscard]] CNetworkConfigMenu& Menu() { return process.menu; }
    [[nodiscard]] const CNetworkConfigMenu& Menu() const { return process.menu; }
    [[nodiscard]] bool IsRankForm() const { return process.state != CNetworkRankMatchProcess::kIdle; }

    int32_t selection = -1;
    // How the matching goes on once the conditions are set: 0 automatic search, 1 room list,
    // 2 waiting battle; the root menu's choice, the automatic search in the form without it.
    int32_t chosenItem = 0;
    int32_t state = kIdle;
    int32_t answer = -1;  // 0 first answer, 1 second answer, -1 cancelled
    // The rank form's root and setting menus; the other form uses only its setting menu.
    CNetworkRankMatchProcess process;
    bool kindApplied = false;
    int32_t kind = -1;

private:
    void PollSettingMenu(bool acceptInput);
    void PollRankForm();
};

// The initial item the online menu's condition word asks for: 0-7 and 9 as they are, any other 8.
[[nodiscard]] int32_t InitialConditionSelection(int32_t conditionWord);

class CMatchingConditionStep {
public:
    enum : int32_t { kIdle = 0, kRunning = 1, kEndingInvitation = 2, kEndingForced = 3, kDone = 4 };
    enum : int32_t { kResultFirst = 2, kResultSecond = 3, kResultInvitation = 4, kResultForced = 5, kResultCancelled = 6 };

    void Reset();
    void Enter(int32_t ownerValue);
    // One frame; false once the step is in none of the states 1-3.
    bool Update();
    void Draw() { holder.Draw(); }
    void Force()
    {
        if (forced == 0) forced = 1;
    }
    [[nodiscard]] bool IsMenuClosed() const
    {
        const int32_t menuState = holder.Menu().state;
        const bool menuDone = menuState == CNetworkConfigMenu::kClosed || menuState == CNetworkConfigMenu::kFinished ||
                              menuState == CNetworkConfigMenu::kIdle;
        return holder.state != CMatchingConditionMenu::kRunning && menuDone &&
               holder.Menu().infoWindowState == CNetworkConfigMenu::InfoWindow::kClosed;
    }

    int32_t value = -1;
    int32_t state = kIdle;
    int32_t result = 0;
    int32_t pendingResult = 0;
    uint8_t forced = 0;
    CMatchingConditionMenu holder;

private:
    void StepAnswer(bool mapping);
    void EndWith(int32_t pending, int32_t nextState);
};
