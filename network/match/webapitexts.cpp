#include "network/match/webapitexts.h"

#include <string>

namespace {
struct Row {
    bool set = false;
    std::string text;
};
// The program's text table for web-API requests, the same for every user.
Row g_rows[kWebApiTextRows];
}  // namespace

const char* GetWebApiText(int32_t row)
{
    if (row < 0 || row >= kWebApiTextRows || !g_rows[row].set) return nullptr;
    return g_rows[row].text.c_str();
}

void SetWebApiText(int32_t row, const char* text)
{
    if (row < 0 || row >= kWebApiTextRows) return;
    g_rows[row].set = text != nullptr;
    g_rows[row].text = text ? text : "";
}

void ClearWebApiTexts()
{
    for (Row& row : g_rows) row = Row();
}
