/*
 * Keeps one row's options and moves its index on pad input. SetOptions loads the texts and opens
 * the whole range; OptionText, ArrowCode and StepOption then work from the same public index,
 * range and lock fields, which other code can change between calls.
 */
#include "code/scene/networkmenucs/networkoptionrow.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingrowdraw.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

constexpr uint32_t kOptionRowRight = 6;
constexpr uint32_t kOptionRowLeft = 4;

}  // namespace

void CNetworkOptionRow::SetOptions(const std::string& text, const std::vector<std::string>& optionTexts,
                                   const std::vector<int32_t>& values, int32_t defaultIndex)
{
    label = text;
    options = optionTexts;
    optionValues = values;
    optionIndex = defaultOption = defaultIndex;
    lowest = 0;
    highest = OptionCount() - 1;
    marked = 0;
    repeat = 0;
}

std::string CNetworkOptionRow::OptionText() const
{
    if (hasFixedText != 0 && !fixedText.empty()) return fixedText;
    if (optionIndex < 0 || optionIndex >= OptionCount()) return std::string();
    return options[size_t(optionIndex)];
}

int32_t CNetworkOptionRow::ArrowCode() const
{
    // The lock is tested before the count, so a locked row with a single option shows grey arrows
    // where an unlocked one shows none.
    if (OptionText().empty() && optionValues.empty()) return kArrowsNone;
    if (locked != 0) return kArrowsGrey;
    if (OptionCount() == 1) return kArrowsNone;
    if (hasFixedText != 0 || lowest == highest) return kArrowsGrey;
    if (optionIndex <= lowest) return kArrowsRightOnly;
    if (optionIndex >= highest) return kArrowsLeftOnly;
    return kArrowsBoth;
}

bool CNetworkOptionRow::StepOption(const CPadState& pad)
{
    if (selected == 0 || OptionCount() < 2 || locked != 0 || hasFixedText != 0) return false;
    const uint32_t direction = pad.Direction() & 0xFF;
    if (direction != kOptionRowRight && direction != kOptionRowLeft) {
        // Letting go clears the count, so the next press steps at once instead of waiting for the
        // repeat.
        repeat = 0;
        return false;
    }
    ++repeat;
    const bool firstPress = repeat == 1;
    if (!firstPress && !(repeat > 20 && repeat % 4 == 0)) return false;
    const int32_t before = optionIndex;
    const int32_t next = optionIndex + (direction == kOptionRowRight ? 1 : -1);
    // With a range of 0 to 4 and the index on 4, a fresh press to the right gives 5 and wraps to
    // 0; a held one is put back on 4, counts as no change and plays no sound.
    if (next > highest) optionIndex = firstPress ? lowest : highest;
    else if (next < lowest) optionIndex = firstPress ? highest : lowest;
    else optionIndex = next;
    if (optionIndex == before) return false;
    PlayCursorSe();
    return true;
}
