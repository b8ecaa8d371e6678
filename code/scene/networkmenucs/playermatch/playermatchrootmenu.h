// What the owners of the player match's root menus (the room creation and the room search menu)
// drive them through, without knowing which one they hold.
#pragma once

#include <cstdint>

class CPlayerMatchRootConfigMenuProcessBase {
public:
    virtual ~CPlayerMatchRootConfigMenuProcessBase() = default;
    // Clears the results and flags and waits for `Show` again.
    virtual void Enter(bool resume) = 0;
    // The menu closes at its next chance.
    virtual void RequestExit() = 0;
    // One frame; false once finished.
    virtual bool Update() = 0;
    // Opens the menu for input.
    virtual void Show() = 0;
    [[nodiscard]] virtual bool IsIdle() const = 0;
    // 1 confirmed, 2 back, 3 left on request or after a confirmation.
    [[nodiscard]] virtual int32_t GetResult() const = 0;
    [[nodiscard]] virtual bool IsFinished() const = 0;

    // Set by the owner: the menu stops at once.
    uint8_t abortFlag = 0;

protected:
    int32_t word_ = 0;
};
