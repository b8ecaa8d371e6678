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

constexpr int kFieldGap = 8;

// Half the scope's line height above y: the value stands centred on y.
int CentredY(const CNetworkTextStyleScope& scope, int y)
{
    return y - scope.GetLineHeight() / 2;
}

void FormatScore(char (&text)[32], int32_t score)
{
    std::snprintf(text, sizeof text, "%d", std::clamp(score, 0, kBigCountCap));
}

}  // namespace

template <typename Operation>
auto CNetworkStyledField::Scoped(Operation operation)
{
    CNetworkTextStyleScope scope;
    scope.Begin(style_);
    scope.Apply();
    if constexpr (std::is_void_v<decltype(operation(scope))>) {
        operation(scope);
        scope.End();
    } else {
        const auto result = operation(scope);
        scope.End();
        return result;
    }
}

int CNetworkStyledField::GetCharacterNameWidth(int32_t character)
{
    const char* name = GetCharacterDisplayName(character);
    if (name == nullptr) return 0;
    return Scoped([&](CNetworkTextStyleScope&) { return GetNetworkMenuTextWidth(name); });
}

void CNetworkStyledField::DrawCharacterName(int x, int y, int32_t character, int layer)
{
    const char* name = GetCharacterDisplayName(character);
    if (name == nullptr) return;
    Scoped([&](CNetworkTextStyleScope&) { DrawNetworkMenuText(x, y - 9, name, layer); });
}

int CNetworkStyledField::GetSmallCountWidth(uint32_t count)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u", std::min(count, kSmallCountCap));
    return Scoped([&](CNetworkTextStyleScope&) { return GetNetworkMenuNumberWidth(text); });
}

int CNetworkStyledField::GetWinRateWidth(uint32_t matches, uint32_t wins)
{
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

int CNetworkStyledField::GetScoreWidth(int32_t score)
{
    char text[32];
    FormatScore(text, score);
    return Scoped([&](CNetworkTextStyleScope&) {
        SetNetworkMenuGrouping(true);
        const int width = GetNetworkMenuNumberWidth(text);
        SetNetworkMenuGrouping(false);
        return width;
    });
}

int CNetworkStyledField::GetSampleUnit2Width()
{
    return Scoped([&](CNetworkTextStyleScope&) {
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
    Scoped([&](CNetworkTextStyleScope&) {
        const int width = DrawRateWithUnitGap(0, 0, matches, wins, 15, -1);
        DrawRateWithUnitGap(x - width, y, matches, wins, 15, layer);
    });
}

void CNetworkStyledField::DrawWinRateCentred(int x, int y, uint32_t matches, uint32_t wins, int layer)
{
    Scoped([&](CNetworkTextStyleScope&) {
        const int width = DrawRateWithUnit(0, 0, matches, wins, -1);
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
        DrawCountWithUnit(x - GetCountWithUnitWidth(count), CentredY(scope, y), count, layer);
    });
}

void CNetworkStyledField::DrawCountUnit0Right(int x, int y, uint32_t count, int gap, int layer)
{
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
        DrawCountWithUnit0Right(230 + width, 551, count, 20, layer);
    });
}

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
    Scoped([&](CNetworkTextStyleScope&) { DrawBigCountRight(x, y, score, layer); });
}

void CNetworkStyledField::DrawDate(int x, const NetworkDateRecord& date)
{
    // Only a held style applies here; without one the text state is left as it is.
    ApplyHeld();
    DrawDateTimeText(x, date);
    EndHeld();
}

// ---- small-style wrappers ----

namespace {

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
