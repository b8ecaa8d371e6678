// The online menus' constant tables (layout values, colours, counter limits) and the limiters
// that keep a shown counter within its column.
#pragma once

#include <cstdint>

// Layout value n (0..66, else 0). Values 9 and 10 depend on the language: 800 and 840 for the
// languages of the language list (0..8), else 800 and 432.
[[nodiscard]] int32_t GetNetworkLayoutValue(int32_t index);
// The same with the language given (the lookup above uses the current one).
[[nodiscard]] int32_t GetNetworkLayoutValueForLanguage(int32_t index, int32_t language);
// Colour n (0..12, else 0), ARGB.
[[nodiscard]] uint32_t GetNetworkMenuColor(int32_t index);
// Counter limit n (0..11, else 0).
[[nodiscard]] int32_t GetNetworkValueLimit(int32_t index);

[[nodiscard]] uint32_t ClampTo999(uint32_t value);
[[nodiscard]] uint32_t ClampTo999999(uint32_t value);
// 0 .. 99,999,999.
[[nodiscard]] int32_t ClampToCounterRange(int32_t value);
constexpr int64_t kNetworkValueLimit64 = 99999999999LL;

// The layout value the text helpers leave between a name and its values.
constexpr int32_t kNetworkTextGapLayoutIndex = 6;
