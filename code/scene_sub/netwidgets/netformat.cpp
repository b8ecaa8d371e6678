/*
 * Caps values, formats them into small stack buffers, and measures or draws them through the
 * online text layer. Several draw and measure functions share one helper that only measures when
 * the layer is negative, so the right-aligned variants can run it once for the width and again
 * from xRight minus that width. Drawing functions that change the font, colour, grouping or raw
 * mode then set fixed defaults, whereas GetRawTextWidth restores the values it found. The unit
 * words, the extra label and the rank icon drawer are shared globals installed from outside.
 */
#include "code/scene_sub/netwidgets/netformat.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/sysgrpfont/largefont.h"
#include "code/sysgrpfont/sysgrpfont.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "network/transport/rttprobe.h"

namespace {

constexpr int kUnitWordCount = 6;
constexpr int kCountLayer = 109;
constexpr int kConnectionBarLayer = 1116;

struct UnitWords {
    std::string words[kUnitWordCount];
    std::string extraLabel;
};

// A static local is built on first use, so a word can be set however early the first caller runs.
UnitWords& Units()
{
    static UnitWords units;
    return units;
}

// The digit-grouping switch on for one number, off afterwards.
class ScopedGrouping {
public:
    ScopedGrouping() { SetNetworkMenuGrouping(true); }
    // Switches grouping off instead of restoring its former value, so these scopes must not be
    // nested: the inner one would end grouping for the outer.
    ~ScopedGrouping() { SetNetworkMenuGrouping(false); }
    ScopedGrouping(const ScopedGrouping&) = delete;
    ScopedGrouping& operator=(const ScopedGrouping&) = delete;
};

// A number followed by a unit word on the same layer; measured only for a negative layer.
int NumberWithUnit(int x, int y, const char* number, int gap, const char* unit, int layer)
{
    // Both branches give the number's width, which places the unit word. A number 40 wide, a gap
    // of 8 and a word 20 wide return 68.
    const int numberWidth = layer < 0 ? GetNetworkMenuNumberWidth(number) : DrawNetworkMenuNumberMeasured(x, y, number, layer);
    const int unitWidth = DrawNetworkMenuText(x + numberWidth + gap, y, unit, layer);
    return numberWidth + gap + unitWidth;
}

int GroupedCountWithUnit(int x, int y, uint32_t count, int gap, int unit, int layer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u", std::min(count, kCountCap));
    // Stays on for measuring as well as drawing, so the separators count towards the width in both
    // cases.
    ScopedGrouping grouping;
    return NumberWithUnit(x, y, text, gap, GetNetworkMenuUnitWord(unit), layer);
}

// While this is null, DrawNetworkRankIcon draws nothing.
NetworkRankIconDrawer g_rankIconDrawer = nullptr;

int FormatPing(char (&text)[64], int32_t roundTrip, uint32_t jitter, uint32_t loss)
{
    // Limits the returned length to the 63 characters that fit beside the terminator.
    return std::min<int>(FormatPingText(text, sizeof text, roundTrip, jitter, loss), int(sizeof text) - 1);
}

void FormatPlayTime(char (&text)[32], int32_t frames)
{
    // These values stand when frames is 0; for other counts SplitFramesToTime replaces them
    // through the pointers.
    int32_t m = 99, s = 59, h = 99;
    if (frames != 0) SplitFramesToTime(frames, &m, &s, &h);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(m), int(s), int(h));
}

void FormatRate(char (&text)[32], uint32_t games, uint32_t wins)
{
    // The counts are capped separately before the rate is taken, so 2000000 games with 500000 wins
    // are rated as 999999 games with 500000 wins.
    FormatWinRate(text, sizeof text, std::min(games, kCountCap), std::min(wins, kCountCap));
}

}  // namespace

void SetNetworkMenuUnitWord(int index, const char* text)
{
    if (index < 0 || index >= kUnitWordCount) return;
    // The text is copied, so the caller need not keep it; null clears the word.
    Units().words[index] = text != nullptr ? text : "";
}

const char* GetNetworkMenuUnitWord(int index)
{
    // The result is never null. For a valid index it points into the stored string and holds until
    // that word is set again.
    return index >= 0 && index < kUnitWordCount ? Units().words[index].c_str() : "";
}

void SetNetworkMenuExtraLabel(const char* text)
{
    Units().extraLabel = text != nullptr ? text : "";
}

const char* GetNetworkMenuExtraLabel()
{
    return Units().extraLabel.c_str();
}

void DrawConnectionQualityOverlay(int32_t roundTrip, uint32_t jitter, uint32_t loss)
{
    char text[64];
    const int32_t length = std::min<int32_t>(FormatPingText(text, sizeof text, roundTrip, jitter, loss), int32_t(sizeof text) - 1);
    // The bar grows leftwards and its right edge stays at 1280: 20 characters give x 920 and width
    // 360, with the text starting 20 pixels further in at 940.
    DrawGuideBarPiece(GetKeyGuideButtonSheet(), 1240 - 16 * length, 690, 16 * length + 40, 0xFFFFFFFF, kConnectionBarLayer);
    DrawDebugText(GetWindowSink(), 1260 - 16 * length, text);
}

int GetPingFontIndex()
{
    const int type = GetNetworkMenuFontLanguageType();
    if (type == 0 || type == 1) return 3;
    // Types outside 0 to 8, negative ones included, fall back to font 0.
    return type >= 2 && type <= 8 ? 7 : 0;
}

void DrawPingText(int x, int y, int32_t roundTrip, uint32_t jitter, uint32_t loss, uint32_t colour, int layer)
{
    char text[64];
    FormatPing(text, roundTrip, jitter, loss);
    // The cast gives the null pointer a type, which selects the overload taking a draw list.
    // Without a font nothing is drawn.
    if (CBMFont* font = GetNetworkMenuFont(GetPingFontIndex())) font->DrawText(static_cast<CDrawList*>(nullptr), x, y + 8, text, colour, layer);
}

int FormatPingTextWidth(int32_t roundTrip, uint32_t jitter, uint32_t loss)
{
    char text[64];
    FormatPing(text, roundTrip, jitter, loss);
    CBMFont* font = GetNetworkMenuFont(GetPingFontIndex());
    // The 32 pixels are added even when the font is missing, so the result is then 32 and not 0.
    return (font != nullptr ? int(font->GetTextWidth(text)) : 0) + 32;
}

namespace {

// Date and time parts of a date line, drawn (layer 109) or measured (layer -1); the time's width.
int DateAndTime(int x, int y, int year, int month, int day, int hour, int minute, int layer, int* dateWidth)
{
    char date[32];
    char time[32];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", year, month, day);
    std::snprintf(time, sizeof time, "%02d:%02d", hour, minute);
    *dateWidth = DrawNetworkMenuText(x, y, date, layer);
    // The date has to be drawn or measured first, because its width sets where the time begins.
    return DrawNetworkMenuText(x + *dateWidth + 8, y, time, layer);
}

}  // namespace

int DrawDateAndTimeText(int x, int y, int year, int month, int day, int hour, int minute)
{
    int dateWidth = 0;
    return DateAndTime(x, y, year, month, day, hour, minute, kCountLayer, &dateWidth);
}

int GetDateTimeTextWidth(int year, int month, int day, int hour, int minute)
{
    int dateWidth = 0;
    const int timeWidth = DateAndTime(0, 0, year, month, day, hour, minute, -1, &dateWidth);
    // This is the whole line, unlike the result of DrawDateAndTimeText: a date 100 wide and a time
    // 50 wide give 158.
    return dateWidth + 8 + timeWidth;
}

int GetTimeTextWidth(int32_t frames)
{
    char text[32];
    FormatPlayTime(text, frames);
    return GetNetworkMenuNumberWidth(text);
}

int DrawTimeText(int x, int y, int32_t frames)
{
    char text[32];
    FormatPlayTime(text, frames);
    return DrawNetworkMenuNumberMeasured(x, y, text, kCountLayer);
}

int DrawTimeTextRight(int xRight, int y, int32_t frames)
{
    // Both calls format the same frames, so the measured width matches the drawn text: with xRight
    // 600 and a width of 90 it starts at 510.
    return DrawTimeText(xRight - GetTimeTextWidth(frames), y, frames);
}

int DrawSmallCountText(int x, int y, uint32_t count, int layer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u", std::min(count, kSmallCountCap));
    return DrawNetworkMenuNumberCentered(x, y, text, layer);
}

int GetCountTextWidth(uint32_t count)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u", std::min(count, kCountCap));
    // Has to match DrawCountText; without grouping the width would leave out the separators that
    // are drawn.
    ScopedGrouping grouping;
    return GetNetworkMenuNumberWidth(text);
}

int DrawCountText(int x, int y, uint32_t count, int layer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u", std::min(count, kCountCap));
    ScopedGrouping grouping;
    return DrawNetworkMenuNumberMeasured(x, y, text, layer);
}

int DrawBigCountRight(int xRight, int y, int32_t count, int layer)
{
    char text[32];
    // The count is signed here, so the clamp also works downwards and a negative count shows as 0.
    std::snprintf(text, sizeof text, "%d", std::clamp(count, 0, kBigCountCap));
    // Set before measuring, so that the width and the drawing come from the same font.
    SetNetworkMenuTextFont(0);
    ScopedGrouping grouping;
    const int width = GetNetworkMenuNumberWidth(text);
    DrawNetworkMenuNumber(xRight - width, y, text, layer);
    SetNetworkMenuTextFont(0);
    return width;
}

int GetInt64TextWidth(int64_t value)
{
    char text[32];
    // Negative values become 0 and large ones stop at eleven digits. Grouping is not switched on
    // here or in DrawInt64Text, so the two agree.
    std::snprintf(text, sizeof text, "%" PRId64, std::clamp<int64_t>(value, 0, kInt64TextCap));
    return GetNetworkMenuNumberWidth(text);
}

int DrawInt64Text(int x, int y, int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, std::clamp<int64_t>(value, 0, kInt64TextCap));
    return DrawNetworkMenuNumberMeasured(x, y, text, kCountLayer);
}

int DrawCountWithUnit(int x, int y, uint32_t count, int layer)
{
    return GroupedCountWithUnit(x, y, count, 8, 1, layer);
}

int GetCountWithUnitWidth(uint32_t count)
{
    // The gap and unit word must stay the same as in DrawCountWithUnit, or columns aligned by this
    // width would shift.
    return GroupedCountWithUnit(0, 0, count, 8, 1, -1);
}

int DrawSmallCountWithUnit(int x, int y, uint32_t count, int layer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u", std::min(count, kSmallCountCap));
    return NumberWithUnit(x, y, text, 15, GetNetworkMenuUnitWord(5), layer);
}

int DrawRateWithUnit(int x, int y, uint32_t games, uint32_t wins, int layer)
{
    return DrawRateWithUnitGap(x, y, games, wins, 8, layer);
}

int DrawRateWithUnitGap(int x, int y, uint32_t games, uint32_t wins, int gap, int layer)
{
    char rate[32];
    FormatRate(rate, games, wins);
    return NumberWithUnit(x, y, rate, gap, GetNetworkMenuUnitWord(2), layer);
}

int DrawCountWithUnit0Right(int xRight, int y, uint32_t count, int gap, int layer)
{
    // A measuring pass at layer -1 comes first; the second pass repeats the same count, gap and
    // unit, so the text ends exactly at xRight.
    const int width = GroupedCountWithUnit(0, 0, count, gap, 0, -1);
    GroupedCountWithUnit(xRight - width, y, count, gap, 0, layer);
    return width;
}

int DrawRateWithUnitRight(int xRight, int y, uint32_t games, uint32_t wins, int layer)
{
    const int width = DrawRateWithUnit(0, 0, games, wins, -1);
    DrawRateWithUnit(xRight - width, y, games, wins, layer);
    return width;
}

// ---- player names ----

uint32_t GetPlayerNameColour(const CNetworkPlayerNameInfo& info, uint32_t base)
{
    // Works on the colour channels alone; the alpha of the base colour is put back at the end, so
    // a fading row keeps its fade.
    uint32_t rgb = base & 0xFFFFFFu;
    if (info.highlight)
        rgb = 0xFFE800u;
    else if (info.warning)
        rgb = 0xFF4040u;
    // Halves the three channels in one shift. The mask drops the bit that each channel pushes into
    // its neighbour: 0xFFE800 becomes 0x7FF400 and then 0x7F7400.
    if (info.dim) rgb = (rgb >> 1) & 0x7F7F7Fu;
    return (base & 0xFF000000u) | rgb;
}

void CopyUserPersonaName(char (&buffer)[256], const uint64_t* userId)
{
    // A null id leaves the buffer as it was, so callers clear it first and get an empty name.
    if (userId != nullptr) GetPersonaNameText(*userId, buffer);
}

void DrawPlayerNameText(int x, int y, const CNetworkPlayerNameInfo& info, uint32_t base, int layer)
{
    if (!info.valid) return;
    SetNetworkMenuTextColor(GetPlayerNameColour(info, base));
    char name[256] = {};
    CopyUserPersonaName(name, &info.userId);
    SetNetworkMenuRawText(true);
    const int32_t chosen = GetNetworkMenuTextState().nameFont;
    const int languageType = GetNetworkMenuFontLanguageType();
    // The value 0x7fffffff stands for no chosen name font; the language type then picks font 4 up
    // to type 8 and font 0 above it.
    SetNetworkMenuTextFont(chosen != 0x7fffffff ? chosen : languageType <= 8 ? 4 : 0);
    if (info.kind == 0) {
        DrawNetworkMenuText(x, y, name, layer);
    } else if (info.kind == 1) {
        // The outline and the scene drawer are off only while the large name is drawn. Its font is
        // reset below, together with the settings shared by both kinds.
        SetNetworkMenuTextOutline(false);
        SetNetworkMenuTextSize(30);
        SetNetworkMenuTextFont(GetLargeFontIndexForLanguage(languageType));
        SetNetworkMenuSceneDrawer(false);
        DrawNetworkMenuText(x, y, name, layer);
        SetNetworkMenuSceneDrawer(true);
        SetNetworkMenuTextScale(100, 100);
        SetNetworkMenuTextOutline(true);
    }
    // Other kinds reach this point too, so the colour, font and raw mode are put back whether or
    // not a name was drawn.
    SetNetworkMenuTextColor(0xFFFFFFFF);
    SetNetworkMenuTextFont(0);
    SetNetworkMenuRawText(false);
}

int GetRawTextWidth(const char* text)
{
    // Names are drawn raw, so they must be measured raw as well; a name containing a tag or a
    // replaceable word would otherwise get the wrong width. All three switches are saved because
    // the caller may have them either way, and SetReplaceWordSwitch hands back its old value as it
    // sets the new one.
    const bool tagsOff = IsNetworkMenuTagsOff();
    const uint8_t words = SetReplaceWordSwitch(1);
    const uint8_t keyTags = GetKeyGuideTagsDisabled();
    SetNetworkMenuTagsOff(true);
    SetKeyGuideTagsDisabled(1);
    const int width = GetNetworkMenuTextWidth(text);
    SetNetworkMenuTagsOff(tagsOff);
    SetReplaceWordSwitch(words);
    SetKeyGuideTagsDisabled(keyTags);
    return width;
}

int GetPlayerNameTextWidth(const uint64_t* userId)
{
    char name[256] = {};
    CopyUserPersonaName(name, userId);
    return GetRawTextWidth(name);
}

int GetPlayerNameWithIconWidth(const uint64_t* userId)
{
    // The 34 pixels are the offset at which DrawRankIconAndName places the name, so the two must
    // change together.
    return GetPlayerNameTextWidth(userId) + 34;
}

void SetNetworkRankIconDrawer(NetworkRankIconDrawer drawer)
{
    g_rankIconDrawer = drawer;
}

void DrawNetworkRankIcon(int32_t grade, int32_t step, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    // Grades and steps from profiles, replays and rooms are outside input: only the sheet's ten
    // grades of four steps have an icon.
    if (g_rankIconDrawer == nullptr || grade < 0 || grade > 9 || step < 0 || step > 3) return;
    g_rankIconDrawer(grade, step, x, y, colour, layer);
}

void DrawRankIconAndName(int x, int y, const CNetworkRankRowInfo& row, uint32_t alpha, int layer)
{
    if (!row.present) return;
    // Alpha is expected in 0 to 255: 128 gives 0x80FFFFFF, and higher bits would be shifted out.
    const uint32_t colour = (alpha << 24) | 0xFFFFFFu;
    // The icon does not depend on the name: a present row whose name is not valid still shows its
    // icon.
    DrawNetworkRankIcon(row.grade, row.step, x, y - 4, colour, layer);
    DrawPlayerNameText(x + 34, y, row.name, colour, layer);
}

void DrawRankIconAndNameRight(int xRight, int y, const CNetworkRankRowInfo& row, int layer)
{
    if (!row.present) return;
    // The width below is measured in the current font, so this has to come first. The choice
    // matches the one DrawPlayerNameText makes when no name font is chosen.
    SetNetworkMenuTextFont(GetNetworkMenuFontLanguageType() < 9 ? 4 : 0);
    // A name 166 wide makes 200 with its icon, so for xRight 600 the icon starts at 400 and the
    // name at 434.
    DrawRankIconAndName(xRight - GetPlayerNameWithIconWidth(&row.name.userId), y, row, 255, layer);
    SetNetworkMenuTextFont(0);
}

