// The message window a save flow shows. The flows (the system save and load, the replay
// collection) decide what to tell or ask and step their state machines on the answers; the scene
// layer above shows the window and reads the pads. The scene installs the maker once at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The window kinds, numbered as the scene's message dialog numbers them.
enum class SaveWindowKind : int32_t {
    kQuestion = 1,  // yes or no
    kOk = 2,        // a message with one choice that closes it
    kTextOnly = 4,  // a message without choice that only the flow closes
};

class CSaveMessageWindow {
public:
    virtual ~CSaveMessageWindow() = default;

    // Sets the window up as `kind` with the message `text` (an empty text shows one empty line, so
    // the flow still ends) and opens it. A window with choices takes its answer from each pad
    // 0-3 whose bit is set in `padBits`, through the input source `inputSource`; `placeCursor`
    // puts the cursor on the first choice.
    virtual void Open(SaveWindowKind kind, const std::string& text, bool placeCursor, int32_t inputSource,
                      int32_t padBits) = 0;
    // One frame of the window: its fades and its input.
    virtual void Update() = 0;
    // Starts closing; a window still fading in closes once the fade is over, so callers ask again.
    virtual void Close() = 0;
    // 0 closed, 2 open and waiting; anything else while it fades.
    [[nodiscard]] virtual int32_t State() const = 0;
    // The choice a closed window was left with (2: yes or OK); 0 while there is none.
    [[nodiscard]] virtual int32_t Result() const = 0;
    // Draws the window at the layer while it or its text is visible.
    virtual void Draw(int32_t layer) = 0;
};

using SaveMessageWindowMaker = std::unique_ptr<CSaveMessageWindow> (*)();
void SetSaveMessageWindowMaker(SaveMessageWindowMaker maker);
// A new window from the installed maker. Without one the window stays closed and never answers:
// the flow's questions then wait, and the missing maker is logged.
[[nodiscard]] std::unique_ptr<CSaveMessageWindow> MakeSaveMessageWindow();
