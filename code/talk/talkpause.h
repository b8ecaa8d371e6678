// The pause menu over a running talk as the talk uses it: the items a talk offers, the menu read
// from the player's input, the hidden-window view and the options screen's sound and message
// pages opened from the menu. The talk player moves between its states on what these answer.
#pragma once

#include <cstdint>

#include "code/talk/talkpausemenu.h"

class CTalkInput;
class CTalkTexts;

// What the pause menu's items do; the exits (4-6) give end kinds 6-8.
enum class TalkPauseAction : int32_t {
    Resume = 0,
    HideWindow = 1,
    BackLog = 2,
    EndTalk = 4,
    ToTitle = 5,
    ToTitleMenu = 6,
    Skip = 7,
    SoundOptions = 8,
    MessageOptions = 9,
};
// The options screen's pages the menu opens.
enum class TalkOptionPage : int32_t { Sound, Message };

class CTalkPauseFlow {
public:
    // The items of the single-player plays (none elsewhere, where start skips the talk).
    void AddItems(const CTalkTexts& texts);
    // Opens the menu with its fade, or (`reopen`) shows it open at once.
    void Open(const CTalkTexts& texts, bool reopen);
    // One frame of the menu, reading the player's keys while it is open; true once it is finished.
    bool Update(CTalkInput& input);
    // True when the item the menu ended on is `action`.
    [[nodiscard]] bool IsSelected(TalkPauseAction action) const;
    // The hidden-window view begins: its hint blinks from the start.
    void EnterHiddenView() { hiddenBlink = 0; }
    // One frame of the hidden-window view; true when the player asks for the window again.
    bool StepHiddenView(CTalkInput& input);
    void DrawHiddenView(const CTalkTexts& texts) const;
    // Opens the options screen's page; false without an options screen (the menu then stays open).
    bool OpenOptionPage(TalkOptionPage page);
    // One frame of the options page; true once it closed.
    static bool StepOptionPage();

    CTalkModePauseMenu menu;
    // Frames 0-119 of the hidden-window view's blinking hint.
    int32_t hiddenBlink = 0;

private:
    void AddItem(const CTalkTexts& texts, TalkPauseAction action, int32_t label, int32_t question, bool closesWithFade);
};
