/*
 * Answers index lookups into fixed tables of layout values, colours and counter limits, and clamps
 * counters to what can be shown. An index outside a table gives 0 instead of failing. Layout
 * lookups go through the language variant, which overrides two entries before the table is read.
 */
#include "code/scene/networkmenucs/resources/tables/netmenuconstants.h"

#include <algorithm>
#include <array>

#include "code/savedata/systemsavedata.h"

namespace {

// Only values 6, 9 and 10 are read; the others keep the table's size.
constexpr std::array<int32_t, 67> kNetLayoutValues = [] {
    std::array<int32_t, 67> values{};
    values[6] = 8;
    values[9] = 800;
    values[10] = 432;
    return values;
}();

constexpr std::array<uint32_t, 13> kNetMenuColours = {
    0xFFFFFF80u, 0xFF64FFFFu, 0xFF606060u, 0xFFFFFFFFu, 0xFF646464u, 0xFF808080u, 0xFFFFFF80u,
    0xFFFFE800u, 0xFFFF4040u, 0xFFFFE860u, 0xFF40FDFFu, 0xFF646464u, 0xFFFFE800u,
};

constexpr std::array<int32_t, 12> kNetValueLimits = {999999, 100, 999, 99999, 99999999, 999, 9999, 99, 99, 99, 99, 999};

// The languages of the language list.
constexpr int32_t kNetListedLanguageCount = 9;

}  // namespace

int32_t GetNetworkLayoutValueForLanguage(int32_t index, int32_t language)
{
    if (index < 0 || index >= int32_t(kNetLayoutValues.size())) return 0;
    if (language >= 0 && language < kNetListedLanguageCount) {
        // Index 9 gives 800 with or without a listed language; only index 10 really changes, from
        // 432 to 840.
        if (index == 9) return 800;
        if (index == 10) return 840;
    }
    return kNetLayoutValues[size_t(index)];
}

int32_t GetNetworkLayoutValue(int32_t index)
{
    return GetNetworkLayoutValueForLanguage(index, GetCurrentLanguage());
}

uint32_t GetNetworkMenuColor(int32_t index)
{
    return index >= 0 && index < int32_t(kNetMenuColours.size()) ? kNetMenuColours[size_t(index)] : 0;
}

int32_t GetNetworkValueLimit(int32_t index)
{
    return index >= 0 && index < int32_t(kNetValueLimits.size()) ? kNetValueLimits[size_t(index)] : 0;
}

uint32_t ClampTo999(uint32_t value)
{
    // The value is unsigned, so only the upper end needs a limit: 1000 becomes 999.
    return std::min<uint32_t>(value, 999);
}

uint32_t ClampTo999999(uint32_t value)
{
    return std::min<uint32_t>(value, 999999);
}

int32_t ClampToCounterRange(int32_t value)
{
    // A signed counter can be negative, so both ends are held: -5 becomes 0 and 100000000 becomes
    // 99999999.
    return std::clamp<int32_t>(value, 0, 99999999);
}
