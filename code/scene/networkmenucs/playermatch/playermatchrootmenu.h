// What the owners of the player match's root menus (the room creation and the room search menu)
// drive them through, without knowing which one they hold.
#pragma once

#include <cstdint>

// What a root menu's holder answers once it finished: the same words for the room creation and the
// room search menu. kRunning while the menu runs; kConfirmed when the player created or searched;
// kBack when the player went back; kNoAnswer when the menu ended without either (aborted from
// outside); kLeftForJoin and kLeftForExit when the holder closed it for a storefront lobby join
// request or for the exit request.
enum class PlayerMatchMenuAnswer : int32_t { kNone, kRunning, kConfirmed, kBack, kNoAnswer, kLeftForJoin, kLeftForExit };

// How a root menu opens: shown for input, or confirmed at once with the remembered rows.
enum class PlayerMatchMenuOpen : int32_t { kShown, kConfirmedAtOnce };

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
    // The menu's own result: kResultConfirmed, kResultBack, or kResultLeft (closed on a request or
    // after a confirmation); kResultNone until it finished.
    enum : int32_t { kResultNone = 0, kResultConfirmed = 1, kResultBack = 2, kResultLeft = 3 };
    [[nodiscard]] virtual int32_t GetResult() const = 0;
    [[nodiscard]] virtual bool IsFinished() const = 0;

    // Set by the owner: the menu stops at once.
    uint8_t abortFlag = 0;

protected:
    int32_t word_ = 0;
};
