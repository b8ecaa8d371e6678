/*
 * Builds the caret text from blink state the caller keeps, and moves an editing entry to closing,
 * a state still counted as running.
 */
#include "code/scene/networkmenucs/playermatch/playermatchtextentry.h"

#include "code/scene/networkmenucs/networkmenuimedialog.h"

std::string TextWithCaret(const char* typed, int32_t& counter, bool& shown)
{
    if (++counter >= 30) {
        counter = 0;
        shown = !shown;
    }
    // A space stands in for the hidden caret, so the string keeps its length.
    return std::string(typed != nullptr ? typed : "") + (shown ? "_" : " ");
}

void CloseTextEntry(CNetworkMenuImeDialog& entry)
{
    if (entry.state == ImeDialogState::kEditing) entry.state = ImeDialogState::kClosingInput;
}

bool IsTextEntryRunning(const CNetworkMenuImeDialog& entry)
{
    return entry.state == ImeDialogState::kEditing || entry.state == ImeDialogState::kClosingInput;
}
