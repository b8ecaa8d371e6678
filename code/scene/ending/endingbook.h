// What the ending books for a cleared single-player arcade run: the character's arcade clear
// counter, its clear record and furthest stage (for a run started from a menu), the release of
// secret characters whose release characters are now all cleared, and the clear-count
// achievements. The arcade clear counters are the system save data's arcade play counts.
#pragma once

#include <cstdint>

constexpr uint32_t kArcadeClearCap = 99999999;

// Characters 1..27 (others read 0 and are not counted).
[[nodiscard]] uint32_t GetCharaClearCount(int32_t chara);
[[nodiscard]] uint32_t GetTotalClearCount();
void ResetCharaClearCounts();
// What the save layer loads into a counter (capped).
void SetCharaClearCount(int32_t chara, uint32_t count);

// The bookkeeping of one cleared run of character `chara`; `startValue` is the value the game
// mode was started with (-1 from every menu).
void BookArcadeRunClear(int32_t chara, int32_t startValue);
