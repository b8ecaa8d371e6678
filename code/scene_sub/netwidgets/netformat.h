// Values the online menus show in many rows and windows: the connection quality of a peer, dates,
// counts capped at fixed limits (some followed by a unit word), and player display names. All draw
// through the online text layer and put back what they change of its state.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- unit words (set by the online menu resources; empty until then) ----
// 0 follows counts of one kind, 1 of another, 2 follows rates, 5 follows small counts.
void SetNetworkMenuUnitWord(int index, const char* text);
const char* GetNetworkMenuUnitWord(int index);
void SetNetworkMenuExtraLabel(const char* text);
// The extra label: also the widest rate text the rate columns are measured with.
const char* GetNetworkMenuExtraLabel();

// ---- caps ----
constexpr uint32_t kSmallCountCap = 999;
constexpr uint32_t kCountCap = 999999;
constexpr int32_t kBigCountCap = 99999999;
constexpr int64_t kInt64TextCap = 99999999999LL;

// ---- connection quality ----
// The ping text's font: 3 for the language types 0-1 of font slot 0, 7 for 2-8, else 0.
int GetPingFontIndex();
// The ping text in the ping font at (x, y + 8) into the default list.
void DrawPingText(int x, int y, int32_t roundTrip, uint32_t jitter, uint32_t loss, uint32_t colour, int layer);
// The ping text's width in the ping font, plus 32.
int FormatPingTextWidth(int32_t roundTrip, uint32_t jitter, uint32_t loss);
// The battle's foot line: a key-guide bar piece under the text in the debug line font's 16 x 16
// cells, 14 pixels apart, ending near the right edge.
void DrawConnectionQualityOverlay(int32_t roundTrip, uint32_t jitter, uint32_t loss);

// ---- dates ----
// The date, 8 pixels, then "hh:mm" (layer 109); returns the width of the time part.
int DrawDateAndTimeText(int x, int y, int year, int month, int day, int hour, int minute);
int GetDateTimeTextWidth(int year, int month, int day, int hour, int minute);
// A play time "mm:ss:hh" in the number font; 0 frames shows 99:59:99.
int GetTimeTextWidth(int32_t frames);
int DrawTimeText(int x, int y, int32_t frames);
int DrawTimeTextRight(int xRight, int y, int32_t frames);

// ---- capped counts (each returns the width it drew or measured) ----
int DrawSmallCountText(int x, int y, uint32_t count, int layer);
int GetCountTextWidth(uint32_t count);
int DrawCountText(int x, int y, uint32_t count, int layer);
int DrawBigCountRight(int xRight, int y, int32_t count, int layer);
int GetInt64TextWidth(int64_t value);
int DrawInt64Text(int x, int y, int64_t value);
// The count in grouped digits, the gap, then unit word 1.
int DrawCountWithUnit(int x, int y, uint32_t count, int layer);
int GetCountWithUnitWidth(uint32_t count);
// The small count, 15 pixels, then unit word 5.
int DrawSmallCountWithUnit(int x, int y, uint32_t count, int layer);
// The win rate of two counts (each capped at 999,999), 8 pixels, then unit word 2.
int DrawRateWithUnit(int x, int y, uint32_t games, uint32_t wins, int layer);
// The same with the given gap before the unit word.
int DrawRateWithUnitGap(int x, int y, uint32_t games, uint32_t wins, int gap, int layer);

// The count with unit word 0 after `gap` pixels, ending at xRight; its width.
int DrawCountWithUnit0Right(int xRight, int y, uint32_t count, int gap, int layer);
// The rate with unit word 2, 8 pixels apart, ending at xRight; its width.
int DrawRateWithUnitRight(int xRight, int y, uint32_t games, uint32_t wins, int layer);

// ---- player names ----
struct CNetworkPlayerNameInfo {
    bool valid = false;
    uint64_t userId = 0;
    bool warning = false;    // red name
    bool highlight = false;  // yellow name, wins over warning
    bool dim = false;        // half brightness
    int32_t kind = 0;        // 0 normal, 1 large; other kinds draw nothing
    char storedName[256] = {};
};

uint32_t GetPlayerNameColour(const CNetworkPlayerNameInfo& info, uint32_t base);
// The storefront display name of a user (nothing written for a null id pointer).
void CopyUserPersonaName(char (&buffer)[256], const uint64_t* userId);
// Draws the display name raw: no '%' tag, '<...>' word or button tag in a name acts.
void DrawPlayerNameText(int x, int y, const CNetworkPlayerNameInfo& info, uint32_t base, int layer);
int GetPlayerNameTextWidth(const uint64_t* userId);
int GetRawTextWidth(const char* text);
// The display name with the rank icon before it: the width of both.
int GetPlayerNameWithIconWidth(const uint64_t* userId);

// ---- rank icon with name ----
struct CNetworkRankRowInfo {
    bool present = false;
    int32_t grade = -1;
    int32_t step = -1;
    CNetworkPlayerNameInfo name;
};
// The rank icon drawer of the rank icon sheet (installed by the screens that own the sheet).
using NetworkRankIconDrawer = void (*)(int32_t grade, int32_t step, int32_t x, int32_t y, uint32_t colour, int32_t layer);
void SetNetworkRankIconDrawer(NetworkRankIconDrawer drawer);
void DrawNetworkRankIcon(int32_t grade, int32_t step, int32_t x, int32_t y, uint32_t colour, int32_t layer);
void DrawRankIconAndName(int x, int y, const CNetworkRankRowInfo& row, uint32_t alpha, int layer);
void DrawRankIconAndNameRight(int xRight, int y, const CNetworkRankRowInfo& row, int layer);
