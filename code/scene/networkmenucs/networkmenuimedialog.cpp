/*
 * Runs one text entry on top of a CIme text input, as a small state machine. Start opens the input
 * and enters kEditing; Update, called once a frame, waits until the input has closed and turns the
 * way it ended into a result in kFinished. An owner that wants out early sets the state to
 * kClosingInput, and the entry then ends as kDismissed. The accepted text reaches resultText on
 * acceptance alone.
 */
#include "code/scene/networkmenucs/networkmenuimedialog.h"

#include <vector>

#include "code/toolfunc/wordfilter.h"

bool CNetworkMenuImeDialog::Start(const char* text, bool validateText)
{
    state = ImeDialogState::kIdle;
    result = kNone;
    resultText.clear();
    maxLength = kMaxCharacters;
    requireText = 0;
    validate = validateText ? 1 : 0;
    // The dialog's own fields are already cleared here, so a refused Start also drops the last
    // result and stays in kIdle.
    if (ime.IsOpen()) return false;
    ime.SetInitialText(text);
    ime.SetMaxLength(kMaxCharacters);
    ime.Open();
    // The storefront offers no on-screen gamepad keyboard here: every pad types on the keyboard.
    state = ImeDialogState::kEditing;
    result = kRunning;
    return true;
}

// Clears the dialog's fields only; the text input is not closed, so Start keeps refusing while it
// is open.
void CNetworkMenuImeDialog::Reset()
{
    state = ImeDialogState::kIdle;
    result = kNone;
    resultText.clear();
    maxLength = 0;
    requireText = validate = 0;
}

void CNetworkMenuImeDialog::Update()
{
    if (state == ImeDialogState::kEditing) {
        StepEditing();
    } else if (state == ImeDialogState::kClosingInput) {
        // The input is checked again after its step, so a close is noticed in the same frame, and
        // any ending counts as kDismissed.
        if (ime.IsOpen()) ime.UpdateKeyboardInput();
        if (!ime.IsOpen()) Finish(kDismissed);
    }
}

void CNetworkMenuImeDialog::StepEditing()
{
    // A true return from the step means editing goes on.
    if (!ime.IsOpen() || ime.UpdateKeyboardInput()) return;
    switch (ime.GetState()) {
    case CIme::kAccepted: {
        // Twice the characters (two-byte characters) and the terminator.
        std::vector<char> typed(std::size_t(2 * maxLength + 2), '\0');
        // With the maxLength of 16 that Start sets, the size is 2 * 16 + 2 = 34 bytes.
        ime.CopyResult(typed.data(), typed.size());
        const std::string entered(typed.data());
        // Emptiness is tested first, so a required empty text gives kEmptyRefused even when
        // validate is set.
        if (requireText && entered.empty()) {
            result = kEmptyRefused;
        } else if (validate && (!IsTextClean(entered) || !IsTextFreeOfPhoneNumbers(entered))) {
            result = kCheckRefused;
        } else {
            resultText = entered;
            result = kAccepted;
        }
        break;
    }
    case CIme::kCancelled: result = kCancelled; break;
    default: result = kOtherEnd; break;
    }
    state = ImeDialogState::kFinished;
}

void CNetworkMenuImeDialog::Finish(int32_t finalResult)
{
    result = finalResult;
    state = ImeDialogState::kFinished;
}

// The pointer refers to a member buffer that the next call overwrites.
const char* CNetworkMenuImeDialog::GetText()
{
    callerBuffer_[0] = '\0';
    // A text that would not leave room for the terminator is not copied.
    if (!ime.CopyText(callerBuffer_)) callerBuffer_[0] = '\0';
    return callerBuffer_;
}
