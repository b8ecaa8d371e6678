/*
 * Writes text styles into the shared text state and puts defaults back. A style's flags choose the
 * items; applying and resetting both go by them. Resetting writes fixed defaults, not the earlier
 * values, so nested styles do not bring back the outer one. A scope is used in the order Begin,
 * Apply, End and also clears the borrowed record, while a styled field only keeps a pointer that
 * it does not own.
 */
#include "code/scene_sub/netwidgets/nettextstyle.h"

#include "code/scene_sub/netwidgets/netmenutext.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr uint32_t kYellowCaption = 0xFFFFE860;
constexpr int32_t kSmallScale = 80;
constexpr int32_t kBaseLineHeight = 18;

}  // namespace

void ApplyNetworkTextStyle(const CNetworkTextStyle& style)
{
    NetworkMenuTextState& s = GetNetworkMenuTextState();
    if (style.alignOn) s.textAlign = s.numberAlign = NormalizeNetworkMenuAlign(style.align);
    if (style.colourOn) s.textColour = s.numberColour = style.colour;
    if (style.outlineColourOn) s.outlineColour = style.outlineColour;
    if (style.scaleOn) {
        s.textScaleX = s.numberScaleX = style.scaleX;
        s.textScaleY = s.numberScaleY = style.scaleY;
    }
    // The size is computed from the fonts current now, before the font item below.
    if (style.sizeOn) {
        SetNetworkMenuTextSize(style.size);
        SetNetworkMenuNumberSize(style.size);
    }
    if (style.outlineOn) s.textOutline = s.numberOutline = style.outline != 0;
    if (style.groupingOn) s.digitGrouping = style.grouping != 0;
    if (style.fontOn) s.textFont = s.numberFont = style.font;
}

void ResetNetworkTextStyle(const CNetworkTextStyle& style)
{
    NetworkMenuTextState& s = GetNetworkMenuTextState();
    if (style.alignOn) s.textAlign = s.numberAlign = NetworkMenuAlign::kLeft;
    if (style.colourOn) s.textColour = s.numberColour = 0xFFFFFFFF;
    if (style.outlineColourOn) s.outlineColour = 0xFF000000;
    // A size takes effect through the scales, so either flag puts all four back to 100.
    if (style.scaleOn || style.sizeOn) s.textScaleX = s.textScaleY = s.numberScaleX = s.numberScaleY = 100;
    if (style.outlineOn) s.textOutline = s.numberOutline = true;
    if (style.groupingOn) s.digitGrouping = false;
    if (style.fontOn) s.textFont = s.numberFont = 0;
}

int32_t GetDefaultLineHeight()
{
    const CBMFont* font = GetBMFont(0);
    // Whole-number arithmetic: a line height of 24 at size 80 gives 19. Without font 0 the result
    // is 0.
    return font != nullptr ? font->lineHeight * font->sizeD / 100 : 0;
}

// ---- CNetworkTextStyle ----

CNetworkTextStyle CNetworkTextStyle::Cleared()
{
    // Uses the tag constructor because the default one calls Init, which comes back here through
    // Clear and would never end.
    return CNetworkTextStyle(NoInit{});
}

void CNetworkTextStyle::Init()
{
    Clear();
}

// The reset reads the flags, so it has to come before the clearing; the other way round the text
// state would keep the style.
void CNetworkTextStyle::ResetAndClear()
{
    ResetNetworkTextStyle(*this);
    Clear();
}

void CNetworkTextStyle::Release()
{
    ResetNetworkTextStyle(*this);
    Clear();
}

void CNetworkTextStyle::Apply() const
{
    ApplyNetworkTextStyle(*this);
}

void CNetworkTextStyle::SetColor(uint32_t c)
{
    colour = c;
    colourOn = 1;
}

void CNetworkTextStyle::SetScale(int32_t x, int32_t y)
{
    scaleX = x;
    scaleY = y;
    scaleOn = 1;
}

void CNetworkTextStyle::SetSize(int32_t pixels)
{
    size = pixels;
    sizeOn = 1;
}

void CNetworkTextStyle::SetFont(int32_t n)
{
    font = n;
    fontOn = 1;
}

int32_t CNetworkTextStyle::GetLineHeight() const
{
    // A scale wins over a size: 80 gives 80 * 18 / 100 = 14.
    if (scaleOn) return scaleY * kBaseLineHeight / 100;
    return sizeOn ? size : kBaseLineHeight;
}

// Also resets the shared state for each flagged item, so refilling an applied style undoes it
// first. After the first call no flag is on, and the second writes nothing.
void CNetworkTextStyle::StartPreset()
{
    ResetAndClear();
    ResetAndClear();
}

void CNetworkTextStyle::SetDefaultSize()
{
    StartPreset();
    SetSize(GetDefaultLineHeight());
}

void CNetworkTextStyle::SetYellowAlpha(uint32_t alpha)
{
    StartPreset();
    // Alpha must lie in 0-255, since higher bits are shifted out: 0x100 would give alpha 0.
    SetColor(alpha << 24 | 0xFFE860u);
    SetSize(GetDefaultLineHeight());
}

void CNetworkTextStyle::SetYellowCaption()
{
    StartPreset();
    SetColor(kYellowCaption);
    SetSize(GetDefaultLineHeight());
}

void CNetworkTextStyle::SetSmall()
{
    StartPreset();
    SetScale(kSmallScale, kSmallScale);
    SetFont(0);
}

void CNetworkTextStyle::SetYellowSmall()
{
    SetSmall();
    // The colour comes after SetSmall, whose preset start would clear it.
    SetColor(kYellowCaption);
}

void CNetworkTextStyle::SetSize18()
{
    StartPreset();
    SetSize(kBaseLineHeight);
}

// ---- CNetworkTextStyleScope ----

void CNetworkTextStyleScope::Detach()
{
    borrowed_ = nullptr;
    own_.ResetAndClear();
    own_.ResetAndClear();
}

void CNetworkTextStyleScope::Restore()
{
    own_.ResetAndClear();
    own_.ResetAndClear();
    if (borrowed_ != nullptr) borrowed_->ResetAndClear();
}

void CNetworkTextStyleScope::RestoreAndDetach()
{
    Restore();
    Detach();
}

void CNetworkTextStyleScope::Begin(CNetworkTextStyle* style)
{
    // Undoes whatever an earlier use left on, so a scope can be begun again without an End.
    RestoreAndDetach();
    borrowed_ = style;
}

void CNetworkTextStyleScope::Apply()
{
    if (borrowed_ != nullptr) {
        ApplyNetworkTextStyle(*borrowed_);
        return;
    }
    own_.SetDefaultSize();
    ApplyNetworkTextStyle(own_);
}

void CNetworkTextStyleScope::End()
{
    Restore();
    own_.Release();
}

int32_t CNetworkTextStyleScope::GetLineHeight() const
{
    // Ask between Begin and End: End clears the borrowed record, which then reports the base
    // height of 18.
    return borrowed_ != nullptr ? borrowed_->GetLineHeight() : GetDefaultLineHeight();
}

// ---- CNetworkStyledField ----

void CNetworkStyledField::EndHeld()
{
    if (style_ != nullptr) style_->ResetAndClear();
}

// Undoes the previous style before taking the new one. Passing the pointer already held clears
// that record, so fill it afterwards. The style must outlive its time in the field.
void CNetworkStyledField::Hold(CNetworkTextStyle* style)
{
    EndHeld();
    style_ = style;
}

void CNetworkStyledField::Drop()
{
    EndHeld();
    style_ = nullptr;
}
