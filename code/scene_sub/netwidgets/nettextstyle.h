// A text style names a few items of the online text state with values for them: applying it
// writes exactly those items, resetting it puts exactly those items back to their defaults. A
// scope applies a borrowed style (or the default size) for one drawing and undoes it afterwards;
// a styled field holds the style its drawers use.
#pragma once

#include <cstdint>

class CNetworkTextStyle {
public:
    // Which items take part.
    uint8_t alignOn = 0, colourOn = 0, outlineColourOn = 0, scaleOn = 0, sizeOn = 0, outlineOn = 0,
            groupingOn = 0, fontOn = 0;
    int32_t align = 0;
    uint32_t colour = 0;
    uint32_t outlineColour = 0;
    int32_t scaleX = 0, scaleY = 0;
    int32_t size = 0;
    uint8_t outline = 0;
    uint8_t grouping = 0;
    int32_t font = 0;

    CNetworkTextStyle() { Init(); }

    void Init();
    void Clear() { *this = Cleared(); }
    void ResetAndClear();
    void Release();
    void Apply() const;

    void SetColor(uint32_t c);
    void SetScale(int32_t x, int32_t y);
    void SetSize(int32_t pixels);
    void SetFont(int32_t n);
    void SetFontThree() { SetFont(3); }
    [[nodiscard]] int32_t GetLineHeight() const;

    // Presets: each undoes what the record had switched on, then switches on its own items.
    void SetDefaultSize();
    void SetYellowAlpha(uint32_t alpha);
    void SetYellowCaption();
    void SetSmall();
    void SetYellowSmall();
    void SetSize18();

private:
    static CNetworkTextStyle Cleared();
    struct NoInit {};
    explicit CNetworkTextStyle(NoInit) {}
    void StartPreset();
};

void ApplyNetworkTextStyle(const CNetworkTextStyle& style);
void ResetNetworkTextStyle(const CNetworkTextStyle& style);
// Font 0's line height at its current vertical scale.
int32_t GetDefaultLineHeight();

class CNetworkTextStyleScope {
public:
    CNetworkTextStyleScope() { Detach(); }

    void Detach();
    void Restore();
    void RestoreAndDetach();
    void Begin(CNetworkTextStyle* style);
    void Apply();
    void End();
    [[nodiscard]] int32_t GetLineHeight() const;

private:
    CNetworkTextStyle own_;
    CNetworkTextStyle* borrowed_ = nullptr;
};

class CNetworkStyledField {
public:
    void EndHeld();
    void Hold(CNetworkTextStyle* style);
    void Drop();
    [[nodiscard]] CNetworkTextStyle* Held() const { return style_; }

    // Value drawers: each draws or measures one value under the held style (the default size
    // when none is held). "Right" drawers end at x; "Centred" ones centre on x; the vertically
    // centred ones stand half a line above y.
    [[nodiscard]] int GetCharacterNameWidth(int32_t character);
    void DrawCharacterName(int x, int y, int32_t character, int layer);
    [[nodiscard]] int GetSmallCountWidth(uint32_t count);
    [[nodiscard]] int GetWinRateWidth(uint32_t matches, uint32_t wins);
    [[nodiscard]] int GetCountUnit1Width(uint32_t count);
    [[nodiscard]] int GetCountWidth(uint32_t count);
    [[nodiscard]] int GetCountUnit0Width(uint32_t count);
    [[nodiscard]] int GetScoreWidth(int32_t score);
    [[nodiscard]] int GetSampleUnit2Width();
    [[nodiscard]] int GetMaxCountUnit1Width() { return GetCountUnit1Width(999999); }
    [[nodiscard]] int GetMaxCountUnit0Width() { return GetCountUnit0Width(999999); }
    void DrawWinRateRight(int x, int y, uint32_t matches, uint32_t wins, int layer);
    void DrawWinRateRightWide(int x, int y, uint32_t matches, uint32_t wins, int layer);
    void DrawWinRateCentred(int x, int y, uint32_t matches, uint32_t wins, int layer);
    void DrawSmallCountCentred(int x, int y, uint32_t count, int layer);
    void DrawSmallCountUnit5Right(int x, int y, uint32_t count, int layer);
    void DrawCountUnit1Right(int x, int y, uint32_t count, int layer);
    void DrawCountUnit0Right(int x, int y, uint32_t count, int gap, int layer);
    void DrawCountUnit0RightCentred(int x, int y, uint32_t count, int layer);
    void DrawCountUnit0Fixed(uint32_t count, int layer);
    int DrawCountCentred(int x, int y, uint32_t count, int layer);
    void DrawScoreRight(int x, int y, int32_t score, int layer);

private:
    template <typename Operation>
    auto Scoped(Operation operation);

    CNetworkTextStyle* style_ = nullptr;
};

// Small-style fields (scale 80, font 0) built for one call.
[[nodiscard]] int GetSmallStyleMaxCountUnit0Width();
int DrawSmallStyleCountCentred(int x, int y, uint32_t count, int layer);
void DrawSmallStyleCharacterName(int x, int y, int32_t character, int layer);
// The per-character list rows draw into a page on its layer 0.
void DrawSmallStyleScoreRight(int x, int y, int32_t score);
void DrawSmallStyleWinRateCentred(int x, int y, uint32_t matches, uint32_t wins);
void DrawSmallStyleSmallCountCentred(int x, int y, uint32_t count);

// Fields in the font of the player's language (the language class of font 0), numbers through the
// scene drawer for the call: the profile board's value lines.
void DrawSmallCountUnit5RightLocal(int x, int y, uint32_t count, int layer);
void DrawWinRateRightWideLocal(int x, int y, uint32_t matches, uint32_t wins, int layer);
void DrawScoreRightLocal(int x, int y, int32_t score, int layer);
// Gap 15 before the unit word, in the language's font; gap 20 in font 2.
void DrawCountUnit0RightLocal(int x, int y, uint32_t count, int layer);
void DrawCountUnit0RightWide(int x, int y, uint32_t count, int layer);
void DrawCountUnit0FixedWide(uint32_t count, int layer);

// A caller's text at size 18 centred on x.
void DrawSize18TextCentred(int x, int y, const char* text, int layer);
// A caption at (x, y) in the font of the player's language (font 3 for the language classes 0-8).
void DrawLocalFontText(int x, int y, const char* text, int layer);
