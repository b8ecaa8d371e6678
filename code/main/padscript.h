// A scripted pad for tests of the built program (ZV_PAD_SCRIPT=FILE): the game reads the
// controller in user slot 0 from a script of pad presses per frame instead of a device, so a test
// plays the real program from boot the way a player with a pad does.
//
// The script is a text of lines; "#" starts a comment. A line is a list of steps
// "FRAMES:BUTTONS" (BUTTONS "-" for none, or names joined with "+": UP DOWN LEFT RIGHT START
// BACK A B X Y LB RB), run once in order. A line that starts with "until WORD=VALUE" repeats its
// steps (none: no button) until the word the game shows has that value, checked before each frame:
//   scene        the scene number
//   menu         the main menu's cursor
//   options      the option screen's state
//   padselect    the pad selection's state
//   endmenu      1 while the end menu after a battle is open
//   online       the online menu's state (12 its top menu, 17 the player match)
//   topmenu      the top menu's state while it is shown (3 takes input, 4 a sub-menu open), else 0
//   topentry     the top menu's row under the cursor (2 the player match)
//   playermatch  the player match's state (4 room creation menu, 6 room search menu, 19 found
//                rooms, 18 in a room)
//   header       1 while the online menus' header stands still (a menu's rows take keys)
//   found        the number of rooms the last room search listed
//   roomscreen   1 while the room screen takes input
//   room         the room's state (19 waiting in the room); a state below 0 never matches
//   players      the players seated in the room's play order
//   ready        1 while this copy's seat in the room is ready for the battle
//   endcode      the network layer's battle end code (0 while no network failure or leave ended
//                the online battle)
//   single       the single-player menu's page while it takes input (0 the fighters, 1 the modes,
//                5 a mode's options), else -1
//   pause        the id of the battle pause menu's row under the cursor while the menu is open
//                (0 back to the battle, 7 the single-player menu), else -1
// The line "close" closes the window the way a player does. Each line reached and each change of a
// word is written to standard error.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/input_backend.h"

class CPadScript {
public:
    struct Step {
        int32_t frames = 0;
        uint16_t buttons = 0;
    };
    enum class Word {
        kNone,
        kScene,
        kMenuCursor,
        kOptions,
        kPadSelect,
        kEndMenu,
        kOnline,
        kTopMenu,
        kTopEntry,
        kPlayerMatch,
        kHeader,
        kFound,
        kRoomScreen,
        kRoom,
        kPlayers,
        kReady,
        kEndCode,
        kSingle,
        kPause,
        kCount
    };
    // The word's name in a script.
    static const char* WordName(Word word);
    struct Line {
        int32_t number = 0;  // in the file, from 1
        Word until = Word::kNone;
        int32_t value = 0;
        bool close = false;
        std::vector<Step> steps;
    };
    // What the script sees of the game before a frame: the value of each word.
    struct Observed {
        std::array<int32_t, size_t(Word::kCount)> values{};
        int32_t& operator[](Word word) { return values[size_t(word)]; }
        int32_t operator[](Word word) const { return values[size_t(word)]; }
    };
    // What the script does in a frame.
    struct Frame {
        uint16_t buttons = 0;
        bool close = false;
        // The numbers of the lines started this frame, in order: a line whose wait is met when it
        // starts ends in the same frame, and is reported all the same.
        std::vector<int32_t> linesReached;
    };

    // False with the reason for a text that is not a script; the script is then empty.
    bool Parse(const std::string& text, std::string* problem);
    // The buttons of the next frame.
    Frame Next(const Observed& observed);
    [[nodiscard]] bool Finished() const { return line_ >= lines_.size(); }
    [[nodiscard]] const std::vector<Line>& Lines() const { return lines_; }

private:
    bool LineDone(const Line& line, const Observed& observed) const;

    std::vector<Line> lines_;
    size_t line_ = 0;
    size_t step_ = 0;
    int32_t frameInStep_ = 0;
    bool started_ = false;  // the current line was reported
};

// The input backend while a script plays: slot 0 answers with the script's buttons of the current
// frame; the keyboard, the other slots and the joysticks are the device backend's.
class ScriptedPadBackend final : public host::InputBackend {
public:
    explicit ScriptedPadBackend(host::InputBackend& devices) : devices_(devices) {}
    void SetButtons(uint16_t buttons) { buttons_ = buttons; }

    bool Open() override { return devices_.Open(); }
    void Close() override { devices_.Close(); }
    bool GetControllerState(int userIndex, host::ControllerState& out) override;
    std::vector<host::JoystickInstance> EnumerateJoysticks() override { return devices_.EnumerateJoysticks(); }
    std::unique_ptr<host::Joystick> OpenJoystick(std::int64_t id) override { return devices_.OpenJoystick(id); }
    bool GetKeyboardState(std::uint8_t keys[256]) override { return devices_.GetKeyboardState(keys); }

private:
    host::InputBackend& devices_;
    uint16_t buttons_ = 0;
};

// Reads the script ZV_PAD_SCRIPT names and installs its pad; false with the reason when the
// setting names a file that cannot be read or is not a script. Without the setting nothing
// changes and the result is true.
bool InstallPadScriptFromEnvironment(std::string* problem);
// Before each frame on the game thread: the script's buttons for the frame; closes the window at
// "close". Nothing without a script.
void StepPadScript();
// Removes the script's pad (after the last frame).
void RemovePadScript();
