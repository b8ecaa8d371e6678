// The online menus' web-API text table: ten text rows (activities, two time limits as decimal
// text, two player slot names). The online menus load it from their WebApi file; until they do,
// every row is empty (null) and can be set row by row.
#pragma once

#include <cstdint>

constexpr int32_t kWebApiTextRows = 10;
// Row i's text, or null when it is not set.
const char* GetWebApiText(int32_t row);
void SetWebApiText(int32_t row, const char* text);
void ClearWebApiTexts();
