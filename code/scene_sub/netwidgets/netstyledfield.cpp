// The styled field's value drawers: each runs under a scope that applies the held style (or the
// default size) for exactly one drawing or measuring and puts the text state back afterwards.
#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

namespace {

// This gap stands between a number and its unit word. GetCountUnit0Width measures with it, so its
// result fits DrawCountUnit0RightCentred, but not the drawers that take another gap, such as 15 or
// 20.
constexpr int kFieldGap = 8;

// Half the scope's line height above y: the value stands centred on y.
int CentredY(const CNetworkTextStyleScope& scope, int y)
{
    // The division drops the remainder: the small style's line height of 14 at y 100 gives 93.
    return y - scope.GetLineHeight() / 2;
}

// Taking the array by reference keeps its length, so sizeof is the full 32 bytes and not a
// pointer's size. The clamp turns -5 into "0" and 123456789 into "99999999".
void FormatScore(char (&text)[32], int32_t score)
{
    std::snprintf(text, sizeof text, "%d", std::clamp(score, 0, kBigCountCap));
}

}  // namespace

// Runs one operation between the scope's Apply and End. End also clears the held style's record,
// so a filled style serves one call and must be filled again before the next. The scope has no
// destructor that undoes it, so each path has to reach End itself.
template <typename Operation>
auto CNetworkStyledField::Scoped(Operation operation)
{
    CNetworkTextStyleScope scope;
    scope.Begin(style_);
    scope.Apply();
    // A void result cannot be stored in a variable, so such operations get a branch of their own.
    if constexpr (std::is_void_v<decltype(operation(scope))>) {
        operation(scope);
        scope.End();
    } else {
        // The result is taken before End, because a width depends on the scales and font that End
        // puts back.
        const auto result = operation(scope);
        scope.End();
        return result;
    }
}

int CNetworkStyledField::GetCharacterNameWidth(int32_t character)
{
    const char* name = GetCharacterDisplayName(character);
    // This returns before a scope is opened, so the held style is neither applied nor cleared.
    if (name == nullptr) return 0;
    return Scoped([&](CNetworkTextStyleScope&) { return GetNetworkMenuTextWidth(name); });
}

void CNetworkStyledField::DrawCharacterName(int x, int y, int32_t character, int layer)
{
    const char* name = GetCharacterDisplayName(character);
    if (name == nullptr) return;
    // The lift is a fixed 9, not CentredY's half line height, so it does not follow the held
    // style's scale.
    Scoped([&](CNetworkTextStyleScope&) { DrawNetworkMenuText(x, y - 9, name, layer); });
}

int CNetworkStyledField::GetSmallCountWidth(uint32_t count)
{
    char text[32];
    // The cap is applied before formatting, so larger counts all measure like the cap itself.
    std::snprintf(text, sizeof text, "%u", std::min(count, kSmallCountCap));
    return Scoped([&](CNetworkTextStyleScope&) { return GetNetworkMenuNumberWidth(text); });
}

int CNetworkStyledField::GetWinRateWidth(uint32_t matches, uint32_t wins)
{
    // Layer -1 is passed where only the returned width is wanted; the position then does not
    // matter.
    return Scoped([&](CNetworkTextStyleScope&) { return DrawRateWithUnit(0, 0, matches, wins, -1); });
}

int CNetworkStyledField::GetCountUnit1Width(uint32_t count)
{
    return Scoped([&](CNetworkTextStyleScope&) { return GetCountWithUnitWidth(count); });
}

int CNetworkStyledField::GetCountWidth(uint32_t count)
{
    return Scoped([&](CNetworkTextStyleScope&) { return GetCountTextWidth(count); });
}

int CNetworkStyledField::GetCountUnit0Width(uint32_t count)
{
    return Scoped([&](CNetworkTextStyleScope&) { return DrawCountWithUnit0Right(0, 0, count, kFieldGap, -1); });
}

// Measures the text that FormatScore makes, with separators. 123456789 becomes 99,999,999, which
// is ten characters wide instead of eight.
int CNetworkStyledField::GetScoreWidth(int32_t score)
{
    char text[32];
    FormatScore(text, score);
    return Scoped([&](CNetworkTextStyleScope&) {
        SetNetworkMenuGrouping(true);
        const int width = GetNetworkMenuNumberWidth(text);
        // Grouping goes back to off, the value ResetNetworkTextStyle also uses, so that later
        // numbers are not drawn with separators.
        SetNetworkMenuGrouping(false);
        return width;
    });
}

int CNetworkStyledField::GetSampleUnit2Width()
{
    return Scoped([&](CNetworkTextStyleScope&) {
        // The number gap is not among the items a style resets, so it has to be put back to 0 by
        // hand before the scope ends.
        SetNetworkMenuNumberGap(kFieldGap);
        const int width = GetNetworkMenuNumberWidth(GetNetworkMenuExtraLabel()) + kFieldGap +
                          GetNetworkMenuTextWidth(GetNetworkMenuUnitWord(2));
        SetNetworkMenuNumberGap(0);
        return width;
    });
}

void CNetworkStyledField::DrawWinRateRight(int x, int y, uint32_t matches, uint32_t wins, int layer)
{
    Scoped([&](CNetworkTextStyleScope& scope) { DrawRateWithUnitRight(x, CentredY(scope, y), matches, wins, layer); });
}

void CNetworkStyledField::DrawWinRateRightWide(int x, int y, uint32_t matches, uint32_t wins, int layer)
{
    // Measures first and then draws from x - width, so that the text ends at x. Both passes need
    // the same gap of 15 and must share one scope, since a second scope would find the held style
    // already cleared.
    Scoped([&](CNetworkTextStyleScope&) {
        const int width = DrawRateWithUnitGap(0, 0, matches, wins, 15, -1);
        DrawRateWithUnitGap(x - width, y, matches, wins, 15, layer);
    });
}

void CNetworkStyledField::DrawWinRateCentred(int x, int y, uint32_t matches, uint32_t wins, int layer)
{
    Scoped([&](CNetworkTextStyleScope&) {
        const int width = DrawRateWithUnit(0, 0, matches, wins, -1);
        // Half the width goes to the left of x: a width of 50 at x 300 starts at 275.
        DrawRateWithUnit(x - width / 2, y, matches, wins, layer);
    });
}

void CNetworkStyledField::DrawSmallCountCentred(int x, int y, uint32_t count, int layer)
{
    Scoped([&](CNetworkTextStyleScope&) { DrawSmallCountText(x, y, count, layer); });
}

void CNetworkStyledField::DrawSmallCountUnit5Right(int x, int y, uint32_t count, int layer)
{
    Scoped([&](CNetworkTextStyleScope&) {
        const int width = DrawSmallCountWithUnit(0, 0, count, -1);
        DrawSmallCountWithUnit(x - width, y, count, layer);
    });
}

void CNetworkStyledField::DrawCountUnit1Right(int x, int y, uint32_t count, int layer)
{
    Scoped([&](CNetworkTextStyleScope& scope) {
        // The width and the line height are both read while the style is in force, so right edge
        // and vertical centre fit the text as drawn.
        DrawCountWithUnit(x - GetCountWithUnitWidth(count), CentredY(scope, y), count, layer);
    });
}

void CNetworkStyledField::DrawCountUnit0Right(int x, int y, uint32_t count, int gap, int layer)
{
    // Here y is used as given and the gap is the caller's; the centred variant below lifts y and
    // fixes the gap.
    Scoped([&](CNetworkTextStyleScope&) { DrawCountWithUnit0Right(x, y, count, gap, layer); });
}

void CNetworkStyledField::DrawCountUnit0RightCentred(int x, int y, uint32_t count, int layer)
{
    Scoped([&](CNetworkTextStyleScope& scope) {
        DrawCountWithUnit0Right(x, CentredY(scope, y), count, kFieldGap, layer);
    });
}

void CNetworkStyledField::DrawCountUnit0Fixed(uint32_t count, int layer)
{
    Scoped([&](CNetworkTextStyleScope&) {
        const int width = DrawCountWithUnit0Right(0, 0, count, 20, -1);
        // The drawer ends its text at the x it is given, so adding the width to 230 keeps the left
        // edge at 230 for every count. With a width of 100 the text ends at 330.
        DrawCountWithUnit0Right(230 + width, 551, count, 20, layer);
    });
}

// Returns the measured width as well, so a caller can place something beside the value without
// another scope.
int CNetworkStyledField::DrawCountCentred(int x, int y, uint32_t count, int layer)
{
    return Scoped([&](CNetworkTextStyleScope&) {
        const int width = GetCountTextWidth(count);
        DrawCountText(x - width / 2, y, count, layer);
        return width;
    });
}

void CNetworkStyledField::DrawScoreRight(int x, int y, int32_t score, int layer)
{
    // The raw score is passed on without FormatScore; the shared drawer does its own capping and
    // grouping.
    Scoped([&](CNetworkTextStyleScope&) { DrawBigCountRight(x, y, score, layer); });
}

// ---- small-style wrappers ----

namespace {

// The style is filled before it is held and lives on this stack frame, so the operation must not
// keep the field. It should make just one drawer call, because that call's scope clears the style.
template <typename Operation>
auto WithSmallStyle(Operation operation)
{
    CNetworkTextStyle style;
    style.SetSmall();
    CNetworkStyledField field;
    field.Hold(&style);
    return operation(field);
}

}  // namespace

int GetSmallStyleMaxCountUnit0Width()
{
    return WithSmallStyle([](CNetworkStyledField& field) { return field.GetMaxCountUnit0Width(); });
}

int DrawSmallStyleCountCentred(int x, int y, uint32_t count, int layer)
{
    return WithSmallStyle([&](CNetworkStyledField& field) { return field.DrawCountCentred(x, y, count, layer); });
}

void DrawSmallStyleCharacterName(int x, int y, int32_t character, int layer)
{
    WithSmallStyle([&](CNetworkStyledField& field) { field.DrawCharacterName(x, y, character, layer); });
}

void DrawSmallStyleScoreRight(int x, int y, int32_t score)
{
    WithSmallStyle([&](CNetworkStyledField& field) { field.DrawScoreRight(x, y, score, 0); });
}

void DrawSmallStyleWinRateCentred(int x, int y, uint32_t matches, uint32_t wins)
{
    WithSmallStyle([&](CNetworkStyledField& field) { field.DrawWinRateCentred(x, y, matches, wins, 0); });
}

void DrawSmallStyleSmallCountCentred(int x, int y, uint32_t count)
{
    WithSmallStyle([&](CNetworkStyledField& field) { field.DrawSmallCountCentred(x, y, count, 0); });
}

// ---- language-class wrappers ----

namespace {

// The font for the language class of font 0: `inClass` for classes 0-8, font 0 beyond.
int32_t LanguageFont(int32_t inClass)
{
    const int type = GetNetworkMenuFontLanguageType();
    return type >= 0 && type <= 8 ? inClass : 0;
}

// Holds a style with only the font switched on, so scale and size are left alone. The number
// drawer switch is no style item and is therefore set around the call. It ends up off whatever it
// was before, so a caller that needs it on must set it again.
template <typename Operation>
void WithFont(int32_t font, Operation operation)
{
    CNetworkTextStyle style;
    style.SetFont(font);
    SetNetworkMenuNumberSceneDrawer(true);
    CNetworkStyledField field;
    field.Hold(&style);
    operation(field);
    SetNetworkMenuNumberSceneDrawer(false);
    // The drawer's scope has already reset the font and cleared the record, so this has an effect
    // only for an operation that opened no scope.
    style.ResetAndClear();
}

}  // namespace

void DrawSmallCountUnit5RightLocal(int x, int y, uint32_t count, int layer)
{
    WithFont(LanguageFont(3), [&](CNetworkStyledField& field) { field.DrawSmallCountUnit5Right(x, y, count, layer); });
}

void DrawWinRateRightWideLocal(int x, int y, uint32_t matches, uint32_t wins, int layer)
{
    WithFont(LanguageFont(3),
             [&](CNetworkStyledField& field) { field.DrawWinRateRightWide(x, y, matches, wins, layer); });
}

void DrawScoreRightLocal(int x, int y, int32_t score, int layer)
{
    // Classes 0 and 1 have their digits in font 2, classes 2-8 in font 6.
    const int type = GetNetworkMenuFontLanguageType();
    // A type outside 0-8 also takes the LanguageFont branch and ends with font 0.
    const int32_t font = type == 0 || type == 1 ? 2 : LanguageFont(6);
    WithFont(font, [&](CNetworkStyledField& field) { field.DrawScoreRight(x, y, score, layer); });
}

void DrawCountUnit0RightLocal(int x, int y, uint32_t count, int layer)
{
    WithFont(LanguageFont(3), [&](CNetworkStyledField& field) { field.DrawCountUnit0Right(x, y, count, 15, layer); });
}

void DrawCountUnit0RightWide(int x, int y, uint32_t count, int layer)
{
    WithFont(2, [&](CNetworkStyledField& field) { field.DrawCountUnit0Right(x, y, count, 20, layer); });
}

void DrawCountUnit0FixedWide(uint32_t count, int layer)
{
    WithFont(2, [&](CNetworkStyledField& field) { field.DrawCountUnit0Fixed(count, layer); });
}

void DrawSize18TextCentred(int x, int y, const char* text, int layer)
{
    // No field or scope is involved here, so Release has to follow the drawing; it puts the scales
    // back to 100.
    CNetworkTextStyle style;
    style.SetSize18();
    style.Apply();
    DrawNetworkMenuTextCentered(x, y, text, layer);
    style.Release();
}

void DrawLocalFontText(int x, int y, const char* text, int layer)
{
    CNetworkTextStyle style;
    style.SetFont(LanguageFont(3));
    style.Apply();
    DrawNetworkMenuText(x, y, text, layer);
    // Puts the font back to 0, not to whatever font was set before the call.
    style.Release();
}
