// The online menus' text entry: the player types a short text (a room name, a search word) and,
// when asked, the text is checked against the banned-word and phone-number lists before it is
// accepted. The owning menu starts it, steps it once a frame until it has finished, and reads the
// result and the accepted text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/devices/ime.h"

enum class ImeDialogState : int32_t {
    kIdle,
    kEditing,
    // The owner closed the entry: it waits for the text input to end.
    kClosingInput,
    kFinished,
};

class CNetworkMenuImeDialog {
public:
    static constexpr int32_t kMaxCharacters = 16;
    static constexpr std::size_t kTextBytes = 256;

    // Results.
    enum : int32_t {
        kNone = 0,
        kRunning = 1,
        kEmptyRefused = 2,
        kCheckRefused = 3,
        kAccepted = 4,
        kCancelled = 5,
        kDismissed = 6,
        kOtherEnd = 7,
    };

    virtual ~CNetworkMenuImeDialog() = default;

    ImeDialogState state = ImeDialogState::kIdle;
    int32_t result = kNone;
    CIme ime;
    std::string resultText;
    int32_t maxLength = 0;
    // Set by the owner after Start: an empty text is refused.
    uint8_t requireText = 0;
    // The text must pass the banned-word and phone-number checks.
    uint8_t validate = 0;

    // Starts editing the initial text: false (nothing changed in the text input) while the text
    // input is still open.
    bool Start(const char* text, bool validateText);
    void Update();
    void Reset();
    // The text being edited, at most 255 bytes and terminated.
    const char* GetText();

private:
    void StepEditing();
    void Finish(int32_t finalResult);
    char callerBuffer_[kTextBytes] = {};
};
