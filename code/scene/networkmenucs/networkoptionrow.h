// One row of the online menus' setting and pick lists: a label with a range of option texts (and
// option values) of which one is shown, stepped with left and right on the selected row. A press
// steps at once and wraps at the ends; held, it repeats from the 24th frame every 4th frame and
// stops at the ends. A locked or fixed-text row, or one with fewer than two options, does not step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPadState;

class CNetworkOptionRow {
public:
    [[nodiscard]] int32_t OptionCount() const { return int32_t(options.size()); }
    // The fixed text when it applies, else the option under the index (empty when none).
    [[nodiscard]] std::string OptionText() const;
    // 0 no arrows, 1 both grey (locked, fixed text or a single range), 2 right only, 4 left only,
    // 3 both.
    [[nodiscard]] int32_t ArrowCode() const;
    // Left and right on the row; true when the option changed (the cursor sound played).
    bool StepOption(const CPadState& pad);

    std::string label;
    std::vector<std::string> options;
    std::vector<int32_t> optionValues;
    int32_t value = 0;
    int32_t screenRow = -1;
    int32_t optionIndex = 0;
    int32_t defaultOption = 0;
    int32_t lowest = 0;
    int32_t highest = -1;
    uint8_t selected = 0;
    uint8_t locked = 0;
    uint8_t hasFixedText = 0;
    std::string fixedText;
    uint8_t marked = 0;
    int32_t repeat = 0;

protected:
    // The row's texts and range; the index on the default option.
    void SetOptions(const std::string& text, const std::vector<std::string>& optionTexts,
                    const std::vector<int32_t>& values, int32_t defaultIndex);
};
