#include "code/scene_sub/netwidgets/netmenutext.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/messagefonttext.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

bool IsPlainFontKind(int kind) { return kind >= 0 && kind <= int(NetworkMenuFontKind::kLastPlain); }

constexpr int kNetworkMenuFontSlots = 10;
constexpr const char* kColorTagNames[10] = {"COLOR_F", "COLOR_E", "COLOR_D", "COLOR_C",  "COLOR_B",
                                            "COLOR_A", "COLOR_A+", "COLOR_S", "COLOR_S+", "COLOR_EX"};

bool SlotFilled(int slot)
{
    const CBMFont* font = slot >= 0 && slot < kNetworkMenuFontSlots ? GetBMFont(slot) : nullptr;
    return font != nullptr && font->loaded();
}

// A font scaled for one measurement or drawing; back at 100/100 when it goes.
class NetMenuFontScale {
public:
    NetMenuFontScale(CBMFont* font, int x, int y) : font_(font)
    {
        if (font_ == nullptr) return;
        font_->sizeB = x;
        font_->sizeD = y;
    }
    ~NetMenuFontScale()
    {
        if (font_ == nullptr) return;
        font_->sizeB = 100;
        font_->sizeD = 100;
    }
    NetMenuFontScale(const NetMenuFontScale&) = delete;
    NetMenuFontScale& operator=(const NetMenuFontScale&) = delete;

private:
    CBMFont* font_;
};

int MeasureWithFont(CBMFont* font, const char* text, int xScale, int yScale)
{
    if (font == nullptr || text == nullptr) return 0;
    NetMenuFontScale scale(font, xScale, yScale);
    return int(font->GetTextWidth(text));
}

// Number texts are grouped into 256 bytes; a grouped text that does not fit is left empty.
void GroupNumberText(char (&out)[256], const char* text)
{
    InsertDigitGrouping(out, text != nullptr ? text : "");
}

// Letter spacing of the current text font at -2 for one call while the game runs in language 0.
class ScopedCondensedSpacing {
public:
    ScopedCondensedSpacing() : font_(GetCurrentLanguage() == 0 ? GetNetworkMenuTextFont() : nullptr)
    {
        if (font_ == nullptr) return;
        saved_ = font_->letterSpacing;
        font_->letterSpacing = -2;
    }
    ~ScopedCondensedSpacing()
    {
        if (font_ != nullptr) font_->letterSpacing = saved_;
    }
    ScopedCondensedSpacing(const ScopedCondensedSpacing&) = delete;
    ScopedCondensedSpacing& operator=(const ScopedCondensedSpacing&) = delete;

private:
    CBMFont* font_;
    int saved_ = 1;
};

}  // namespace

NetworkMenuTextState& GetNetworkMenuTextState()
{
    static NetworkMenuTextState state;
    return state;
}

// ---- fonts ----

int ResolveNetworkMenuFont(int chosen)
{
    const int slot = chosen == -1 ? GetBMFontCurrentSlot() : chosen;
    return SlotFilled(slot) ? chosen : 0;
}

CBMFont* GetNetworkMenuFont(int chosen)
{
    const int index = ResolveNetworkMenuFont(chosen);
    return GetBMFont(index == -1 ? GetBMFontCurrentSlot() : index);
}

CBMFont* GetNetworkMenuTextFont() { return GetNetworkMenuFont(GetNetworkMenuTextState().textFont); }
int GetNetworkMenuTextFontIndex() { return ResolveNetworkMenuFont(GetNetworkMenuTextState().textFont); }
CBMFont* GetNetworkMenuNumberFont() { return GetNetworkMenuFont(GetNetworkMenuTextState().numberFont); }
int GetNetworkMenuNumberFontIndex() { return ResolveNetworkMenuFont(GetNetworkMenuTextState().numberFont); }

int GetNetworkMenuFontLanguageType()
{
    const CBMFont* font = GetBMFont(0);
    return font != nullptr ? font->codePageType : 0;
}

void SetNetworkMenuTextSize(int pixels)
{
    NetworkMenuTextState& s = GetNetworkMenuTextState();
    const CBMFont* font = GetNetworkMenuTextFont();
    if (font == nullptr || font->lineHeight <= 0) return;
    s.textScaleX = s.textScaleY = int(unsigned(pixels * 100) / unsigned(font->lineHeight));
}

void SetNetworkMenuNumberSize(int pixels)
{
    NetworkMenuTextState& s = GetNetworkMenuTextState();
    const CBMFont* font = GetNetworkMenuNumberFont();
    if (font == nullptr || font->lineHeight <= 0) return;
    s.numberScaleX = s.numberScaleY = int(unsigned(pixels * 100) / unsigned(font->lineHeight));
}

// ---- texts ----

int MeasureNetworkMenuTextRun(const char* run)
{
    const NetworkMenuTextState& s = GetNetworkMenuTextState();
    return MeasureWithFont(GetNetworkMenuTextFont(), run, s.textScaleX, s.textScaleY);
}

int DrawNetworkMenuTextRun(int x, int y, const char* run, int layer)
{
    const NetworkMenuTextState& s = GetNetworkMenuTextState();
    const int font = GetNetworkMenuTextFontIndex();
    SetKeyGuideDrawList(s.textDrawList);
    if (s.textThroughSceneDrawer) {
        D3DTEX_ST* sheet = GetKeyGuideButtonSheet();
        const int outline = s.textOutline ? 1 : 0;
        switch (s.textAlign) {
        case NetworkMenuAlign::kLeft:
            DrawFontText(x, y, run, sheet, s.textColour, layer, outline, s.textScaleX, s.textScaleY, font);
            break;
        case NetworkMenuAlign::kCentre:
            DrawFontTextCentred(x, y, run, sheet, s.textColour, layer, outline, s.textScaleX, s.textScaleY, font);
            break;
        // The right-aligned scene drawer measures and draws in font 0 whatever the text font.
        case NetworkMenuAlign::kRight:
            DrawFontTextRight(x, y, run, sheet, s.textColour, layer, outline, s.textScaleX, s.textScaleY, 0);
            break;
        }
    } else if (CBMFont* bitmap = GetNetworkMenuTextFont()) {
        switch (s.textAlign) {
        case NetworkMenuAlign::kLeft: bitmap->DrawText(s.textDrawList, x, y, run, s.textColour, layer); break;
        case NetworkMenuAlign::kCentre: bitmap->DrawTextCentered(s.textDrawList, x, y, run, s.textColour, layer); break;
        case NetworkMenuAlign::kRight:
            bitmap->DrawText(s.textDrawList, x - int(bitmap->GetTextWidth(run)), y, run, s.textColour, layer);
            break;
        }
    }
    SetKeyGuideDrawList(nullptr);
    return GetNetworkMenuTextWidth(run);
}

int DrawNetworkMenuText(int x, int y, const char* text, int layer)
{
    if (text == nullptr) return 0;
    const bool tags = !GetNetworkMenuTextState().tagsOff;
    int pen = x;
    std::string run;
    bool insideTag = false;
    const auto flush = [&] {
        if (run.empty()) return;
        pen += layer < 0 ? MeasureNetworkMenuTextRun(run.c_str()) : DrawNetworkMenuTextRun(pen, y, run.c_str(), layer);
        run.clear();
    };
    for (const char* p = text; *p != '\0'; ++p) {
        if (!tags || *p != '%') {
            run += *p;
            continue;
        }
        if (!insideTag) {
            flush();
            insideTag = true;
            continue;
        }
        // A known colour tag keeps its place; any other name (also '%%') is dropped.
        pen += GetNetworkMenuColorTagWidth(FindNetworkMenuColorTag(run.c_str()));
        run.clear();
        insideTag = false;
    }
    if (!insideTag) flush();
    return pen - x;
}

int GetNetworkMenuTextWidth(const char* text)
{
    return DrawNetworkMenuText(0, 0, text, -1);
}

int DrawNetworkMenuTextRight(int x, int y, const char* text, int layer)
{
    return DrawNetworkMenuText(x - GetNetworkMenuTextWidth(text), y, text, layer);
}

int DrawNetworkMenuTextCentered(int x, int y, const char* text, int layer)
{
    return DrawNetworkMenuText(x - GetNetworkMenuTextWidth(text) / 2, y, text, layer);
}

int GetNetworkMenuTextWidthCondensed(const char* text)
{
    ScopedCondensedSpacing condensed;
    return GetNetworkMenuTextWidth(text);
}

int DrawNetworkMenuTextCondensed(int x, int y, const char* text, int layer)
{
    ScopedCondensedSpacing condensed;
    DrawNetworkMenuText(x, y, text, layer);
    return GetNetworkMenuTextWidth(text);
}

int GetNetworkMenuTextWidthByFont(int kind, const char* text)
{
    const NetworkMenuTextState& s = GetNetworkMenuTextState();
    switch (NetworkMenuFontKind(kind)) {
    case NetworkMenuFontKind::kCondensed:
    case NetworkMenuFontKind::kMeasuredCondensed: return GetNetworkMenuTextWidthCondensed(text);
    case NetworkMenuFontKind::kNumber: return GetNetworkMenuNumberWidth(text);
    case NetworkMenuFontKind::kMessage: return text != nullptr ? MeasureKeyGuideText(s.messageScaleX, text, s.messageScaleY, 0) : 0;
    default: return IsPlainFontKind(kind) ? GetNetworkMenuTextWidth(text) : 0;
    }
}

int DrawNetworkMenuTextByFont(int kind, int x, int y, const char* text, int layer)
{
    const NetworkMenuTextState& s = GetNetworkMenuTextState();
    switch (NetworkMenuFontKind(kind)) {
    case NetworkMenuFontKind::kCondensed: return DrawNetworkMenuTextCondensed(x, y, text, layer);
    case NetworkMenuFontKind::kNumber: return DrawNetworkMenuNumberMeasured(x, y, text, layer);
    case NetworkMenuFontKind::kMessage:
        DrawMessageFontText(x, y, text, s.messageColour, layer, s.messageScaleX, s.messageScaleY);
        return GetNetworkMenuTextWidthByFont(kind, text);
    default: return IsPlainFontKind(kind) ? DrawNetworkMenuText(x, y, text, layer) : 0;
    }
}

// ---- numbers ----

void InsertDigitGrouping(char (&destination)[256], const char* source)
{
    destination[0] = '\0';
    if (source == nullptr) return;
    const size_t length = std::strlen(source);
    if (!GetNetworkMenuTextState().digitGrouping) {
        CopyNetworkMenuText(destination, source);
        return;
    }
    // Walk from the end, putting ',' before every third digit of a run when another digit of the
    // same run follows on its left.
    std::string grouped;
    int digits = 0;
    for (size_t i = length; i-- > 0;) {
        const char c = source[i];
        const bool digit = c >= '0' && c <= '9';
        if (!digit) {
            digits = 0;
            grouped.insert(grouped.begin(), c);
            continue;
        }
        if (digits == 3) {
            grouped.insert(grouped.begin(), ',');
            digits = 0;
        }
        grouped.insert(grouped.begin(), c);
        ++digits;
    }
    if (grouped.size() + 1 > sizeof destination) return;
    std::memcpy(destination, grouped.c_str(), grouped.size() + 1);
}

void InsertDigitGroupingForced(char (&destination)[256], const char* source)
{
    GetNetworkMenuTextState().digitGrouping = true;
    InsertDigitGrouping(destination, source);
    GetNetworkMenuTextState().digitGrouping = false;
}

int GetNetworkMenuNumberWidth(const char* text)
{
    char grouped[256];
    GroupNumberText(grouped, text);
    const NetworkMenuTextState& s = GetNetworkMenuTextState();
    return MeasureWithFont(GetNetworkMenuNumberFont(), grouped, s.numberScaleX, s.numberScaleY);
}

void DrawNetworkMenuNumber(int x, int y, const char* text, int layer)
{
    char grouped[256];
    GroupNumberText(grouped, text);
    const NetworkMenuTextState& s = GetNetworkMenuTextState();
    CBMFont* font = GetNetworkMenuNumberFont();
    if (font == nullptr) return;
    const int index = GetNetworkMenuNumberFontIndex();
    NetMenuFontScale scale(font, s.numberScaleX, s.numberScaleY);
    if (s.numbersThroughSceneDrawer) {
        // The key-guide drawer keeps the number list afterwards.
        SetKeyGuideDrawList(s.numberDrawList);
        int at = x;
        if (s.numberAlign == NetworkMenuAlign::kCentre) at = x - MeasureKeyGuideText(s.numberScaleX, grouped, s.numberScaleY, index) / 2;
        if (s.numberAlign == NetworkMenuAlign::kRight) at = x - MeasureKeyGuideText(s.numberScaleX, grouped, s.numberScaleY, 0);
        DrawFontText(at, y, grouped, GetKeyGuideButtonSheet(), s.numberColour, layer, 0, s.numberScaleX, s.numberScaleY, index);
        return;
    }
    const int width = int(font->GetTextWidth(grouped));
    switch (s.numberAlign) {
    case NetworkMenuAlign::kLeft: font->DrawText(s.numberDrawList, x, y, grouped, s.numberColour, layer); break;
    case NetworkMenuAlign::kCentre: font->DrawText(s.numberDrawList, x - width / 2, y, grouped, s.numberColour, layer); break;
    case NetworkMenuAlign::kRight: font->DrawText(s.numberDrawList, x - width, y, grouped, s.numberColour, layer); break;
    }
}

int DrawNetworkMenuNumberMeasured(int x, int y, const char* text, int layer)
{
    DrawNetworkMenuNumber(x, y, text, layer);
    return GetNetworkMenuNumberWidth(text);
}

int DrawNetworkMenuNumberCentered(int x, int y, const char* text, int layer)
{
    GetNetworkMenuTextState().numberAlign = NetworkMenuAlign::kCentre;
    const int width = DrawNetworkMenuNumberMeasured(x, y, text, layer);
    GetNetworkMenuTextState().numberAlign = NetworkMenuAlign::kLeft;
    return width;
}

int DrawNetworkMenuIntRight(int x, int y, int value, int layer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    GetNetworkMenuTextState().numberAlign = NetworkMenuAlign::kRight;
    const int width = DrawNetworkMenuNumberMeasured(x, y, text, layer);
    GetNetworkMenuTextState().numberAlign = NetworkMenuAlign::kLeft;
    return width;
}

// ---- tags and copies ----

int FindNetworkMenuColorTag(const char* name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < 10; ++i)
        if (std::strcmp(name, kColorTagNames[i]) == 0) return i;
    return -1;
}

int GetNetworkMenuColorTagWidth(int index)
{
    return index >= 0 && index <= 9 ? kNetworkMenuColorTagWidth : 0;
}

void CopyNetworkMenuText(char (&destination)[256], const char* source)
{
    std::snprintf(destination, sizeof destination, "%s", source != nullptr ? source : "");
}

// ---- setters ----

void SetNetworkMenuTextFont(int font) { GetNetworkMenuTextState().textFont = font; }

void SetNetworkMenuTextScale(int x, int y)
{
    GetNetworkMenuTextState().textScaleX = x;
    GetNetworkMenuTextState().textScaleY = y;
}

void SetNetworkMenuNumberScale(int x, int y)
{
    GetNetworkMenuTextState().numberScaleX = x;
    GetNetworkMenuTextState().numberScaleY = y;
}

void SetNetworkMenuTextColor(uint32_t colour) { GetNetworkMenuTextState().textColour = colour; }
void SetNetworkMenuNumberColor(uint32_t colour) { GetNetworkMenuTextState().numberColour = colour; }

void SetNetworkMenuOutlineColor(uint32_t colour) { GetNetworkMenuTextState().outlineColour = colour; }
void SetNetworkMenuTextOutline(bool on) { GetNetworkMenuTextState().textOutline = on; }
void SetNetworkMenuNumberOutline(bool on) { GetNetworkMenuTextState().numberOutline = on; }

void SetNetworkMenuSceneDrawer(bool on) { GetNetworkMenuTextState().textThroughSceneDrawer = on; }
void SetNetworkMenuNumberSceneDrawer(bool on) { GetNetworkMenuTextState().numbersThroughSceneDrawer = on; }
void SetNetworkMenuTagsOff(bool off) { GetNetworkMenuTextState().tagsOff = off; }
bool IsNetworkMenuTagsOff() { return GetNetworkMenuTextState().tagsOff; }
void SetNetworkMenuGrouping(bool on) { GetNetworkMenuTextState().digitGrouping = on; }
NetworkMenuAlign NormalizeNetworkMenuAlign(int align)
{
    const bool known = align == int(NetworkMenuAlign::kCentre) || align == int(NetworkMenuAlign::kRight);
    return known ? NetworkMenuAlign(align) : NetworkMenuAlign::kLeft;
}
void SetNetworkMenuTextDrawList(CDrawList* list) { GetNetworkMenuTextState().textDrawList = list; }
void SetNetworkMenuNumberDrawList(CDrawList* list) { GetNetworkMenuTextState().numberDrawList = list; }

void SetNetworkMenuDrawLists(CDrawList* list)
{
    GetNetworkMenuTextState().textDrawList = list;
    GetNetworkMenuTextState().iconDrawList = list;
}

void SetNetworkMenuNumberGap(int gap) { GetNetworkMenuTextState().numberGap = gap; }

void SetNetworkMenuRawText(bool on)
{
    SetNetworkMenuTagsOff(on);
    SetReplaceWordSwitch(on ? 1 : 0);
    SetKeyGuideTagsDisabled(on ? 1 : 0);
}
